/*
 * Checks how OscData turns note numbers into frequencies, starts a glide from the previous note
 * only when asked, and ramps its level toward velocity. Each test builds a fresh OscData and sets
 * its public fields directly. It calls prepare where the ramp length matters, then
 * setWaveFrequency, and reads targetFrequency, glideStartFrequency, lastNote and levelSmoother
 * back.
 */
#include "synth/engine/OscData.h"

#include <gtest/gtest.h>

namespace
{
TEST (OscDataTest, NoteNumbersGiveEqualTemperedFrequencies)
{
    struct Case
    {
        int note;
        double hz;
    };
    // Note 69 is the 440 Hz reference and each 12 notes double it: 81 gives 880 and 57 gives 220.
    // Note 60 is 440 × 2^(-9/12) ≈ 261.6256, and -3 lies six octaves under 440, so 440 / 64 =
    // 6.875, which shows negative notes are accepted.
    const Case cases[] = { { 69, 440.0 }, { 81, 880.0 }, { 57, 220.0 }, { 60, 261.6255653 }, { -3, 6.875 } };
    for (const auto& c : cases)
    {
        OscData data;
        data.setWaveFrequency (c.note);
        EXPECT_NEAR (data.targetFrequency, c.hz, 1e-6) << "note " << c.note;
    }
}

TEST (OscDataTest, GlideStartsFromThePreviousNoteOnlyWhenAsked)
{
    OscData data;
    data.lastNote = 60;
    data.glideStartFrequency = 123.0;

    data.setWaveFrequency (72);
    // The test relies on glideFromLastNote being off by default, in which case setWaveFrequency
    // leaves both glideStartFrequency and lastNote alone.
    EXPECT_EQ (data.glideStartFrequency, 123.0) << "poly voices set their glide start themselves";
    EXPECT_EQ (data.lastNote, 60);

    data.glideFromLastNote = true;
    data.setWaveFrequency (67);
    // The glide starts from the note that lastNote held before the call (60), and lastNote then
    // becomes the new note, so the next call (48) glides from 67.
    EXPECT_NEAR (data.glideStartFrequency, OscData::noteToFrequency (60), 1e-9);
    EXPECT_EQ (data.lastNote, 67);
    data.setWaveFrequency (48);
    EXPECT_NEAR (data.glideStartFrequency, OscData::noteToFrequency (67), 1e-9);
    EXPECT_NEAR (data.targetFrequency, OscData::noteToFrequency (48), 1e-9);
}

TEST (OscDataTest, LevelRampsToVelocityOverTwoMilliseconds)
{
    OscData data;
    data.prepare (48000.0); // floor(48000 x 0.002) = 96 steps
    data.velocity = 0.8f;
    data.setWaveFrequency (60);

    // After 95 of the 96 steps the level is still short of 0.8, so the ramp really spans the full
    // two milliseconds rather than jumping.
    for (int i = 0; i < 95; ++i)
        data.levelSmoother.getNextValue();
    EXPECT_LT (data.levelSmoother.getCurrentValue(), 0.8f);

    // The same level again must not restart the ramp.
    data.setWaveFrequency (64);
    // Because the ramp was not restarted, the 96th step lands exactly on 0.8 and the smoother
    // reports it has finished.
    EXPECT_EQ (data.levelSmoother.getNextValue(), 0.8f);
    EXPECT_FALSE (data.levelSmoother.isSmoothing());
}

TEST (OscDataTest, FixedLevelWhenVelocityIsOff)
{
    OscData data;
    data.prepare (44100.0);
    data.velocityOn = false;
    data.velocity = 0.3f;
    data.setWaveFrequency (60);
    // With velocityOn false the target level is 1.0, whatever velocity holds.
    EXPECT_EQ (data.levelSmoother.getTargetValue(), 1.0f);
}

TEST (OscDataTest, RampShorterThanOneSampleJumps)
{
    OscData data;
    data.prepare (400.0); // floor(0.8) = 0 steps
    data.velocity = 0.6f;
    data.setWaveFrequency (60);
    // A 2 ms ramp at 400 Hz is 0.8 of a sample, which rounds down to zero steps, so the level sits
    // at 0.6 without any call to getNextValue.
    EXPECT_EQ (data.levelSmoother.getCurrentValue(), 0.6f);
}
} // namespace
