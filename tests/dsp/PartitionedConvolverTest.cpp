#include "common/dsp/PartitionedConvolver.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<float> noise (int length, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) length);
    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;
    return v;
}

// The direct sum in double precision.
std::vector<double> directConvolution (const std::vector<float>& in, const std::vector<float>& impulse)
{
    std::vector<double> out (in.size(), 0.0);
    for (size_t n = 0; n < in.size(); ++n)
        for (size_t k = 0; k < impulse.size() && k <= n; ++k)
            out[n] += (double) impulse[k] * in[n - k];
    return out;
}

// Largest difference relative to the expected signal's peak.
double worstError (const std::vector<float>& got, const std::vector<double>& expected)
{
    double worst = 0.0, peak = 0.0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        worst = std::max (worst, std::abs ((double) got[i] - expected[i]));
        peak = std::max (peak, std::abs (expected[i]));
    }
    return worst / peak;
}

// Blocks of uneven length up to the announced maximum, as hosts hand them over.
std::vector<int> callLengths (int maxBlock, int total, bool uneven)
{
    std::vector<int> lengths;
    juce::Random random (7);
    for (int done = 0; done < total;)
    {
        const int n = std::min (total - done, uneven ? 1 + random.nextInt (maxBlock) : maxBlock);
        lengths.push_back (n);
        done += n;
    }
    return lengths;
}
} // namespace

TEST (PartitionedConvolverTest, MatchesTheDirectSumForEveryBlockLayout)
{
    struct Case
    {
        int impulseLength;
        int maxBlock;
        bool uneven;
    };
    // Responses shorter and longer than one partition, block sizes on both sides of the transform
    // length switch, a maximum that is no power of two, and calls shorter than the maximum.
    const Case cases[] = { { 1, 64, false },    { 100, 512, false }, { 1115, 512, false },
                           { 1115, 512, true }, { 1115, 32, false }, { 1115, 32, true },
                           { 1024, 300, true }, { 4458, 128, true }, { 2000, 1, false },
                           { 700, 256, true } };
    const int total = 6000;
    const auto left = noise (total, 1);
    const auto right = noise (total, 2);

    for (const auto& c : cases)
    {
        auto impulse = noise (c.impulseLength, 3);
        for (size_t i = 0; i < impulse.size(); ++i)
            impulse[i] *= (float) std::exp (-4.0 * (double) i / c.impulseLength) * 0.2f;
        const auto expectedLeft = directConvolution (left, impulse);
        const auto expectedRight = directConvolution (right, impulse);

        // Prepared for two channels (one complex transform) and called with one or two; prepared for
        // one (the half-length real transform), where a second channel passes untouched.
        const struct
        {
            int prepared, numChannels;
        } layouts[] = { { 2, 1 }, { 2, 2 }, { 1, 1 }, { 1, 2 } };

        for (const auto [prepared, numChannels] : layouts)
        {
            PartitionedConvolver convolver;
            convolver.prepare (impulse.data(), (int) impulse.size(), c.maxBlock, prepared);
            auto outLeft = left;
            auto outRight = right;
            int done = 0;
            for (int n : callLengths (c.maxBlock, total, c.uneven))
            {
                float* channels[2] = { outLeft.data() + done, outRight.data() + done };
                convolver.process (channels, numChannels, n);
                done += n;
            }
            const auto where = ::testing::Message() << c.impulseLength << " taps, blocks of " << c.maxBlock
                                                    << (c.uneven ? " uneven" : "") << ", " << numChannels
                                                    << " of " << prepared << " ch";
            // -120 dB below the peak: float rounding only.
            EXPECT_LT (worstError (outLeft, expectedLeft), 1.0e-6) << where;
            if (numChannels == 2 && prepared == 2)
                EXPECT_LT (worstError (outRight, expectedRight), 1.0e-6) << where;
            else
                EXPECT_EQ (outRight, right) << where;
        }
    }
}

TEST (PartitionedConvolverTest, ResetForgetsThePendingTail)
{
    const auto impulse = noise (900, 4);
    for (int prepared : { 1, 2 })
    {
        PartitionedConvolver convolver;
        convolver.prepare (impulse.data(), (int) impulse.size(), 128, prepared);

        auto loud = noise (1000, 5);
        float* channels[1] = { loud.data() };
        convolver.process (channels, 1, 100); // ends mid-block with a long tail pending
        convolver.reset();

        std::vector<float> silence (3000, 0.0f);
        channels[0] = silence.data();
        convolver.process (channels, 1, (int) silence.size());
        for (float x : silence)
            ASSERT_EQ (x, 0.0f) << prepared << " ch";

        // After the reset an impulse plays the response from its first sample.
        std::vector<float> click (1000, 0.0f);
        click[0] = 1.0f;
        channels[0] = click.data();
        convolver.process (channels, 1, (int) click.size());
        for (size_t i = 0; i < impulse.size(); ++i)
            ASSERT_NEAR (click[i], impulse[i], 1.0e-6) << i << ", " << prepared << " ch";
    }
}
