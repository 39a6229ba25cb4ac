/*
 * Checks VoiceEnvelope's stage machine (attack, decay, sustain, release, idle) by stepping
 * nextSample with a sustain level and reading getStage and getLevel after each step. Every test
 * builds its envelope through makeEnvelope, which calls prepare before setting times; a later test
 * shows prepare restores the default times, so times set before it would be lost. samplesInStage
 * measures how long a stage lasts, and the last test checks that processRun gives the same levels
 * as stepping sample by sample.
 */
#include "synth/engine/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// With sustain this low, decay covers nearly the whole fall from 1, so its sample count can be
// compared with the set time.
constexpr double tinySustain = 0.00001; // the lowest sustain setting

using Stage = VoiceEnvelope::Stage;

// Samples spent in `stage` from now on (sustain held constant), up to a limit.
int samplesInStage (VoiceEnvelope& env, Stage stage, double sustain, int limit = 2'000'000)
{
    int n = 0;
    // The limit ends the loop if the stage never changes, so a stuck stage fails a comparison
    // instead of hanging the test; 2,000,000 samples is about 41.7 s at 48 kHz, above the longest
    // 10 s case.
    while (env.getStage() == stage && n < limit)
    {
        env.nextSample (sustain);
        ++n;
    }
    return n;
}

VoiceEnvelope makeEnvelope (double attack, double decay, double release)
{
    VoiceEnvelope env;
    env.prepare (sampleRate);
    env.setAttackTime (attack);
    env.setDecayTime (decay);
    env.setReleaseTime (release);
    return env;
}
} // namespace

struct StageTimeCase
{
    double seconds;
};

class VoiceEnvelopeStageTimes : public ::testing::TestWithParam<StageTimeCase>
{
};

