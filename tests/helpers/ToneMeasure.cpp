/*
 * Builds test signals and measures single tones in them. makeSine and makeNoise produce mono
 * vectors; toneAmplitude, zeroCrossingFrequency, peakLevel and allFinite read such vectors.
 * processInBlocks feeds a set of equal-length channels through a ChannelProcess callback in
 * successive slices, in place, as a host would.
 */
#include "helpers/ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace testhelpers
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

std::vector<float> makeSine (double hz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] =
            amplitude * static_cast<float> (std::sin (2.0 * pi * hz * i / sampleRate));
    return out;
}

std::vector<float> makeNoise (int numSamples, float amplitude, long long seed)
{
    // The engine is seeded directly, so a given seed repeats the same noise in the same build.
    std::mt19937_64 engine (static_cast<unsigned long long> (seed));
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& v : out)
        v = dist (engine);
    return out;
}

double toneAmplitude (const float* samples, int numSamples, double hz, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        // The Hann window sums to about n/2, and a sine of amplitude A correlates to about A·Σw/2,
        // so doubling and dividing by windowSum gives A.
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / numSamples);
        const double phase = 2.0 * pi * hz * i / sampleRate;
        re += w * samples[i] * std::cos (phase);
        im += w * samples[i] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

double toneAmplitude (const std::vector<float>& samples, double hz, double sampleRate)
{
    return toneAmplitude (samples.data(), static_cast<int> (samples.size()), hz, sampleRate);
}

double zeroCrossingFrequency (const std::vector<float>& samples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        const float a = samples[i - 1], b = samples[i];
        if (a < 0.0f && b >= 0.0f)
        {
            // Linear interpolation between the two samples: with a = −0.2 and b = 0.6, the
            // crossing falls 0.25 of a sample after i − 1.
            const double t = static_cast<double> (i - 1) + a / (a - b);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // The first and last crossings bound crossings − 1 whole periods: 11 crossings spanning 1000
    // samples at 48 kHz give 10 periods, or 480 Hz.
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

float peakLevel (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (auto v : samples)
        peak = std::max (peak, std::abs (v));
    return peak;
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float v) { return std::isfinite (v); });
}

void processInBlocks (std::vector<std::vector<float>>& channels, int blockSize, const ChannelProcess& process)
{
    if (channels.empty())
        return;
    // The length comes from the first channel. With total 1000 and blockSize 256, the blocks are
    // 256, 256, 256 and 232 samples, and each pointer is moved to the block's start in its own
    // channel.
    const int total = static_cast<int> (channels[0].size());
    std::vector<float*> pointers (channels.size());

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        for (size_t ch = 0; ch < channels.size(); ++ch)
            pointers[ch] = channels[ch].data() + start;
        process (pointers.data(), static_cast<int> (channels.size()), n);
    }
}
} // namespace testhelpers
