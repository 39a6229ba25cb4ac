#include "common/dsp/DryWet.h"

#include "helpers/EffectBattery.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Mixer = juce::dsp::DryWet<float>;
using Channels = std::vector<std::vector<float>>;

// Pushes `dry` and mixes `wet` (in place) block by block.
void mix (Mixer& mixer, Channels& wet, const Channels& dry, int blockSize)
{
    std::vector<const float*> dryPointers (dry.size());
    std::vector<float*> wetPointers (wet.size());
    const int total = (int) wet[0].size();

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        for (size_t ch = 0; ch < dry.size(); ++ch)
            dryPointers[ch] = dry[ch].data() + start;
        for (size_t ch = 0; ch < wet.size(); ++ch)
            wetPointers[ch] = wet[ch].data() + start;

        mixer.pushDrySamples (
            juce::dsp::AudioBlock<const float> (dryPointers.data(), dry.size(), (size_t) n));
        mixer.mixWetSamples (juce::dsp::AudioBlock<float> (wetPointers.data(), wet.size(), (size_t) n));
    }
}

TEST (DryWetTest, GainRampLengths)
{
    const struct
    {
        double sampleRate;
        double rampSeconds; // < 0: the default ramp
        int expectedSteps;
    } cases[] = {
        { 44100.0, -1.0, 4410 }, { 48000.0, -1.0, 4800 }, { 44100.0, 0.33, 14553 }, { 48000.0, 0.25, 12000 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, ramp " + std::to_string (c.rampSeconds));
        Mixer mixer;
        mixer.prepare ({ c.sampleRate, 512, 2 });
        if (c.rampSeconds >= 0.0)
            mixer.setRampLength (c.rampSeconds);

        // From all wet to all dry: with wet = 1 and dry = 0 the output is the wet gain itself.
        mixer.setWetMixProportion (0.0f);
        const int length = c.expectedSteps + 100;
        Channels wet (2, std::vector<float> ((size_t) length, 1.0f));
        const Channels dry (2, std::vector<float> ((size_t) length, 0.0f));
        mix (mixer, wet, dry, 512);

        // One step short of the end the ramp is still running (its accumulated steps may land a
        // hair either side of zero), at the last step it sits exactly on the target.
        EXPECT_NE (wet[0][(size_t) c.expectedSteps - 2], 0.0f);
        EXPECT_EQ (wet[0][(size_t) c.expectedSteps - 1], 0.0f);
        EXPECT_NEAR (wet[0][(size_t) c.expectedSteps / 2 - 1], 0.5f, 1.0e-3f);
        EXPECT_EQ (wet[0], wet[1]) << "the channels share one ramp";
    }
}

TEST (DryWetTest, ProportionSetsLinearGains)
{
    for (const float p : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        Mixer mixer;
        mixer.setWetMixProportion (p);
        mixer.prepare ({ 44100.0, 256, 2 });

        const auto dryNoise = testhelpers::makeNoise (1024, 0.8f, 41);
        const auto wetNoise = testhelpers::makeNoise (1024, 0.8f, 42);
        Channels wet{ wetNoise, wetNoise };
        const Channels dry{ dryNoise, dryNoise };
        mix (mixer, wet, dry, 256);

        for (size_t i = 0; i < dryNoise.size(); ++i)
            ASSERT_NEAR (wet[1][i], p * wetNoise[i] + (1.0f - p) * dryNoise[i], 1.0e-6f) << "p = " << p;
    }
}

TEST (DryWetTest, DryPathIsDelayedByTheWetLatency)
{
    // All dry: an impulse comes out after exactly the stated latency, across block boundaries.
    for (const int latency : { 0, 1, 37, 300, 1000 })
    {
        Mixer mixer;
        mixer.prepare ({ 48000.0, 128, 2 });
        mixer.setWetLatency ((float) latency);
        mixer.setWetMixProportion (0.0f);
        mixer.setRampLength (0.0);

        Channels dry (2, std::vector<float> (2048, 0.0f));
        dry[0][5] = 1.0f;
        dry[1][5] = -0.5f;
        Channels wet (2, std::vector<float> (2048, 0.0f));
        mix (mixer, wet, dry, 128);

        for (size_t i = 0; i < 2048; ++i)
        {
            ASSERT_EQ (wet[0][i], i == (size_t) (5 + latency) ? 1.0f : 0.0f) << "latency " << latency;
            ASSERT_EQ (wet[1][i], i == (size_t) (5 + latency) ? -0.5f : 0.0f) << "latency " << latency;
        }
    }

    // A fractional latency goes through the allpass: unit gain, centred on the fraction.
    Mixer mixer;
    mixer.prepare ({ 48000.0, 128, 1 });
    mixer.setWetLatency (10.5f);
    mixer.setWetMixProportion (0.0f);
    mixer.setRampLength (0.0);
    Channels dry (1, std::vector<float> (512, 0.0f));
    dry[0][0] = 1.0f;
    Channels wet (1, std::vector<float> (512, 0.0f));
    mix (mixer, wet, dry, 128);

    double sum = 0.0, moment = 0.0;
    for (size_t i = 0; i < 512; ++i)
    {
        sum += wet[0][i];
        moment += wet[0][i] * (double) i;
    }
    EXPECT_NEAR (sum, 1.0, 1.0e-3);
    EXPECT_NEAR (moment / sum, 10.5, 0.05);
}

TEST (DryWetTest, LatencyCompensationLinesUpALatentWetPath)
{
    // The wet path is the input late by 64 samples; mixed half and half, the compensated dry path
    // meets it in phase and the sum is the late input itself (no comb filtering).
    constexpr int latency = 64;
    const auto input = testhelpers::makeSine (1000.0, 44100.0, 8192, 0.5f);
    std::vector<float> late (input.size(), 0.0f);
    std::copy (input.begin(), input.end() - latency, late.begin() + latency);

    for (const bool compensate : { true, false })
    {
        Mixer mixer;
        mixer.prepare ({ 44100.0, 256, 1 });
        mixer.setWetMixProportion (0.5f);
        mixer.setRampLength (0.0);
        if (compensate)
            mixer.setWetLatency ((float) latency);

        Channels wet{ late };
        mix (mixer, wet, Channels{ input }, 256);

        float error = 0.0f;
        for (size_t i = 2 * latency; i < input.size(); ++i)
            error = std::max (error, std::abs (wet[0][i] - late[i]));

        if (compensate)
            EXPECT_LT (error, 1.0e-6f);
        else
            EXPECT_GT (error, 0.1f) << "a 64-sample offset at 1 kHz must show without compensation";
    }
}

TEST (DryWetTest, OneChannelBlockInATwoChannelMixer)
{
    Mixer mixer;
    mixer.setWetMixProportion (0.5f);
    mixer.prepare ({ 44100.0, 64, 2 });

    const auto dryNoise = testhelpers::makeNoise (640, 0.5f, 51);
    Channels wet (1, std::vector<float> (640, 0.25f));
    mix (mixer, wet, Channels{ dryNoise }, 64);
    for (size_t i = 0; i < 640; ++i)
        ASSERT_NEAR (wet[0][i], 0.125f + 0.5f * dryNoise[i], 1.0e-6f);
}

TEST (DryWetTest, WellBehaved)
{
    // As a unit: the block is both the dry and (untouched) the wet signal, half and half, with a
    // latency on the dry path.
    Mixer mixer;
    testhelpers::EffectUnderTest unit;
    unit.name = "dry/wet mixer";
    unit.prepare = [&] (double sr, int block, int numChannels)
    {
        mixer.prepare ({ sr, (juce::uint32) block, (juce::uint32) numChannels });
        mixer.setWetMixProportion (0.5f);
        mixer.setWetLatency (12.25f);
    };
    unit.process = [&] (float* const* c, int numChannels, int n)
    {
        mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (c, (size_t) numChannels, (size_t) n));
        mixer.mixWetSamples (juce::dsp::AudioBlock<float> (c, (size_t) numChannels, (size_t) n));
    };
    unit.reset = [&] { mixer.reset(); };
    unit.outputBound = 2.0f;
    testhelpers::expectWellBehavedEffect (unit);
}
} // namespace
