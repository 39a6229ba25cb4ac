#pragma once

// Shared runner of the effect-unit benchmarks: one second of 48 kHz stereo noise per iteration in
// 512-sample blocks (a fresh copy of the noise enters every block, so feedback units never run away).
// Counters:
//   realtime_x      seconds of audio processed per second of CPU time (how many instances would fit
//                   on one core in real time)
//   cpu_per_audio_s CPU seconds spent per second of audio

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace effectbench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int samplesPerIteration = (int) sampleRate; // one second of audio

struct Settings
{
    double sampleRate;
    int blockSize;
    int numChannels;
};
constexpr Settings prepareSettings{ sampleRate, blockSize, numChannels };

// One second of stereo noise at -6 dBFS, made once.
inline const std::vector<std::vector<float>>& sourceAudio()
{
    static const auto audio = []
    {
        std::mt19937 engine (1234);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<std::vector<float>> channels ((size_t) numChannels,
                                                  std::vector<float> ((size_t) samplesPerIteration));
        for (auto& channel : channels)
            for (auto& sample : channel)
                sample = dist (engine);
        return channels;
    }();
    return audio;
}

// Runs `process` over one second of audio per iteration and reports the real-time factor.
template <typename Process>
void runEffect (benchmark::State& state, Process&& process)
{
    const auto& source = sourceAudio();
    std::vector<std::vector<float>> work ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
    std::array<float*, numChannels> pointers{};
    for (int ch = 0; ch < numChannels; ++ch)
        pointers[(size_t) ch] = work[(size_t) ch].data();

    for (auto _ : state)
    {
        for (int start = 0; start < samplesPerIteration; start += blockSize)
        {
            const int n = std::min (blockSize, samplesPerIteration - start);
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (source[(size_t) ch].data() + start, n, work[(size_t) ch].data());
            process (pointers.data(), numChannels, n);
            benchmark::DoNotOptimize (work[0][0]);
        }
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * samplesPerIteration / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace effectbench
