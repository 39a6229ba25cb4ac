#include "common/dsp/DriveStage.h"
#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Renders `in` through a prepared stage (drive and mode set before the first block) on the given
// number of channels, each channel fed the same input.
std::vector<std::vector<float>> render (DriveStage& stage, const std::vector<float>& in, int numChannels)
{
    std::vector<std::vector<float>> channels ((size_t) numChannels, in);
    testhelpers::processInBlocks (channels, blockSize,
                                  [&] (float* const* ch, int n, int len) { stage.process (ch, n, len); });
    return channels;
}

// A stage settled at the given drive and mode (its 0.1 s ramps finished).
void settle (DriveStage& stage, float drive, float mode)
{
    stage.prepare (sampleRate, blockSize);
    stage.setParameters (drive, mode);
    render (stage, std::vector<float> ((size_t) sampleRate / 5, 0.0f), 2);
}

TEST (DriveStageTest, AmountOneLeavesTheSignalUntouchedInEveryMode)
{
    const auto in = testhelpers::makeNoise (4096, 0.99f);

    for (float mode : { 0.0f, 0.5f, 1.0f })
        for (int numChannels : { 1, 2 })
        {
            DriveStage stage;
            settle (stage, 1.0f, mode);
            const auto out = render (stage, in, numChannels);
            for (const auto& ch : out)
                ASSERT_EQ (ch, in) << "mode " << mode << ", " << numChannels << " channel(s)";
        }
}

// The overdrive curve is odd, so a sine comes back with odd harmonics only; the circuit curve treats
// the two half-waves differently and adds a strong second harmonic.
TEST (DriveStageTest, CircuitModeIsAsymmetricAndOverdriveIsNot)
{
    constexpr double hz = 1000.0;
    const auto in = testhelpers::makeSine (hz, sampleRate, 16384, 0.5f);

    struct Case
    {
        float mode;
        bool expectEvenHarmonics;
    };
    for (const auto& c : { Case{ 0.0f, false }, Case{ 1.0f, true } })
    {
        DriveStage stage;
        settle (stage, 30.0f, c.mode);
        auto out = render (stage, in, 1)[0];

        // Look only at what the drive adds on top of the dry signal.
        float positivePeak = 0.0f, negativePeak = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
        {
            out[i] -= in[i];
            positivePeak = std::max (positivePeak, out[i]);
            negativePeak = std::min (negativePeak, out[i]);
        }

        const auto spectrum = testhelpers::computeSpectrum (out, sampleRate);
        const double fundamental = testhelpers::bandEnergyDb (spectrum, hz - 100, hz + 100);
        const double second = testhelpers::bandEnergyDb (spectrum, 2 * hz - 100, 2 * hz + 100);

        if (c.expectEvenHarmonics)
        {
            EXPECT_GT (second, fundamental - 30.0);
            EXPECT_GT (std::abs (negativePeak) / positivePeak, 1.1f) << "negative half-wave is driven harder";
        }
        else
        {
            EXPECT_LT (second, fundamental - 80.0);
            EXPECT_NEAR (std::abs (negativePeak) / positivePeak, 1.0f, 0.02f);
        }
    }
}

TEST (DriveStageTest, AddedSignalGrowsWithDriveAndNeverExceedsItsWeight)
{
    const auto in = testhelpers::makeSine (700.0, sampleRate, 8192, 0.9f);
    double previous = 0.0;

    for (float drive : { 2.0f, 10.0f, 30.0f })
    {
        DriveStage stage;
        settle (stage, drive, 0.0f);
        const auto out = render (stage, in, 1)[0];

        double added = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            added = std::max (added, (double) std::abs (out[i] - in[i]));

        EXPECT_GT (added, previous) << "drive " << drive;
        // At most 0.01 per unit of drive above 1, times the curve's ceiling of 0.94.
        EXPECT_LE (added, (drive - 1.0) * 0.01 * 0.94 + 1e-4) << "drive " << drive;
        previous = added;
    }
}

TEST (DriveStageTest, DriveChangesRampInsteadOfJumping)
{
    DriveStage stage;
    settle (stage, 1.0f, 0.0f);
    stage.setParameters (30.0f, 0.0f);

    const auto in = testhelpers::makeSine (1000.0, sampleRate, (int) sampleRate / 5, 0.5f);
    const auto out = render (stage, in, 1)[0];

    auto addedIn = [&] (double fromSeconds, double toSeconds)
    {
        double peak = 0.0;
        for (auto i = (size_t) (fromSeconds * sampleRate); i < (size_t) (toSeconds * sampleRate); ++i)
            peak = std::max (peak, (double) std::abs (out[i] - in[i]));
        return peak;
    };

    const double settled = addedIn (0.12, 0.2);
    EXPECT_LT (addedIn (0.0, 0.002), 0.1 * settled);
    EXPECT_GT (addedIn (0.045, 0.055), 0.2 * settled);
    EXPECT_LT (addedIn (0.045, 0.055), 0.9 * settled);
}
} // namespace
