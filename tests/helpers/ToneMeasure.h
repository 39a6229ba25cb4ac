#pragma once

#include <functional>
#include <vector>

// Test signals and single-tone measurements for effect units that work in place on channel
// pointers (process (float* const* channels, int numChannels, int numSamples)).
namespace testhelpers
{
// amplitude * sin(2 pi hz t), numSamples long.
std::vector<float> makeSine (double hz, double sampleRate, int numSamples, float amplitude);
// Uniform white noise in [-amplitude, amplitude) from a fixed seed (reproducible).
std::vector<float> makeNoise (int numSamples, float amplitude, long long seed = 1);

// Amplitude of the sinusoid at hz in the samples (Hann-windowed projection onto sine and cosine):
// accurate to a fraction of a dB for blocks of a few dozen periods or more.
double toneAmplitude (const float* samples, int numSamples, double hz, double sampleRate);
double toneAmplitude (const std::vector<float>& samples, double hz, double sampleRate);

// Frequency of a clean periodic signal from its rising zero crossings (interpolated), or 0 when
// fewer than two crossings are found.
double zeroCrossingFrequency (const std::vector<float>& samples, double sampleRate);

// Largest absolute sample value, and whether every sample is finite.
float peakLevel (const std::vector<float>& samples);
bool allFinite (const std::vector<float>& samples);

// Runs a unit over a set of channels in blocks of blockSize samples. The channels are processed in
// place; each vector is one channel (all the same length).
using ChannelProcess = std::function<void (float* const* channels, int numChannels, int numSamples)>;
void processInBlocks (std::vector<std::vector<float>>& channels, int blockSize,
                      const ChannelProcess& process);
} // namespace testhelpers
