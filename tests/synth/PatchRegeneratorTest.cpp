// The patch regenerator: draw order and couplings for fixed seeds, the envelope alternation, the
// wild path, re-entry, ranges, the output trim of loud sounds, and what the sounds it makes
// actually do with a short chord.
#include "synth/PatchRegenerator.h"
#include "helpers/RegeneratedSoundSurvey.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <vector>

namespace
{
using Outcome = PatchRegenerator::Outcome;

// The first draw of a generator seeded with seed (the regenerator's r0).
float firstDraw (juce::int64 seed)
{
    juce::Random r (seed);
    return r.nextFloat();
}

// The first seed from 1 up whose first draw satisfies the condition.
template <typename Condition>
juce::int64 seedWhere (Condition condition)
{
    for (juce::int64 seed = 1;; ++seed)
        if (condition (firstDraw (seed)))
            return seed;
}

float position (TestSynthAudioProcessor& p, const char* id)
{
    return p.apvts.getParameter (id)->getValue();
}

int choiceIndex (TestSynthAudioProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter (id);
    return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
}

using testhelpers::snapshot;

// A meter that finds every sound quiet (no trim), for the tests about the draws.
float quietSound (const PatchLevelProbe::Sound&)
{
    return 0.25f;
}

float outputDb (TestSynthAudioProcessor& p)
{
    auto* volume = p.apvts.getParameter ("VOLUME");
    return volume->convertFrom0to1 (volume->getValue());
}

void setOutputDb (TestSynthAudioProcessor& p, float dB)
{
    auto* volume = p.apvts.getParameter ("VOLUME");
    volume->setValueNotifyingHost (volume->convertTo0to1 (dB));
}
} // namespace

TEST (PatchRegenerator, FirstDrawsLandWhereTheyShouldForFixedSeeds)
{
    // Seeds for the normal path; the first values are checked against the generator's own draws,
    // the later ones against values recorded from this implementation (changing the draw order
    // anywhere shows up here).
    struct Case
    {
        juce::int64 seed;
        int feet, osc1Wave;
        float filterFreq, decay, revAmount;
    };
    const Case cases[] = {
        { 11, 2, 2, 0.7f, 0.0189148f, 0.65f },
        { 12, 2, 4, 0.7f, 0.195798f, 0.312303f },
        { 13, 3, 2, 0.485494f, 0.624546f, 0.65f },
        { 14, 0, 4, 0.7f, 0.0532928f, 0.394787f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seed);
        TestSynthAudioProcessor processor;
        PatchRegenerator regenerator (processor.apvts, processor.chorus, c.seed);
        regenerator.setPeakMeter (quietSound);
        juce::Random draws (c.seed);
        const float r0 = draws.nextFloat(), r1 = draws.nextFloat(), pitchDraw = draws.nextFloat();
        ASSERT_LE (r0, PatchRegenerator::wildThreshold);

        ASSERT_EQ (regenerator.regenerate(), Outcome::normal);
        EXPECT_NEAR (position (processor, "GLIDEMOD"), 0.5f * r1, 1e-6f);
        EXPECT_NEAR (position (processor, "PITCHBEND"),
                     processor.apvts.getParameter ("PITCHBEND")
                         ->convertTo0to1 (processor.apvts.getParameter ("PITCHBEND")
                                              ->convertFrom0to1 (0.5f + 0.03f * r1 - 0.01f * pitchDraw)),
                     1e-6f);
        EXPECT_EQ (choiceIndex (processor, "DETUNERANGE"), r1 > 0.8f ? 1 : 0);
        EXPECT_FLOAT_EQ (processor.chorus.amount(), r0 / 10.0f);
        EXPECT_EQ (position (processor, "CONVAMNT"), r0 >= 0.78f ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (position (processor, "DRIVE"),
                         r0 < 0.72f ? processor.apvts.getParameter ("DRIVE")->convertTo0to1 (
                                          processor.apvts.getParameter ("DRIVE")->convertFrom0to1 (r0))
                                    : 0.0f);

        EXPECT_EQ (choiceIndex (processor, "FEET"), c.feet);
        EXPECT_EQ (choiceIndex (processor, "OSC1WAVETYPE"), c.osc1Wave);
        EXPECT_NEAR (position (processor, "FILTERFREQ"), c.filterFreq, 1e-5f);
        EXPECT_NEAR (position (processor, "DECAY"), c.decay, 1e-5f);
        EXPECT_NEAR (position (processor, "REVAMNT"), c.revAmount, 1e-5f);
    }
}

TEST (PatchRegenerator, EnvelopesAlternateBetweenPercussiveAndSoft)
{
    TestSynthAudioProcessor processor;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 2024);
    regenerator.setPeakMeter (quietSound);
    bool expectA = false, expectB = false;
    int percussive = 0, soft = 0, snapOn = 0;
    for (int click = 0; click < 40; ++click)
    {
        SCOPED_TRACE (click);
        const auto before = snapshot (processor);
        const auto outcome = regenerator.regenerate();
        ASSERT_NE (outcome, Outcome::skipped);
        if (outcome == Outcome::normal)
        {
            if (expectA)
            {
                ++percussive;
                EXPECT_EQ (position (processor, "ATTACK"), 0.0f);
                EXPECT_EQ (position (processor, "RELEASE"), 0.0f);
                // Attack sync goes on at every second percussive click and is otherwise left alone.
                EXPECT_EQ (position (processor, "SNAP"), expectB ? 1.0f : before.at ("SNAP"));
                snapOn += expectB ? 1 : 0;
                expectB = !expectB;
            }
            else
            {
                ++soft;
                EXPECT_LE (position (processor, "ATTACK"), 0.6f + 1e-6f);
                EXPECT_EQ (position (processor, "SNAP"), 0.0f);
            }
        }
        expectA = !expectA;
        EXPECT_EQ (regenerator.getFlagA(), expectA);
        EXPECT_EQ (regenerator.getFlagC(), expectA);
        EXPECT_EQ (regenerator.getFlagB(), expectB);
    }
    EXPECT_GT (percussive, 10);
    EXPECT_GT (soft, 10);
    EXPECT_GT (snapOn, 3);
}

