#include "common/dsp/Reverb.h"

#include "helpers/EffectBattery.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 128;

using Channels = std::vector<std::vector<float>>;

void render (reverb::ReverbEffect& reverb, Channels& channels, float length, float amount,
             int block = blockSize)
{
    testhelpers::processInBlocks (channels, block,
                                  [&] (float* const* c, int numChannels, int n)
                                  {
                                      reverb.setCoefficients (length, amount);
                                      reverb.process (c, numChannels, n);
                                  });
}

// Seconds for the tail's level (20 ms windows) to fall 30 dB below its first window, doubled: an
// estimate of the time the tail needs to fall 60 dB.
double decayTime (const std::vector<float>& tail)
{
    const int window = (int) (0.02 * sampleRate);
    auto windowLevel = [&] (int w)
    {
        double sum = 0.0;
        for (int i = w * window; i < (w + 1) * window; ++i)
            sum += (double) tail[(size_t) i] * tail[(size_t) i];
        return 10.0 * std::log10 (sum / window + 1e-30);
    };

    const double start = windowLevel (0);
    const int windows = (int) tail.size() / window;
    for (int w = 1; w < windows; ++w)
        if (windowLevel (w) < start - 30.0)
            return 2.0 * w * window / sampleRate;
    return 2.0 * windows * window / sampleRate;
}

TEST (ReverbEffectTest, LengthSetsTheFeedback)
{
    const struct
    {
        float length;
        float feedback;
    } cases[] = { { 0.0f, 0.1f },     { 0.25f, 0.35f }, { 0.5f, 0.6f },
                  { 0.855f, 0.955f }, { 0.9f, 0.955f }, { 1.0f, 0.955f } };

    reverb::ReverbEffect reverb;
    reverb.prepare (sampleRate, blockSize);
    for (const auto& c : cases)
    {
        reverb.setCoefficients (c.length, 0.5f);
        EXPECT_FLOAT_EQ (reverb.getFeedback(), c.feedback) << "length " << c.length;
    }
}

TEST (ReverbEffectTest, AmountZeroIsBitExact)
{
    for (const int numChannels : { 1, 2 })
    {
        reverb::ReverbEffect reverb;
        reverb.prepare (sampleRate, blockSize);

        Channels channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.push_back (testhelpers::makeNoise (44100, 0.9f, 31 + ch));
        const Channels input = channels;

        render (reverb, channels, 1.0f, 0.0f);
        EXPECT_EQ (channels, input) << numChannels << " channel(s)";
    }
}

TEST (ReverbEffectTest, OnlyTheFirstChannelFeedsTheReverb)
{
    reverb::ReverbEffect reverb;
    reverb.prepare (sampleRate, blockSize);

    Channels channels{ std::vector<float> (44100, 0.0f), testhelpers::makeNoise (44100, 0.9f, 4) };
    const Channels input = channels;
    render (reverb, channels, 1.0f, 0.8f);
    EXPECT_EQ (channels, input);
}

TEST (ReverbEffectTest, LineDelaysFollowTheTable)
{
    // At 44.1 kHz the base times are whole samples; line 0 is 2572.
    EXPECT_EQ (reverb::tabellinaRev[0].baseSeconds * 44100.0f, 2572.0f);

    const struct
    {
        double sampleRate;
        int line;
        float expected;
    } cases[] = {
        { 44100.0, 0, 2572.0f }, { 44100.0, 5, 4128.0f }, { 44100.0, 6, 2144.0f }, { 48000.0, 0, 2799.456f }
    };

    for (const auto& c : cases)
    {
        reverb::ReverbEffect reverb;
        reverb.prepare (c.sampleRate, blockSize);
        Channels one (1, std::vector<float> (1, 0.0f));
        render (reverb, one, 0.5f, 0.5f);
        // The first sample reads the LFO one step past its zero crossing: a hundredth of a sample.
        EXPECT_NEAR (reverb.getLineDelaySamples (c.line), c.expected, 0.02f) << "line " << c.line;
    }
}

