#include "common/dsp/ToneShelves.h"
#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double pi = 3.14159265358979323846;

// The analogue shelves the unit models (Q = 0.1), evaluated at the bilinear-warped frequency: the
// digital filter's response at hz equals this at the warped point.
double shelfMagnitude (bool low, double gain, double cornerHz, double hz)
{
    const double A = std::sqrt (gain); // 10^(dB/40)
    const double w = std::tan (pi * hz / sampleRate) / std::tan (pi * cornerHz / sampleRate);
    const std::complex<double> s (0.0, w);
    const double slope = std::sqrt (A) / 0.1;
    if (low)
        return std::abs (A * (s * s + slope * s + A) / (A * s * s + slope * s + 1.0));
    return std::abs (A * (A * s * s + slope * s + 1.0) / (s * s + slope * s + A));
}

double expectedGainDb (float dark, float bright, double hz)
{
    const double compensation = 1.0 / (0.5 * std::sqrt (dark) + 0.5 * std::sqrt (bright));
    return 20.0 * std::log10 (shelfMagnitude (true, dark, 100.0, hz) *
                              shelfMagnitude (false, bright, 5000.0, hz) * compensation);
}

double measuredGainDb (float dark, float bright, double hz, int numChannels)
{
    ToneShelves shelves;
    shelves.setParameters (dark, bright);
    shelves.prepare (sampleRate, blockSize);

    // Long enough for the 0.04 s ramps and the broad shelves to settle, then measure the tail.
    const int total = (int) sampleRate * 2;
    const auto in = testhelpers::makeSine (hz, sampleRate, total, 0.25f);
    std::vector<std::vector<float>> channels ((size_t) numChannels, in);
    testhelpers::processInBlocks (channels, blockSize,
                                  [&] (float* const* ch, int n, int len) { shelves.process (ch, n, len); });

    const int tail = (int) sampleRate;
    const double out =
        testhelpers::toneAmplitude (channels.back().data() + total - tail, tail, hz, sampleRate);
    return 20.0 * std::log10 (out / 0.25);
}

TEST (ToneShelvesTest, NeutralSettingsPassTheSignal)
{
    const auto in = testhelpers::makeNoise (8192, 0.9f);
    for (int numChannels : { 1, 2 })
    {
        ToneShelves shelves;
        shelves.setParameters (1.0f, 1.0f);
        shelves.prepare (sampleRate, blockSize);
        std::vector<std::vector<float>> channels ((size_t) numChannels, in);
        testhelpers::processInBlocks (
            channels, blockSize, [&] (float* const* ch, int n, int len) { shelves.process (ch, n, len); });
        for (const auto& ch : channels)
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR (ch[i], in[i], 1e-5f) << "sample " << i;
    }
}

struct ShelfCase
{
    float dark, bright;
    double hz;
};

class ToneShelvesResponseTest : public ::testing::TestWithParam<ShelfCase>
{
};

// Boosts and cuts of +-20 dB, measured on sines against the analogue shelves with compensation.
// At its corner (100 Hz / 5 kHz) a shelf gives half its setting; the full setting is reached far
// beyond it.
TEST_P (ToneShelvesResponseTest, GainFollowsTheShelvesWithinHalfADecibel)
{
    const auto c = GetParam();
    for (int numChannels : { 1, 2 })
        EXPECT_NEAR (measuredGainDb (c.dark, c.bright, c.hz, numChannels),
                     expectedGainDb (c.dark, c.bright, c.hz), 0.5)
            << "dark " << c.dark << ", bright " << c.bright << ", " << c.hz << " Hz, " << numChannels
            << " ch";
}

INSTANTIATE_TEST_SUITE_P (Settings, ToneShelvesResponseTest,
                          ::testing::Values (ShelfCase{ 10.0f, 1.0f, 100.0 }, ShelfCase{ 10.0f, 1.0f, 20.0 },
                                             ShelfCase{ 10.0f, 1.0f, 2000.0 }, ShelfCase{ 0.1f, 1.0f, 100.0 },
                                             ShelfCase{ 0.1f, 1.0f, 20.0 }, ShelfCase{ 1.0f, 10.0f, 5000.0 },
                                             ShelfCase{ 1.0f, 10.0f, 18000.0 },
                                             ShelfCase{ 1.0f, 0.1f, 5000.0 },
                                             ShelfCase{ 1.0f, 0.1f, 18000.0 },
                                             ShelfCase{ 10.0f, 10.0f, 700.0 },
                                             ShelfCase{ 0.1f, 10.0f, 1000.0 }));

TEST (ToneShelvesTest, ShelvesReachHalfTheirSettingAtTheCorner)
{
    // Relative to the compensated flat level, so only the shelf itself is measured.
    struct Case
    {
        float dark, bright;
        double hz, expectedDb;
    };
    for (const auto& c : { Case{ 10.0f, 1.0f, 100.0, 10.0 }, Case{ 0.1f, 1.0f, 100.0, -10.0 },
                           Case{ 1.0f, 10.0f, 5000.0, 10.0 }, Case{ 1.0f, 0.1f, 5000.0, -10.0 } })
    {
        const double compensationDb =
            -20.0 * std::log10 (0.5 * std::sqrt (c.dark) + 0.5 * std::sqrt (c.bright));
        // The other shelf still leans a little into the corner, hence the tolerance.
        EXPECT_NEAR (measuredGainDb (c.dark, c.bright, c.hz, 1) - compensationDb, c.expectedDb, 1.0)
            << c.dark << "/" << c.bright << " at " << c.hz << " Hz";
    }
}

TEST (ToneShelvesTest, CompensationFollowsTheRootGains)
{
    EXPECT_FLOAT_EQ (ToneShelves::compensationFor (1.0f, 1.0f), 1.0f);
    EXPECT_NEAR (ToneShelves::compensationFor (10.0f, 10.0f), 0.316f, 0.001f);
    EXPECT_NEAR (ToneShelves::compensationFor (0.1f, 0.1f), 3.162f, 0.001f);
}
} // namespace
