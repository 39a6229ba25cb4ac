// The battery: a full battery halves the signal, a drained one saturates and loses level, below 5 %
// charge it is silent, and the wobble dips one side at a time.
#include "synth/engine/BatteryStage.h"

#include "helpers/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Renders blocks of a 440 Hz sine (amplitude 0.5) on two channels; returns the last block.
std::vector<std::vector<float>> renderSine (BatteryStage& stage, int numBlocks, int& phase)
{
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) block));

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < block; ++i, ++phase)
            out[0][(size_t) i] = out[1][(size_t) i] =
                0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) phase / (float) rate);

        float* channels[] = { out[0].data(), out[1].data() };
        stage.process (channels, 2, block);
    }

    return out;
}

float sineAt (int phase)
{
    return 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) phase / (float) rate);
}
} // namespace

TEST (BatteryStage, FullBatteryHalvesTheSignal)
{
    BatteryStage stage;
    stage.prepare (rate, 2);
    stage.setLevels (0.0f, 1.0f);

    int phase = 0;
    renderSine (stage, 20, phase); // the saturation fades out over 50 ms
    const int start = phase;
    const auto y = renderSine (stage, 1, phase);

    for (int i = 0; i < block; ++i)
    {
        ASSERT_NEAR (y[0][(size_t) i], 0.5f * sineAt (start + i), 1.0e-6f) << i;
        ASSERT_NEAR (y[1][(size_t) i], 0.5f * sineAt (start + i), 1.0e-6f) << i;
    }
}

TEST (BatteryStage, LevelFallsWithTheChargeAndIsSilentBelowFivePercent)
{
    struct Case
    {
        float drift; // "Battery" position (full = 1)
        float minRms, maxRms;
    };
    // Raw value r of the control: drain b = 1 - r, normalised position d = r^12 (skew 12).
    const Case cases[] = {
        { 1.0f, 0.17f, 0.185f },   // 0.5 x 0.3536
        { 0.5f, 1.0e-3f, 0.13f },  // half drained: quieter and saturated
        { 0.06f, 1.0e-4f, 0.02f }, // almost empty: barely there
        { 0.04f, 0.0f, 0.0f },     // below 5 %: nothing
        { 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        BatteryStage stage;
        stage.prepare (rate, 2);
        stage.setLevels (1.0f - c.drift, std::pow (c.drift, 12.0f));

        // The drain smoother steps once per block (33 steps of 0.7 ms at 48 kHz): let it arrive.
        int phase = 0;
        renderSine (stage, 60, phase);
        const auto y = renderSine (stage, 4, phase);

        double sum = 0.0;
        for (const float v : y[0])
        {
            ASSERT_TRUE (std::isfinite (v));
            sum += (double) v * v;
        }
        const float rms = (float) std::sqrt (sum / block);
        EXPECT_GE (rms, c.minRms) << c.drift;
        EXPECT_LE (rms, c.maxRms) << c.drift;
    }
}

TEST (BatteryStage, SilentBlockWithFullBatteryPassesUntouched)
{
    BatteryStage stage;
    stage.prepare (rate, 2);
    stage.setLevels (0.0f, 1.0f);

    std::vector<float> left ((size_t) block, 0.0f), right ((size_t) block, 0.25f);
    float* channels[] = { left.data(), right.data() };
    stage.process (channels, 2, block);

    // Only channel 0 decides; the right channel is not halved either.
    EXPECT_EQ (right[0], 0.25f);
    EXPECT_EQ (right[(size_t) block - 1], 0.25f);
}

TEST (BatteryStage, WobbleDipsOneSideAtATime)
{
    struct Case
    {
        float drain, lfo, left, right;
    };
    const Case cases[] = {
        { 0.0f, -1.0f, 1.0f, 1.0f }, // full battery: no wobble
        { 1.0f, -1.0f, 0.7f, 1.0f }, // empty: the left side dips by 30 %
        { 1.0f, 0.0f, 1.0f, 0.85f }, // at zero the right side takes over
        { 1.0f, 1.0f, 1.0f, 1.0f },  { 0.5f, -0.5f, 0.8875f, 1.0f },
    };

    for (const auto& c : cases)
    {
        BatteryStage stage;
        stage.setLevels (c.drain, 1.0f - c.drain);
        float left = 1.0f, right = 1.0f;
        stage.processWobble (&left, &right, &c.lfo, 1);
        EXPECT_FLOAT_EQ (left, c.left) << c.drain << " " << c.lfo;
        EXPECT_FLOAT_EQ (right, c.right) << c.drain << " " << c.lfo;
    }
}

// Through the whole engine: a note played from the very first block after preparation, after a
// second of silence, and after a sounding note with a fuller battery and the control turned down
// while the engine skipped its silent blocks, stays silent below 5 % charge.
TEST (BatteryStage, EngineIsSilentForNotesBelowFivePercent)
{
    struct Case
    {
        float battery; // "Battery" position
        int blockSize;
        bool audible;
    };
    const Case cases[] = {
        { 0.02f, 64, false },  { 0.02f, 512, false }, { 0.04f, 64, false },
        { 0.04f, 512, false }, { 1.0f, 64, true }, // full battery: the same notes are heard
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        h.prepare (rate, c.blockSize);
        h.set ("ATTACK", 0.002f);
        h.set ("RELEASE", 0.1f);
        h.set ("DRIFTAMNT", c.battery);

        // A note at once, a second of silence, another note; then a chord with the control first
        // turned up (heard), then back down before a second of silence and the last note.
        juce::MidiBuffer events;
        const auto at = [] (double seconds) { return (int) (seconds * rate); };
        events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        events.addEvent (juce::MidiMessage::noteOff (1, 60), at (0.2));
        events.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 127), at (1.3));
        events.addEvent (juce::MidiMessage::noteOff (1, 64), at (1.5));
        const auto first = h.renderSamples (at (1.6), c.blockSize, events);

        h.set ("DRIFTAMNT", 0.5f);
        juce::MidiBuffer chord;
        chord.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
        chord.addEvent (juce::MidiMessage::noteOff (1, 48), at (0.3));
        ASSERT_GT (h.renderSamples (at (0.5), c.blockSize, chord).getMagnitude (0, at (0.5)), 1.0e-3f);

        // Until the engine skips its silent blocks; the control goes down while it does, long before
        // the note that wakes it.
        juce::AudioBuffer<float> quiet (2, c.blockSize);
        juce::MidiBuffer none;
        for (int n = 0; n < at (10.0) && !h.engine->isIdle(); n += c.blockSize)
        {
            quiet.clear();
            h.render (quiet, none);
        }
        ASSERT_TRUE (h.engine->isIdle());
        h.set ("DRIFTAMNT", c.battery);
        h.renderSamples (at (1.0), c.blockSize);
        ASSERT_TRUE (h.engine->isIdle());
        juce::MidiBuffer last;
        last.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 127), 0);
        const auto after = h.renderSamples (at (0.3), c.blockSize, last);

        for (const auto* out : { &first, &after })
        {
            const float peak = juce::jmax (out->getMagnitude (0, 0, out->getNumSamples()),
                                           out->getMagnitude (1, 0, out->getNumSamples()));
            if (c.audible)
                EXPECT_GT (peak, 0.01f) << c.battery << " " << c.blockSize;
            else
                EXPECT_LT (peak, 1.0e-6f) << c.battery << " " << c.blockSize; // -120 dBFS
        }
    }
}