TEST (ReverbEffectTest, FirstReflectionsArriveAfterPreDelayAndShortestLines)
{
    // 15 ms pre-delay (661.5 samples), one sample of line input memory, then the shortest line of
    // each side: line 6 (2144 samples) on the left, line 7 (1935) on the right.
    reverb::ReverbEffect reverb;
    reverb.prepare (sampleRate, blockSize);

    Channels channels (2, std::vector<float> (8000, 0.0f));
    channels[0][0] = 1.0f;
    render (reverb, channels, 0.5f, 0.5f);

    auto firstNonZero = [] (const std::vector<float>& x, int from)
    {
        for (int i = from; i < (int) x.size(); ++i)
            if (x[(size_t) i] != 0.0f)
                return i;
        return -1;
    };

    // The line LFOs start at zero and rise, so the lines have lengthened by a few samples (line 6
    // by up to 16, line 7 by up to 6) when the first reflection passes.
    const int left = firstNonZero (channels[0], 1);
    const int right = firstNonZero (channels[1], 0);
    EXPECT_GE (left, 661 + 1 + 2144);
    EXPECT_LE (left, 662 + 1 + 2144 + 16);
    EXPECT_GE (right, 661 + 1 + 1935 - 1);
    EXPECT_LE (right, 662 + 1 + 1935 + 6);
}

TEST (ReverbEffectTest, DecayGrowsWithLength)
{
    const float lengths[] = { 0.25f, 0.4f, 0.55f, 0.7f, 0.855f };
    const auto burst = testhelpers::makeNoise ((int) (0.2 * sampleRate), 0.5f, 17);
    const int tailLength = (int) (8.0 * sampleRate);

    double previous = 0.0;
    std::vector<float> longestTail;
    for (const float length : lengths)
    {
        reverb::ReverbEffect reverb;
        reverb.prepare (sampleRate, blockSize);
        Channels channels{ burst, burst };
        channels[0].resize (burst.size() + (size_t) tailLength, 0.0f);
        channels[1].resize (channels[0].size(), 0.0f);
        render (reverb, channels, length, 0.5f);

        // After the burst the input is silent: what remains is the reverb alone.
        const std::vector<float> tail (channels[0].begin() + (long) burst.size(), channels[0].end());
        const double t = decayTime (tail);
        EXPECT_GT (t, previous) << "length " << length;
        previous = t;
        longestTail = tail;
    }
    EXPECT_GT (previous, 0.5) << "the longest setting should ring for a while";

    // 0.855 already reaches the ceiling: a longer setting sounds the same.
    reverb::ReverbEffect capped;
    capped.prepare (sampleRate, blockSize);
    Channels channels{ burst, burst };
    channels[0].resize (burst.size() + (size_t) tailLength, 0.0f);
    channels[1].resize (channels[0].size(), 0.0f);
    render (capped, channels, 1.0f, 0.5f);
    EXPECT_TRUE (
        std::equal (longestTail.begin(), longestTail.end(), channels[0].begin() + (long) burst.size()));
}

TEST (ReverbEffectTest, ChaosDeepensTheLineModulation)
{
    // The line-0 delay swings by 0.6 x 1.1 ms (about 29 samples) each way; the time follower takes
    // a little off at 3.1 Hz. Chaos 1 makes the swing eleven times as deep.
    auto swing = [] (float chaos)
    {
        reverb::ReverbEffect reverb;
        reverb.setChaos (chaos);
        reverb.prepare (sampleRate, blockSize);
        float lo = 1e9f, hi = -1e9f;
        float sample = 0.0f;
        float* channel[] = { &sample };
        for (int i = 0; i < (int) sampleRate; ++i)
        {
            reverb.setCoefficients (0.5f, 0.5f);
            reverb.process (channel, 1, 1);
            if (i > (int) (0.2 * sampleRate))
            {
                lo = std::min (lo, reverb.getLineDelaySamples (0));
                hi = std::max (hi, reverb.getLineDelaySamples (0));
            }
        }
        return hi - lo;
    };

    const float calm = swing (0.0f);
    EXPECT_GT (calm, 45.0f);
    EXPECT_LT (calm, 2.0f * 0.6f * 0.0011f * (float) sampleRate);
    EXPECT_NEAR (swing (1.0f) / calm, 11.0f, 0.3f);
}

