/*
 * Tests wavePitchShifter::PitchShifter, which rewrites a float buffer in place, shifted in pitch
 * by a ratio given on each process call. Signals are fed in 512-sample blocks as a host would, and
 * results are judged on the last 32768 samples through FFT peak and band energies, once the
 * shifter's delay has passed. Other tests check that block splits do not alter the output, that
 * absurd ratios still give finite samples within ±1, and that reset clears stored history.
 */
#include "synth/engine/PitchShifter.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double pi = 3.14159265358979323846;

// The default amplitude of 0.5 gives an RMS of 0.5 / √2 ≈ 0.354, the reference used for the gain
// check.
std::vector<float> sine (double hz, int numSamples, float amplitude = 0.5f)
{
    std::vector<float> x (static_cast<size_t> (numSamples));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] =
            amplitude * static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / sampleRate));
    return x;
}

// Runs the signal through in host-sized blocks, as the scope feed does.
void shiftInBlocks (wavePitchShifter::PitchShifter& shifter, std::vector<float>& x, float ratio)
{
    for (size_t start = 0; start < x.size(); start += blockSize)
    {
        // The last block may be shorter, for example 20000 = 39 × 512 + 32.
        const auto n = std::min (static_cast<size_t> (blockSize), x.size() - start);
        shifter.process (x.data() + start, static_cast<int> (n), ratio);
    }
}

std::vector<float> tail (const std::vector<float>& x, size_t n)
{
    // Assumes n is no larger than x.size().
    return { x.end() - static_cast<std::ptrdiff_t> (n), x.end() };
}

TEST (PitchShifterTest, SilenceStaysSilent)
{
    wavePitchShifter::PitchShifter shifter (blockSize);
    // One shifter is reused across ratios, so silence must stay exactly zero even after the
    // history has held silence at other ratios.
    for (float ratio : { 1.0f, 2.0f, 0.37f, 50.0f })
    {
        std::vector<float> x (20000, 0.0f);
        shiftInBlocks (shifter, x, ratio);
        for (float s : x)
            ASSERT_EQ (s, 0.0f) << "ratio " << ratio;
    }
}

TEST (PitchShifterTest, RatioOnePassesTheFrequencyThrough)
{
    wavePitchShifter::PitchShifter shifter (blockSize);
    auto x = sine (440.0, 4 * 16384);
    shiftInBlocks (shifter, x, 1.0f);

    // Past the second head's half-buffer delay the output is the input, lightly smoothed.
    const auto settled = tail (x, 32768);
    const auto spectrum = testhelpers::computeSpectrum (settled, sampleRate);
    EXPECT_NEAR (testhelpers::peakFrequency (spectrum), 440.0, 1.0);
    // The RMS compared with a plain 0.5-amplitude sine must lie between -1 and 0 dB, which allows
    // the mild loss from smoothing.
    EXPECT_NEAR (testhelpers::gainToDb (testhelpers::rms (settled) / (0.5 / std::sqrt (2.0))), -0.5, 0.5);
}

TEST (PitchShifterTest, RatioTwoDoublesTheFrequency)
{
    struct Case
    {
        double inputHz;
        float ratio;
    };
    // Expected pitches are 300 × 2 = 600 Hz and 200 × 1.5 = 300 Hz, with a 2% tolerance of 12 Hz
    // and 6 Hz.
    for (const auto& c : { Case{ 300.0, 2.0f }, Case{ 200.0, 1.5f } })
    {
        wavePitchShifter::PitchShifter shifter (blockSize);
        auto x = sine (c.inputHz, 4 * 16384);
        shiftInBlocks (shifter, x, c.ratio);
        const auto spectrum = testhelpers::computeSpectrum (tail (x, 32768), sampleRate);
        const double expected = c.inputHz * c.ratio;
        EXPECT_NEAR (testhelpers::peakFrequency (spectrum), expected, 0.02 * expected) << "ratio " << c.ratio;
        // Most of the energy sits around the shifted pitch, not the original.
        EXPECT_GT (testhelpers::bandEnergyDb (spectrum, expected - 40.0, expected + 40.0),
                   testhelpers::bandEnergyDb (spectrum, c.inputHz - 40.0, c.inputHz + 40.0) + 10.0);
    }
}

TEST (PitchShifterTest, BlockSplitDoesNotChangeTheResult)
{
    wavePitchShifter::PitchShifter whole (blockSize), split (blockSize);
    auto a = sine (523.0, 30000);
    auto b = a;
    // One call of 30000 samples must give bit-equal output to 512-sample blocks, so no state may
    // restart at a block boundary.
    whole.process (a.data(), static_cast<int> (a.size()), 2.3f);
    shiftInBlocks (split, b, 2.3f);
    EXPECT_EQ (a, b);
}

TEST (PitchShifterTest, OddRatiosStayInsideTheHistory)
{
    // Negative, NaN, infinite, huge, near-limit and zero ratios must all still give finite samples
    // no louder than 1.
    const float ratios[] = { -3.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             1.0e9f,
                             16383.9f,
                             0.0f };
    for (float ratio : ratios)
    {
        wavePitchShifter::PitchShifter shifter (blockSize);
        auto x = sine (1000.0, 40000);
        shiftInBlocks (shifter, x, ratio);
        for (float s : x)
            ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= 1.0f) << "ratio " << ratio;
    }
}

TEST (PitchShifterTest, ResetForgetsThePast)
{
    wavePitchShifter::PitchShifter shifter (blockSize);
    auto x = sine (700.0, 20000);
    shiftInBlocks (shifter, x, 1.7f);
    // After reset, silence in must give exact zeros, so no earlier input may survive in the
    // history.
    shifter.reset();
    std::vector<float> silence (20000, 0.0f);
    shiftInBlocks (shifter, silence, 1.7f);
    for (float s : silence)
        ASSERT_EQ (s, 0.0f);
}
} // namespace