TEST (BatteryStage, ChannelsRunSideBySideAsEachWouldAlone)
{
    // A fully drained slider (no saturation ramp) and input below the crackle's threshold, so both
    // layouts draw nothing at random: a stereo stage must give each channel exactly what a one-channel
    // stage gives it, through blocks longer and shorter than the stage's internal stretches.
    BatteryStage stereo, left, right;
    stereo.prepare (rate, 2);
    left.prepare (rate, 1);
    right.prepare (rate, 1);
    for (auto* stage : { &stereo, &left, &right })
        stage->setLevels (0.3f, 0.0f);

    const int lengths[] = { 512, 300, 1, 257, 64, 1000 };
    int phase = 0;
    for (int length : lengths)
    {
        std::vector<float> l ((size_t) length), r ((size_t) length);
        for (int i = 0; i < length; ++i, ++phase)
        {
            l[(size_t) i] = 0.9e-4f * sineAt (phase) / 0.5f;
            r[(size_t) i] = 0.7e-4f * sineAt (3 * phase + 17) / 0.5f;
        }
        auto aloneL = l, aloneR = r;

        float* both[] = { l.data(), r.data() };
        stereo.process (both, 2, length);
        float* one[] = { aloneL.data() };
        left.process (one, 1, length);
        one[0] = aloneR.data();
        right.process (one, 1, length);

        ASSERT_EQ (l, aloneL) << "block of " << length;
        ASSERT_EQ (r, aloneR) << "block of " << length;
    }
}

TEST (BatteryStage, CrackleAndFiltersDoNotDependOnHowTheBlocksAreCut)
{
    // A half-drained battery on a loud signal: the crackle draws for almost every sample, left then
    // right, and the saturating filters carry their state from block to block. Cut into single
    // samples, odd lengths or blocks longer than the stage's stretches, the same stretch of signal
    // (after the ramps have settled) must come out bit for bit the same.
    const std::vector<int> cuts[] = { { 1500 }, { 1 }, { 3, 700, 255, 1 } };
    std::vector<float> reference[2];

    for (const auto& cut : cuts)
    {
        BatteryStage stage;
        stage.prepare (rate, 2);
        stage.setRandomSeed (9);
        stage.setLevels (0.4f, 0.5f);
        int phase = 0;
        renderSine (stage, 60, phase); // past the ramps (the first level steps once per block)

        std::vector<float> out[2];
        for (int done = 0, c = 0; done < 1500; ++c)
        {
            const int n = juce::jmin (cut[(size_t) c % cut.size()], 1500 - done);
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i, ++phase)
            {
                l[(size_t) i] = sineAt (phase);
                r[(size_t) i] = 0.5f * sineAt (3 * phase + 11) + (phase % 5 == 0 ? 0.0f : 1.0e-5f);
            }
            float* channels[] = { l.data(), r.data() };
            stage.process (channels, 2, n);
            out[0].insert (out[0].end(), l.begin(), l.end());
            out[1].insert (out[1].end(), r.begin(), r.end());
            done += n;
        }

        if (reference[0].empty())
        {
            reference[0] = out[0];
            reference[1] = out[1];
            continue;
        }
        ASSERT_EQ (out[0], reference[0]) << "cut starting " << cut.front();
        ASSERT_EQ (out[1], reference[1]) << "cut starting " << cut.front();
    }
}