TEST (PatchRegenerator, PathsFollowTheFirstDraw)
{
    // A wild draw changes the oscillator section only; a high normal draw switches the speaker on
    // and the drive off; the leftover parameters are never touched on either path.
    struct Case
    {
        const char* name;
        juce::int64 seed;
        Outcome outcome;
    };
    const Case cases[] = {
        { "wild", seedWhere ([] (float r) { return r > 0.975f; }), Outcome::wild },
        { "speaker", seedWhere ([] (float r) { return r >= 0.78f && r <= 0.975f; }), Outcome::normal },
        { "drive", seedWhere ([] (float r) { return r < 0.72f; }), Outcome::normal },
    };
    const juce::StringArray wildOnly{ "GLIDEMOD", "PITCHBEND",    "FEET",     "FEET2",       "OSC1WAVETYPE",
                                      "PWMMOD",   "OSC2WAVETYPE", "OSCMIX",   "DETUNERANGE", "DETUNE",
                                      "FM",       "FILTERFREQ",   "FILTEREG", "SLOPE",       "CONVAMNT" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestSynthAudioProcessor processor;
        // Start from values no regeneration writes, so that every change shows.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.37f);
        const auto before = snapshot (processor);
        const float chorusBefore = processor.chorus.amount();

        PatchRegenerator regenerator (processor.apvts, processor.chorus, c.seed);
        regenerator.setPeakMeter (quietSound);
        ASSERT_EQ (regenerator.regenerate(), c.outcome);
        const auto after = snapshot (processor);

        for (const auto& id : PatchRegenerator::untouchedParameters())
            EXPECT_EQ (after.at (id), before.at (id)) << id;
        EXPECT_EQ (after.at ("VOLUME"), before.at ("VOLUME")); // a quiet sound needs no trim

        const float r0 = firstDraw (c.seed);
        if (c.outcome == Outcome::wild)
        {
            for (const auto& [id, value] : after)
                if (!wildOnly.contains (id))
                    EXPECT_EQ (value, before.at (id)) << id;
            EXPECT_EQ (processor.chorus.amount(), chorusBefore);
            EXPECT_EQ (choiceIndex (processor, "DETUNERANGE"), 1);
            EXPECT_EQ (choiceIndex (processor, "CONVAMNT"), 1);
        }
        else
        {
            EXPECT_LE (position (processor, "GLIDEMOD"), 0.5f);
            EXPECT_GE (position (processor, "PITCHBEND"), 0.49f);
            EXPECT_LE (position (processor, "PITCHBEND"), 0.53f);
            EXPECT_EQ (choiceIndex (processor, "CONVAMNT"), r0 >= 0.78f ? 1 : 0);
            if (r0 >= 0.72f)
                EXPECT_EQ (position (processor, "DRIVE"), 0.0f);
            else
                EXPECT_GT (position (processor, "DRIVE"), 0.0f);
        }
    }
}

