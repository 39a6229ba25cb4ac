// The output dip: fall, silent hold and rise, all counted in samples whatever the block size.
#include "synth/OutputDip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Gains the dip applies to a run of ones, rendered in blocks of the given size.
std::vector<float> dipShape (OutputDip& dip, int blockSize, int totalSamples)
{
    // Each block is refilled with ones on both channels, so the samples that come out are the
    // dip's gain; every block is kept, then trimmed to the requested length.
    std::vector<float> gains;
    juce::AudioBuffer<float> buffer (2, blockSize);
    while ((int) gains.size() < totalSamples)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, blockSize);
        dip.process (buffer, blockSize);
        // Both channels must get the same gain.
        EXPECT_EQ (buffer.getSample (0, blockSize - 1), buffer.getSample (1, blockSize - 1));
        gains.insert (gains.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    gains.resize ((size_t) totalSamples);
    return gains;
}
} // namespace

TEST (OutputDip, FallsHoldsAndRisesOverTheSameSamplesInAnyBlockSize)
{
    constexpr double rate = 48000.0;
    // The spans are floored to whole samples, so a whole sample count comes from rampSeconds and
    // holdSeconds; with the counts noted here the fall reaches zero at sample 3359, silence holds
    // through sample 9599, and the rise is back at one by sample 12959.
    const int ramp = (int) std::floor (rate * OutputDip::rampSeconds); // 3360
    const int hold = (int) std::floor (rate * OutputDip::holdSeconds); // 6240

    std::vector<float> reference;
    // Block sizes from a single sample to 8192, which is longer than the whole fall, must all give
    // identical gains.
    for (const int block : { 1, 64, 480, 8192 })
    {
        SCOPED_TRACE (block);
        OutputDip dip;
        dip.prepare (rate);
        EXPECT_FALSE (dip.isActive());
        dip.start();
        // Renders the fall, hold and rise plus 1000 samples at unity, 13960 samples in all.
        const auto gains = dipShape (dip, block, 2 * ramp + hold + 1000);

        // The dip starts in the very first sample.
        EXPECT_LT (gains[0], 1.0f);
        EXPECT_GT (gains[(size_t) ramp - 2], 0.0f);
        for (int i = ramp - 1; i < ramp + hold; ++i)
            ASSERT_EQ (gains[(size_t) i], 0.0f) << i;
        EXPECT_GT (gains[(size_t) (ramp + hold)], 0.0f);
        EXPECT_EQ (gains[(size_t) (2 * ramp + hold - 1)], 1.0f);
        EXPECT_EQ (gains.back(), 1.0f);
        EXPECT_FALSE (dip.isActive());

        // The block size of 1 gives the reference that the other sizes must match exactly.
        if (reference.empty())
            reference = gains;
        else
            EXPECT_EQ (gains, reference);
    }
}

// A dip restarted during the rise falls again from where it is.
TEST (OutputDip, ARequestDuringTheRiseFallsAgainFromWhereItIs)
{
    OutputDip dip;
    dip.prepare (44100.0);
    dip.start();
    const int ramp = (int) std::floor (44100.0 * OutputDip::rampSeconds);
    const int hold = (int) std::floor (44100.0 * OutputDip::holdSeconds);
    // Renders through the fall, the hold and half of the rise, which leaves the gain near the
    // middle.
    dipShape (dip, 100, ramp + hold + ramp / 2);
    const float midRise = dip.getGain();
    ASSERT_GT (midRise, 0.3f);
    ASSERT_LT (midRise, 0.7f);

    dip.start();
    const auto gains = dipShape (dip, 100, ramp + 10);
    // The first gain after the restart is just under the mid-rise gain, with no jump to one or to
    // zero.
    EXPECT_LT (gains[0], midRise);
    EXPECT_GT (gains[0], midRise - 0.01f);
    // It still reaches silence within one ramp plus ten samples.
    EXPECT_EQ (gains.back(), 0.0f);
}