// Each stage lasts its set time: attack 0 -> 1, decay 1 -> (almost) 0, release 1 -> 0.
TEST_P (VoiceEnvelopeStageTimes, StagesLastTheirSetTimes)
{
    const double t = GetParam().seconds;
    // For 0.25 s this is 12000 samples, and the 5% tolerance below allows 600 either way.
    const double expected = t * sampleRate;

    auto env = makeEnvelope (t, t, t);
    env.noteOn();
    EXPECT_NEAR (samplesInStage (env, Stage::attack, tinySustain), expected, 0.05 * expected) << "attack";
    EXPECT_EQ (env.getStage(), Stage::decay);
    EXPECT_DOUBLE_EQ (env.getLevel(), 1.0);
    EXPECT_NEAR (samplesInStage (env, Stage::decay, tinySustain), expected, 0.05 * expected) << "decay";
    EXPECT_EQ (env.getStage(), Stage::sustain);

    // Release from full level (sustain at the top, so there is no decay).
    auto full = makeEnvelope (t, t, t);
    full.noteOn();
    samplesInStage (full, Stage::attack, 1.0);
    // One sample past the end of the attack, with sustain at 1.0; the assert confirms release will
    // start from sustain at full level.
    full.nextSample (1.0);
    ASSERT_EQ (full.getStage(), Stage::sustain);
    full.noteOff();
    EXPECT_NEAR (samplesInStage (full, Stage::release, 1.0), expected, 0.05 * expected) << "release";
    EXPECT_EQ (full.getStage(), Stage::idle);
    EXPECT_EQ (full.getLevel(), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Times, VoiceEnvelopeStageTimes,
                          ::testing::Values (StageTimeCase{ 0.015 }, StageTimeCase{ 0.25 },
                                             StageTimeCase{ 3.2 }, StageTimeCase{ 10.0 }));

TEST (VoiceEnvelope, FullSustainGoesFromAttackStraightToSustain)
{
    auto env = makeEnvelope (0.05, 2.0, 0.1);
    env.noteOn();
    bool sawDecay = false;
    // One second of samples is twenty times the 50 ms attack.
    for (int i = 0; i < (int) sampleRate; ++i)
    {
        env.nextSample (1.0);
        // Once set, the flag stays true, so even a single decay sample anywhere in the second
        // fails the test.
        sawDecay = sawDecay || env.getStage() == Stage::decay;
    }
    EXPECT_FALSE (sawDecay);
    EXPECT_EQ (env.getStage(), Stage::sustain);
    EXPECT_DOUBLE_EQ (env.getLevel(), 1.0);
}

TEST (VoiceEnvelope, SustainFollowsItsLevelAndDecayStopsThere)
{
    auto env = makeEnvelope (0.01, 0.05, 0.1);
    env.noteOn();
    double level = 0.0;
    for (int i = 0; i < (int) sampleRate; ++i)
        level = env.nextSample (0.4);
    EXPECT_EQ (env.getStage(), Stage::sustain);
    EXPECT_DOUBLE_EQ (level, 0.4);
    EXPECT_DOUBLE_EQ (env.nextSample (0.7), 0.7); // sustain knob moved while holding
}

TEST (VoiceEnvelope, ReleaseReachesIdleAndZeroReleaseStopsAtOnce)
{
    auto env = makeEnvelope (0.01, 0.05, 0.2);
    env.noteOn();
    // 4800 samples is 100 ms, past the 60 ms of attack plus decay, so the note-off comes while
    // holding at 0.5.
    for (int i = 0; i < 4800; ++i)
        env.nextSample (0.5);
    env.noteOff();
    EXPECT_EQ (env.getStage(), Stage::release);

    double previous = env.getLevel();
    // One second bounds the 0.2 s (9600 sample) release, so a release that never ends stops the
    // loop.
    for (int i = 0; i < (int) sampleRate && !env.isIdle(); ++i)
    {
        const double level = env.nextSample (0.5);
        ASSERT_LE (level, previous); // a release only ever falls
        previous = level;
    }
    EXPECT_TRUE (env.isIdle());
    EXPECT_EQ (env.getLevel(), 0.0);

    // Releasing an idle envelope changes nothing.
    env.noteOff();
    EXPECT_TRUE (env.isIdle());

    // A zero release time must reach idle directly on noteOff, without any further samples.
    auto cut = makeEnvelope (0.01, 0.05, 0.0);
    cut.noteOn();
    cut.nextSample (1.0);
    cut.noteOff();
    EXPECT_TRUE (cut.isIdle());
    EXPECT_EQ (cut.getLevel(), 0.0);
}

TEST (VoiceEnvelope, RetriggerDuringReleaseRisesFromTheCurrentLevel)
{
    auto env = makeEnvelope (0.1, 0.05, 1.0);
    env.noteOn();
    // Half a second takes the 0.1 s attack to full level and holds there; then 4800 samples (a
    // tenth of the 1 s release) leave the level partway down.
    for (int i = 0; i < (int) sampleRate / 2; ++i)
        env.nextSample (1.0);
    env.noteOff();
    for (int i = 0; i < 4800; ++i)
        env.nextSample (1.0);
    const double before = env.getLevel();
    ASSERT_GT (before, 0.2);
    ASSERT_LT (before, 0.95);

    env.noteOn();
    const double after = env.nextSample (1.0);
    EXPECT_GT (after, before);        // no drop to zero: no click
    // A single sample of a 0.1 s attack must add less than 0.01, so retriggering continues
    // smoothly.
    EXPECT_LT (after - before, 0.01); // and no jump either
    EXPECT_EQ (env.getStage(), Stage::attack);
}

TEST (VoiceEnvelope, PrepareRestoresDefaultTimesButKeepsTheStage)
{
    auto env = makeEnvelope (2.0, 2.0, 2.0);
    env.noteOn();
    for (int i = 0; i < 100; ++i)
        env.nextSample (1.0);
    // Called 100 samples into a 2 s attack, still in attack with the level far below 1.
    env.prepare (sampleRate);
    EXPECT_EQ (env.getStage(), Stage::attack);
    // The default 15 ms attack finishes the rest of the rise quickly.
    EXPECT_LE (samplesInStage (env, Stage::attack, 1.0),
               (int) (VoiceEnvelope::defaultAttackSeconds * sampleRate) + 1);
    EXPECT_DOUBLE_EQ (env.getReleaseTime(), VoiceEnvelope::defaultReleaseSeconds);
}

TEST (VoiceEnvelope, RunsGiveTheSameLevelsAsSampleBySample)
{
    // Runs through every stage (sustain moving each sample, a note-off and a retrigger between runs)
    // must give exactly the per-sample levels and leave the same level behind.
    VoiceEnvelope run, stepped;
    // Both envelopes get identical settings, so any difference below comes from processRun alone.
    for (auto* env : { &run, &stepped })
    {
        env->prepare (sampleRate);
        env->setAttackTime (0.002);
        env->setDecayTime (0.003);
        env->setReleaseTime (0.004);
        env->noteOn();
    }

    std::vector<float> sustain (64);
    std::vector<double> levels (64);
    // 40 blocks of 64 samples give 2560 samples: attack 96, decay 144 and release 192 samples at
    // 48 kHz, with note-off at sample 1280 and retrigger at 1920.
    for (int block = 0; block < 40; ++block)
    {
        if (block == 20)
            for (auto* env : { &run, &stepped })
                env->noteOff();
        if (block == 30)
            for (auto* env : { &run, &stepped })
                env->noteOn();

        for (size_t i = 0; i < sustain.size(); ++i)
            sustain[i] = 0.5f + 0.3f * (float) std::sin (0.01 * (double) (block * 64 + (int) i));
        run.processRun (sustain.data(), levels.data(), (int) sustain.size());
        for (size_t i = 0; i < sustain.size(); ++i)
            ASSERT_EQ (levels[i], stepped.nextSample (sustain[i])) << "block " << block << " sample " << i;
        ASSERT_EQ (run.getLevel(), stepped.getLevel());
        ASSERT_EQ (run.getStage(), stepped.getStage());
    }
}