TEST (ReverbEffectTest, BlockSizeDoesNotChangeTheOutput)
{
    // The network works through each block in short stretches, reading every line ahead of writing
    // it while the reads reach behind the stretch, and sample by sample where they do not (low
    // rates, where the lines are short, and very high ones, where the reads are pushed to 0).
    // Whatever the split, the output must be the same to the bit, through the chaos and length ramps.
    struct Case
    {
        double rate;
        int samples;
    };
    for (const Case c :
         { Case{ 44100.0, 20000 }, Case{ 48000.0, 20000 }, Case{ 1000.0, 3000 }, Case{ 2000000.0, 6000 } })
    {
        auto renderWith = [&c] (int block)
        {
            reverb::ReverbEffect reverb;
            reverb.setChaos (0.2f);
            reverb.prepare (c.rate, 512);
            Channels channels{ testhelpers::makeNoise (c.samples, 0.5f, 4),
                               testhelpers::makeNoise (c.samples, 0.5f, 5) };
            // The controls change at a third of the way, at a block boundary whatever the split. The
            // first block after preparation (the times taken without a glide) is one sample in all.
            const int change = c.samples / 3;
            for (int start = 0; start < c.samples;)
            {
                const bool later = start >= change;
                const int n = start == 0 ? 1 : std::min (block, (later ? c.samples : change) - start);
                reverb.setChaos (later ? 0.9f : 0.2f);
                reverb.setCoefficients (later ? 0.9f : 0.3f, 0.7f);
                float* ch[] = { channels[0].data() + start, channels[1].data() + start };
                reverb.process (ch, 2, n);
                start += n;
            }
            return channels;
        };

        const auto reference = renderWith (1);
        for (const int block : { 37, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << block);
            const auto output = renderWith (block);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < output[ch].size(); ++i)
                    ASSERT_EQ (output[ch][i], reference[ch][i]) << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (ReverbEffectTest, ResetSilencesTheTail)
{
    reverb::ReverbEffect reverb;
    reverb.prepare (sampleRate, blockSize);
    Channels loud{ testhelpers::makeNoise (22050, 0.8f, 2), testhelpers::makeNoise (22050, 0.8f, 3) };
    render (reverb, loud, 1.0f, 0.8f);

    reverb.reset();
    Channels silence (2, std::vector<float> (44100, 0.0f));
    render (reverb, silence, 1.0f, 0.8f);
    EXPECT_EQ (testhelpers::peakLevel (silence[0]), 0.0f);
    EXPECT_EQ (testhelpers::peakLevel (silence[1]), 0.0f);
}

TEST (ReverbEffectTest, WellBehaved)
{
    for (const float chaos : { 0.0f, 1.0f })
    {
        reverb::ReverbEffect reverb;
        testhelpers::EffectUnderTest unit;
        unit.name = chaos > 0.0f ? "reverb with chaos" : "reverb";
        unit.prepare = [&reverb, chaos] (double sr, int block, int)
        {
            reverb.setChaos (chaos);
            reverb.prepare (sr, block);
        };
        unit.process = [&reverb] (float* const* c, int numChannels, int n)
        {
            reverb.setCoefficients (1.0f, 0.8f);
            reverb.process (c, numChannels, n);
        };
        unit.reset = [&reverb] { reverb.reset(); };
        testhelpers::expectWellBehavedEffect (unit);
    }
}
} // namespace
