/*
 * Compares a resonant low-pass filter with the gain of two cascaded analogue second-order sections
 * at the prewarped frequency, and checks that the half-power point sits at the cutoff. With
 * silence in, the output must be either nothing or a self-oscillating sine at the clamped cutoff;
 * that sine's fade-in and its move to a new cutoff are timed, and loud noise at high resonance
 * must stay finite and within 1. Fixture prepares, resets, sets the parameters and settles the
 * filter, and render feeds one signal to every channel in blocks.
 */
#include "common/dsp/ResonantLowpass.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double pi = 3.14159265358979323846;

// A filter prepared and settled at the given settings (cutoff ramp finished).
struct Fixture
{
    ResonantLowpass filter;
    int numChannels;

    Fixture (float cutoffHz, float resonance, int channels)
        : numChannels (channels)
    {
        filter.prepare (sampleRate, blockSize);
        filter.reset();
        filter.setParameters (cutoffHz, resonance);
        // A tenth of a second of silence (4800 samples) lets the cutoff ramp finish before any
        // measured signal arrives.
        render (std::vector<float> ((size_t) sampleRate / 10, 0.0f));
    }

    // Feeds `in` to every channel; returns the channels.
    std::vector<std::vector<float>> render (const std::vector<float>& in)
    {
        // Each channel gets its own copy of `in`, so in a stereo fixture every channel is checked
        // against the same expected response.
        std::vector<std::vector<float>> channels ((size_t) numChannels, in);
        testhelpers::processInBlocks (
            channels, blockSize, [&] (float* const* ch, int n, int len) { filter.process (ch, n, len); });
        return channels;
    }
};

// Two cascaded analogue second-order low-passes with damping k = 2 (1 - r), at the warped frequency.
double expectedGainDb (float cutoffHz, float resonance, double hz)
{
    // Resonance below 0.25 counts as 0.25, so k is at most 1.5: resonance 0.1 gives k = 1.5, and
    // 0.4 gives k = 1.2.
    const double k = 2.0 * (1.0 - std::max (resonance, 0.25f));
    // Both frequencies go through tan(pi f / fs), the bilinear transform's warping, so w is
    // exactly 1 at the cutoff.
    const double w = std::tan (pi * hz / sampleRate) / std::tan (pi * cutoffHz / sampleRate);
    const std::complex<double> s (0.0, w);
    const auto section = 1.0 / (s * s + k * s + 1.0);
    // Squaring one section gives the cascade. At w = 1 a section is 1/(jk), so k = 1.2 gives 20
    // log10(1/1.44), about -3.2 dB, which the half-power test relies on.
    return 20.0 * std::log10 (std::abs (section * section));
}

struct ResponseCase
{
    float cutoffHz, resonance;
    double hz;
};

class ResonantLowpassResponseTest : public ::testing::TestWithParam<ResponseCase>
{
};

// Quiet sines (the saturating section stays linear) against the analogue cascade.
TEST_P (ResonantLowpassResponseTest, SmallSignalGainFollowsTheCascade)
{
    const auto c = GetParam();
    constexpr float level = 0.01f;
    const auto in = testhelpers::makeSine (c.hz, sampleRate, (int) sampleRate / 2, level);

    for (int numChannels : { 1, 2 })
    {
        Fixture f (c.cutoffHz, c.resonance, numChannels);
        for (const auto& out : f.render (in))
        {
            const double gainDb =
                20.0 * std::log10 (testhelpers::toneAmplitude (out, c.hz, sampleRate) / level);
            EXPECT_NEAR (gainDb, expectedGainDb (c.cutoffHz, c.resonance, c.hz), 0.3)
                << c.cutoffHz << " Hz, res " << c.resonance << ", at " << c.hz << " Hz, " << numChannels
                << " ch";
        }
    }
}

// The cases test below, at and above a 1 kHz cutoff at low resonance, at the resonant peak near 4
// kHz and 12 kHz, and an octave above that peak at 2 kHz.
INSTANTIATE_TEST_SUITE_P (
    Settings, ResonantLowpassResponseTest,
    ::testing::Values (ResponseCase{ 1000.0f, 0.1f, 250.0 }, ResponseCase{ 1000.0f, 0.1f, 1000.0 },
                       ResponseCase{ 1000.0f, 0.1f, 4000.0 }, ResponseCase{ 1000.0f, 0.4f, 1000.0 },
                       ResponseCase{ 4000.0f, 0.7f, 4000.0 }, ResponseCase{ 4000.0f, 0.7f, 2000.0 },
                       ResponseCase{ 12000.0f, 0.3f, 12000.0 }, ResponseCase{ 300.0f, 0.5f, 1200.0 }));

TEST (ResonantLowpassTest, HalfPowerPointSitsNearTheCutoff)
{
    // At resonance 0.4 the cascade is about -3 dB at the cutoff itself.
    for (float cutoff : { 500.0f, 2000.0f, 8000.0f })
    {
        Fixture f (cutoff, 0.4f, 1);
        const auto out =
            f.render (testhelpers::makeSine (cutoff, sampleRate, (int) sampleRate / 2, 0.01f))[0];
        const double gainDb = 20.0 * std::log10 (testhelpers::toneAmplitude (out, cutoff, sampleRate) / 0.01);
        EXPECT_NEAR (gainDb, -3.0, 0.5) << cutoff << " Hz";
    }
}

