#include "common/dsp/HiLowCut.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 512;

// Gain (dB) of each channel of a two-channel band limiter for a quiet sine at hz.
std::vector<double> gainsDb (double sampleRate, double hz, int numChannels)
{
    HiLowCut limiter;
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });

    const int total = (int) sampleRate * 2;
    std::vector<std::vector<float>> channels ((size_t) numChannels,
                                              testhelpers::makeSine (hz, sampleRate, total, 0.05f));
    testhelpers::processInBlocks (channels, blockSize,
                                  [&] (float* const* ch, int n, int len) { limiter.process (ch, n, len); });

    std::vector<double> result;
    for (const auto& ch : channels)
        result.push_back (
            20.0 * std::log10 (testhelpers::toneAmplitude (ch.data() + total / 2, total / 2, hz, sampleRate) /
                               0.05));
    return result;
}

TEST (HiLowCutTest, PassesTheAudioBandAndRemovesSubsonics)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (int numChannels : { 1, 2 })
        {
            const auto passband = gainsDb (sampleRate, 1000.0, numChannels);
            const auto subsonic = gainsDb (sampleRate, 4.0, numChannels);
            const auto presence = gainsDb (sampleRate, 8000.0, numChannels);
            // The ladder's low-pass at the top of the band lifts the upper mids a little (under 3 dB).
            for (size_t ch = 0; ch < passband.size(); ++ch)
            {
                EXPECT_GT (passband[ch] - subsonic[ch], 20.0) << sampleRate << " Hz, ch " << ch;
                EXPECT_NEAR (presence[ch], passband[ch], 3.0) << sampleRate << " Hz, ch " << ch;
            }
        }
}

// The left high-pass sits at 19 Hz, the right one at 18 Hz: just above them the left side is a
// little quieter, and a single channel is filtered like the left side.
TEST (HiLowCutTest, LeftAndRightAreTunedApart)
{
    const auto stereo = gainsDb (48000.0, 20.0, 2);
    const auto mono = gainsDb (48000.0, 20.0, 1);
    EXPECT_LT (stereo[0], stereo[1] - 0.1);
    EXPECT_NEAR (mono[0], stereo[0], 1e-6);
}
} // namespace
