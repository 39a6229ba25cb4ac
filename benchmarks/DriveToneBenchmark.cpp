// Cost of the front-of-chain units (drive, shelves, band limiter, resonant low-pass, speaker) per
// second of 48 kHz stereo audio, with the same counters as the other effect benchmarks:
//   realtime_x      seconds of audio processed per second of CPU time
//   cpu_per_audio_s CPU seconds spent per second of audio
// main() lives in EffectsBenchmark.cpp.
#include "common/dsp/DriveStage.h"
#include "common/dsp/HiLowCut.h"
#include "common/dsp/ResonantLowpass.h"
#include "common/dsp/SpeakerEmulation.h"
#include "common/dsp/ToneShelves.h"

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

// One second of stereo noise at -6 dBFS, made once.
const std::vector<std::vector<float>>& toneSource()
{
    static const auto audio = []
    {
        std::mt19937 engine (4321);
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

// Runs `process` over one second of audio per iteration (a fresh copy of the noise in every block).
template <typename Process>
void runToneUnit (benchmark::State& state, Process&& process)
{
    const auto& source = toneSource();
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

void DriveStageCircuit (benchmark::State& state)
{
    DriveStage drive;
    drive.prepare (sampleRate, blockSize);
    drive.setParameters (20.0f, 1.0f);
    runToneUnit (state, [&] (float* const* c, int nc, int n) { drive.process (c, nc, n); });
}
BENCHMARK (DriveStageCircuit)->Unit (benchmark::kMillisecond);

void ToneShelvesBoosted (benchmark::State& state)
{
    ToneShelves shelves;
    shelves.setParameters (4.0f, 0.3f);
    shelves.prepare (sampleRate, blockSize);
    runToneUnit (state, [&] (float* const* c, int nc, int n) { shelves.process (c, nc, n); });
}
BENCHMARK (ToneShelvesBoosted)->Unit (benchmark::kMillisecond);

void HiLowCutBandLimiter (benchmark::State& state)
{
    HiLowCut limiter;
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    runToneUnit (state, [&] (float* const* c, int nc, int n) { limiter.process (c, nc, n); });
}
BENCHMARK (HiLowCutBandLimiter)->Unit (benchmark::kMillisecond);

void ResonantLowpassResonant (benchmark::State& state)
{
    ResonantLowpass filter;
    filter.prepare (sampleRate, blockSize);
    filter.setParameters (2000.0f, 0.8f);
    runToneUnit (state, [&] (float* const* c, int nc, int n) { filter.process (c, nc, n); });
}
BENCHMARK (ResonantLowpassResonant)->Unit (benchmark::kMillisecond);

void SpeakerEmulationOn (benchmark::State& state)
{
    SpeakerEmulation speaker (SpeakerEmulation::Variant::fxStrip);
    speaker.setSwitch (1.0f);
    speaker.prepare (sampleRate, blockSize, numChannels);
    runToneUnit (state, [&] (float* const* c, int nc, int n) { speaker.process (c, nc, n); });
}
BENCHMARK (SpeakerEmulationOn)->Unit (benchmark::kMillisecond);
} // namespace