TEST (PatchRegenerator, ASecondRegenerationFromAListenerDoesNothing)
{
    TestSynthAudioProcessor processor;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 7);
    regenerator.setPeakMeter (quietSound);

    struct Reentry : juce::AudioProcessorParameter::Listener
    {
        PatchRegenerator& regenerator;
        std::vector<Outcome> inner;
        explicit Reentry (PatchRegenerator& r)
            : regenerator (r)
        {
        }
        void parameterValueChanged (int, float) override { inner.push_back (regenerator.regenerate()); }
        void parameterGestureChanged (int, bool) override {}
    } listener (regenerator);

    auto* glide = processor.apvts.getParameter ("GLIDEMOD");
    glide->addListener (&listener);
    EXPECT_NE (regenerator.regenerate(), Outcome::skipped);
    glide->removeListener (&listener);

    ASSERT_FALSE (listener.inner.empty());
    for (auto outcome : listener.inner)
        EXPECT_EQ (outcome, Outcome::skipped);
    EXPECT_FALSE (regenerator.isBusy());
    EXPECT_TRUE (regenerator.getFlagA()); // flipped once, by the outer call only
}

TEST (PatchRegenerator, EveryWrittenValueStaysInsideItsRange)
{
    TestSynthAudioProcessor processor;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 99);
    // Quiet, loud, very loud, broken and silent sounds in turn, so that the output trim is in it.
    const float peaks[] = { 0.25f, 3.0f, 1.0e6f, std::numeric_limits<float>::infinity(), 0.0f };
    int measured = 0;
    regenerator.setPeakMeter ([&] (const PatchLevelProbe::Sound&) { return peaks[measured++ % 5]; });
    for (int click = 0; click < 300; ++click)
    {
        regenerator.regenerate();
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            const float plain = ranged->convertFrom0to1 (ranged->getValue());
            const auto& range = ranged->getNormalisableRange();
            ASSERT_TRUE (std::isfinite (plain)) << ranged->getParameterID();
            ASSERT_GE (plain, range.start) << ranged->getParameterID();
            ASSERT_LE (plain, range.end) << ranged->getParameterID();
        }
        ASSERT_GE (processor.chorus.amount(), 0.0f);
        ASSERT_LE (processor.chorus.amount(), 0.1f);
    }
}

