// The patch regenerator: draw order and couplings for fixed seeds, the envelope alternation, the
// wild path, re-entry, ranges, and what the sounds it makes actually do with a short chord.
#include "synth/PatchRegenerator.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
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

std::map<juce::String, float> snapshot (TestSynthAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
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
        PatchRegenerator regenerator (processor.apvts, processor.chorusAmount, c.seed);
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
        EXPECT_FLOAT_EQ (processor.chorusAmount, r0 / 10.0f);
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
    PatchRegenerator regenerator (processor.apvts, processor.chorusAmount, 2024);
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
        const float chorusBefore = processor.chorusAmount;

        PatchRegenerator regenerator (processor.apvts, processor.chorusAmount, c.seed);
        ASSERT_EQ (regenerator.regenerate(), c.outcome);
        const auto after = snapshot (processor);

        for (const auto& id : PatchRegenerator::untouchedParameters())
            EXPECT_EQ (after.at (id), before.at (id)) << id;

        const float r0 = firstDraw (c.seed);
        if (c.outcome == Outcome::wild)
        {
            for (const auto& [id, value] : after)
                if (!wildOnly.contains (id))
                    EXPECT_EQ (value, before.at (id)) << id;
            EXPECT_EQ (processor.chorusAmount, chorusBefore);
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
    PatchRegenerator regenerator (processor.apvts, processor.chorusAmount, 7);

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
    PatchRegenerator regenerator (processor.apvts, processor.chorusAmount, 99);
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
        ASSERT_GE (processor.chorusAmount, 0.0f);
        ASSERT_LE (processor.chorusAmount, 0.1f);
    }
}

namespace
{
struct ChordRender
{
    float peak = 0.0f;  // largest absolute sample, both channels, chord and release
    float rmsDb = 0.0f; // level while the chord is held, dB relative to full scale
    bool finite = true;
};

// Plays a C major chord for half a second on a fresh processor with the given parameter
// positions and chorus level, then lets it ring for a second.
ChordRender renderChord (const std::map<juce::String, float>& positions, float chorusAmount)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int settleBlocks = 30; // past the start-up output dip and the parameter ramps
    constexpr int heldBlocks = 43;   // 0.5 s
    constexpr int releaseBlocks = 86;

    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (positions.at (ranged->getParameterID()));
    processor.chorusAmount = chorusAmount;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    ChordRender result;
    double heldSquares = 0.0;
    for (int block = 0; block < settleBlocks + heldBlocks + releaseBlocks; ++block)
    {
        midi.clear();
        if (block == settleBlocks)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        if (block == settleBlocks + heldBlocks)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        if (block < settleBlocks)
            continue;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
            {
                if (!std::isfinite (samples[i]))
                {
                    result.finite = false;
                    continue;
                }
                result.peak = std::max (result.peak, std::abs (samples[i]));
                if (block < settleBlocks + heldBlocks)
                    heldSquares += static_cast<double> (samples[i]) * samples[i];
            }
        }
    }
    const double rms = std::sqrt (heldSquares / (2.0 * heldBlocks * blockSize));
    result.rmsDb = static_cast<float> (20.0 * std::log10 (std::max (rms, 1e-12)));
    return result;
}

float percentile (std::vector<float> values, float p)
{
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (p * static_cast<float> (values.size() - 1));
    return values[index];
}
} // namespace

TEST (PatchRegenerator, FiveHundredRegeneratedSoundsPlayAChordWithinBounds)
{
    // One processor is regenerated click after click (so the envelopes alternate as on the
    // panel); each result is played on a fresh processor so that no tail carries over.
    constexpr int sounds = 500;
    constexpr float silentPeak = 1.0e-4f; // -80 dBFS

    TestSynthAudioProcessor source;
    PatchRegenerator regenerator (source.apvts, source.chorusAmount, 20261213);

    int silent = 0, clipped = 0, wild = 0, nonFinite = 0;
    std::vector<float> levels, peaks;
    for (int i = 0; i < sounds; ++i)
    {
        if (regenerator.regenerate() == Outcome::wild)
            ++wild;
        const auto result = renderChord (snapshot (source), source.chorusAmount);
        if (!result.finite)
            ++nonFinite;
        if (result.peak < silentPeak)
            ++silent;
        else
            levels.push_back (result.rmsDb);
        if (result.peak > 1.0f)
            ++clipped;
        peaks.push_back (result.peak);
    }

    const float p5 = percentile (levels, 0.05f), p50 = percentile (levels, 0.5f),
                p95 = percentile (levels, 0.95f);
    std::cout << "regenerated " << sounds << " sounds (" << wild << " wild): " << silent << " silent, "
              << clipped << " over full scale, " << nonFinite << " non-finite; held-chord level dBFS min "
              << percentile (levels, 0.0f) << ", 5% " << p5 << ", median " << p50 << ", 95% " << p95
              << ", max " << percentile (levels, 1.0f) << "; peak max " << percentile (peaks, 1.0f)
              << ", peak median " << percentile (peaks, 0.5f) << "\n";

    // Measured with this seed: none silent or non-finite; 42 of 500 (8 %) peak above full scale, by
    // at most +5.9 dB (1.96); held-chord level -31.9 .. -5.1 dBFS, 5 % / median / 95 % at
    // -22.9 / -16.1 / -10.7 dBFS. The engine's own generators are seeded randomly, so the bounds
    // leave a little room.
    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (silent, 0);
    EXPECT_LE (clipped, 60);
    EXPECT_LE (percentile (peaks, 1.0f), 2.2f);
    EXPECT_GE (percentile (levels, 0.0f), -36.0f);
    EXPECT_LE (percentile (levels, 1.0f), -4.0f);
    EXPECT_GE (p5, -25.0f);
    EXPECT_LE (p95, -9.0f);
    EXPECT_NEAR (p50, -16.1f, 1.5f);
}