struct OscillationCase
{
    float cutoffHz, resonance;
    int numChannels;
    double expectedHz; // 0: no oscillation
};

class ResonantLowpassOscillationTest : public ::testing::TestWithParam<OscillationCase>
{
};

// With silence in, only the self-oscillation can make a sound: a sine of 0.15 at the cutoff (capped
// for one channel, clamped to 10..18000 Hz), and nothing at all below resonance 0.94.
TEST_P (ResonantLowpassOscillationTest, SilenceInGivesTheCutoffSineOrNothing)
{
    const auto c = GetParam();
    Fixture f (c.cutoffHz, c.resonance, c.numChannels);
    const auto out = f.render (std::vector<float> ((size_t) sampleRate * 3, 0.0f));

    for (const auto& ch : out)
    {
        if (c.expectedHz == 0.0)
        {
            EXPECT_EQ (testhelpers::peakLevel (ch), 0.0f);
            continue;
        }
        // High pitches are sampled only a few times per period, so the sample peak may fall short.
        EXPECT_NEAR (testhelpers::peakLevel (ch), 0.15f, 0.004f);
        // A tolerance of 0.2 % of the expected pitch: 2 Hz at 1000 Hz, 30 Hz at 15 kHz.
        EXPECT_NEAR (testhelpers::zeroCrossingFrequency (ch, sampleRate), c.expectedHz, c.expectedHz * 0.002)
            << c.cutoffHz << " Hz, " << c.numChannels << " ch";
    }
}

// Resonance 0.94 is the threshold, since 0.939 stays silent. With one channel a 15 kHz cutoff
// oscillates at 11951 Hz, while two channels keep 15 kHz. A 30 kHz cutoff clamps to 18000 Hz and a
// 2 Hz cutoff clamps to 10 Hz.
INSTANTIATE_TEST_SUITE_P (Settings, ResonantLowpassOscillationTest,
                          ::testing::Values (OscillationCase{ 1000.0f, 0.94f, 1, 1000.0 },
                                             OscillationCase{ 1000.0f, 1.0f, 2, 1000.0 },
                                             OscillationCase{ 15000.0f, 1.0f, 1, 11951.0 },
                                             OscillationCase{ 15000.0f, 1.0f, 2, 15000.0 },
                                             OscillationCase{ 30000.0f, 0.95f, 2, 18000.0 },
                                             OscillationCase{ 2.0f, 0.97f, 1, 10.0 },
                                             OscillationCase{ 1000.0f, 0.939f, 1, 0.0 },
                                             OscillationCase{ 1000.0f, 0.939f, 2, 0.0 }));

TEST (ResonantLowpassTest, SineFadesInOverTwentyMillisecondsAndFollowsTheCutoff)
{
    // The fixture settles at resonance 0.5, which does not oscillate, so raising it to 0.94 on the
    // next line starts the sine at a known sample.
    Fixture f (1000.0f, 0.5f, 1);
    f.filter.setParameters (1000.0f, 0.94f);
    const auto fadeIn = f.render (std::vector<float> ((size_t) (0.03 * sampleRate), 0.0f))[0];

    auto peakBetween = [&] (double fromSeconds, double toSeconds)
    {
        float peak = 0.0f;
        for (auto i = (size_t) (fromSeconds * sampleRate); i < (size_t) (toSeconds * sampleRate); ++i)
            peak = std::max (peak, std::abs (fadeIn[i]));
        return peak;
    };
    // The windows trace the fade: under 0.04 in the first 4 ms, between 0.05 and 0.10 around 10
    // ms, and at the full 0.15 from 21 ms on.
    EXPECT_LT (peakBetween (0.0, 0.004), 0.04f);
    EXPECT_GT (peakBetween (0.009, 0.011), 0.05f);
    EXPECT_LT (peakBetween (0.009, 0.011), 0.10f);
    EXPECT_NEAR (peakBetween (0.021, 0.03), 0.15f, 0.002f);

    f.filter.setParameters (2500.0f, 0.94f);
    // These 50 ms are rendered and discarded, so the move to 2500 Hz is over before the pitch is
    // measured.
    f.render (std::vector<float> ((size_t) (0.05 * sampleRate), 0.0f));
    const auto moved = f.render (std::vector<float> ((size_t) sampleRate, 0.0f))[0];
    EXPECT_NEAR (testhelpers::zeroCrossingFrequency (moved, sampleRate), 2500.0, 5.0);
}

TEST (ResonantLowpassTest, HighResonanceOnLoudInputStaysBounded)
{
    for (int numChannels : { 1, 2 })
    {
        // Just below the self-oscillation: the filter path alone at its sharpest audible setting.
        Fixture f (3000.0f, 0.93f, numChannels);
        for (const auto& ch : f.render (testhelpers::makeNoise ((int) sampleRate, 1.0f)))
        {
            EXPECT_TRUE (testhelpers::allFinite (ch));
            EXPECT_LE (testhelpers::peakLevel (ch), 1.0f);
        }
    }
}
} // namespace
