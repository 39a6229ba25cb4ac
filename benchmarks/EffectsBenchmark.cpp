// Cost of the effect units per second of 48 kHz stereo audio.
//
//   build/benchmarks/VireoBenchmarks [--benchmark_filter=Reverb]
//
// Each benchmark processes one second of stereo noise per iteration in 512-sample blocks (a fresh
// copy of the noise enters every block, so feedback units never run away). Counters:
//   realtime_x      seconds of audio processed per second of CPU time (how many instances would fit
//                   on one core in real time)
//   cpu_per_audio_s CPU seconds spent per second of audio
//
// To add a unit: write a function that builds and prepares it with `prepareSettings`, then calls
// runEffect (state, [&] (float* const* channels, int numChannels, int numSamples) { ... }), and
// register it with VIREO_EFFECT_BENCHMARK (name).
#include "common/dsp/DryWet.h"
#include "common/dsp/Reverb.h"
#include "common/dsp/StChorusV3Global.h"
#include "common/dsp/TimeContinuousDelay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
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
const std::vector<std::vector<float>>& sourceAudio()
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

#define VIREO_EFFECT_BENCHMARK(name) BENCHMARK (name)->Unit (benchmark::kMillisecond)

//==============================================================================
void ChorusPlainWidening (benchmark::State& state)
{
    StChorusV3Global chorus ((float) prepareSettings.sampleRate, StChorusV3Global::Widening::plain);
    chorus.setLevel (1.0f);
    runEffect (state, [&] (float* const* c, int nc, int n) { chorus.process (c, nc, n); });
}
VIREO_EFFECT_BENCHMARK (ChorusPlainWidening);

void ChorusChaosWidening (benchmark::State& state)
{
    StChorusV3Global chorus ((float) prepareSettings.sampleRate, StChorusV3Global::Widening::chaos);
    chorus.setLevel (1.0f);
    chorus.setChaos (0.5f);
    runEffect (state, [&] (float* const* c, int nc, int n) { chorus.process (c, nc, n); });
}
VIREO_EFFECT_BENCHMARK (ChorusChaosWidening);

void Delay (benchmark::State& state)
{
    TimeContinuousDelay delay;
    delay.prepareToPlay (prepareSettings.sampleRate, prepareSettings.blockSize);
    delay.setAmount (0.4f);
    delay.setTime (0.3f);
    runEffect (state, [&] (float* const* c, int nc, int n) { delay.process (c, nc, n); });
}
VIREO_EFFECT_BENCHMARK (Delay);

void Reverb (benchmark::State& state)
{
    reverb::ReverbEffect reverb;
    reverb.setChaos (0.3f);
    reverb.prepare (prepareSettings.sampleRate, prepareSettings.blockSize);
    runEffect (state,
               [&] (float* const* c, int nc, int n)
               {
                   reverb.setCoefficients (0.8f, 0.5f);
                   reverb.process (c, nc, n);
               });
}
VIREO_EFFECT_BENCHMARK (Reverb);

void DryWetWithLatency (benchmark::State& state)
{
    juce::dsp::DryWet<float> mixer;
    mixer.prepare ({ prepareSettings.sampleRate, (juce::uint32) prepareSettings.blockSize,
                     (juce::uint32) prepareSettings.numChannels });
    mixer.setWetMixProportion (0.5f);
    mixer.setWetLatency (64.5f);
    runEffect (state,
               [&] (float* const* c, int nc, int n)
               {
                   mixer.pushDrySamples (juce::dsp::AudioBlock<const float> (c, (size_t) nc, (size_t) n));
                   mixer.mixWetSamples (juce::dsp::AudioBlock<float> (c, (size_t) nc, (size_t) n));
               });
}
VIREO_EFFECT_BENCHMARK (DryWetWithLatency);
} // namespace

BENCHMARK_MAIN();