TEST (PatchRegenerator, LoudSoundsAreTurnedDownFromTheUsersOutputLevel)
{
    // Each step: the output level the user sets first (NaN: leaves it), the peak the meter finds
    // for the new sound, and the output level (dB) the regeneration leaves.
    constexpr float keep = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Step
    {
        float userDb, peak, expectedDb;
    };
    const Step steps[] = {
        { -6.0f, 0.5f, -6.0f },                 // -6 dBFS: below the headroom, left alone
        { keep, 2.0f, -6.0f - 1.0f - 6.0206f }, // +6 dBFS: down to -1 dBFS
        { keep, 1.0f, -7.0f },                  // counted from the user's level, not the last trim
        { keep, 0.3f, -6.0f },                  // a quiet sound gets the user's level back
        { keep, 4.0f, -6.0f - 1.0f - 12.0412f },
        { -3.0f, 0.5f, -3.0f },   // the user moved the knob: that is the new level
        { keep, inf, -3.0f },     // a broken sound is not helped by a trim
        { keep, 0.0f, -3.0f },    // nor a silent one
        { 4.765f, 1.0f, 3.765f }, // up to the top of the range
    };
    TestSynthAudioProcessor processor;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 5);
    float peak = 0.0f;
    regenerator.setPeakMeter ([&peak] (const PatchLevelProbe::Sound&) { return peak; });
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (index++);
        if (!std::isnan (step.userDb))
            setOutputDb (processor, step.userDb);
        peak = step.peak;
        ASSERT_NE (regenerator.regenerate(), Outcome::skipped);
        EXPECT_NEAR (outputDb (processor), step.expectedDb, 0.01f);
        EXPECT_LE (regenerator.getLastTrimDb(), 0.0f);
    }
}

TEST (PatchRegenerator, TheMeterHearsTheNewSoundBeforeAnythingIsWritten)
{
    // The meter gets exactly the sound that is then written (parameters as the tree stores them,
    // the new chorus level), while the tree still holds the old sound: nothing loud is ever played
    // before its trim.
    TestSynthAudioProcessor processor;
    processor.chaosAmount = 0.3f;
    processor.velocityMode = 0;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 12);
    for (int click = 0; click < 6; ++click)
    {
        SCOPED_TRACE (click);
        const auto before = snapshot (processor);
        PatchLevelProbe::Sound heard;
        bool treeUnchangedWhileMeasuring = false;
        regenerator.setPeakMeter (
            [&] (const PatchLevelProbe::Sound& sound)
            {
                heard = sound;
                treeUnchangedWhileMeasuring = snapshot (processor) == before;
                return 2.0f;
            });
        ASSERT_NE (regenerator.regenerate(), Outcome::skipped);
        EXPECT_TRUE (treeUnchangedWhileMeasuring);
        auto after = snapshot (processor);
        after.erase ("VOLUME"); // the trim comes afterwards
        heard.positions.erase ("VOLUME");
        EXPECT_EQ (heard.positions, after);
        EXPECT_EQ (heard.chorusAmount, processor.chorus.amount());
        EXPECT_EQ (heard.chaosAmount, 0.3f);
        EXPECT_EQ (heard.velocityMode, 0);
    }
}

TEST (PatchRegenerator, RegeneratedSoundsPlayAChordBelowFullScale)
{
    // The first 150 sounds of a fixed seed (VireoBenchmarks --benchmark_filter=RegeneratedSounds
    // plays 500). Each plays C4-E4-G4 at velocity 0.8 on a fresh processor; the regenerator trims
    // every sound whose chord at full velocity would peak above -1 dBFS.
    const auto sounds = testhelpers::surveyRegeneratedSounds (20261213, 150);
    const auto s = testhelpers::summarise (sounds);
    std::cout << "regenerated " << testhelpers::describe (s) << "\n";

    EXPECT_EQ (s.nonFinite, 0);
    EXPECT_EQ (s.silent, 0);
    EXPECT_EQ (s.clipped, 0);
    EXPECT_LT (s.peakMax, 1.0f);
    EXPECT_GT (s.trimmed, 0);
    // Measured with this seed: 57 of 150 trimmed; peaks -17.8 .. -1.1 dBFS (median -3.8); held-chord
    // level -31.8 .. -11.4 dBFS, 5 % / median / 95 % at -23.1 / -16.2 / -12.7 dBFS. Before the trim
    // 8 % of the sounds went over full scale, by up to +5.9 dB. The engines' own generators are
    // seeded randomly, so the level bounds leave a little room.
    EXPECT_GE (s.levelMin, -36.0f);
    EXPECT_GE (s.level5, -26.0f);
    EXPECT_NEAR (s.levelMedian, -16.2f, 1.5f);
    EXPECT_LE (s.level95, -11.0f);
    EXPECT_LE (s.levelMax, -9.0f);
}
