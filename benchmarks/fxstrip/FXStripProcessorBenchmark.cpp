// Cost of the whole effect-strip processor per second of 48 kHz stereo audio:
//
//   build/benchmarks/VireoFXStripBenchmarks
//
// Neutral: every control at its default (nothing audible but the output level); AllOn: every effect
// at a clearly audible setting; Dry: every effect on but the mix at dry (as when bypassed); Idle:
// every effect on, silent input after the tails have died below -120 dBFS. The input is noise at -6 dBFS (silence in the idle case), 512-sample blocks. Counters:
//   realtime_x      seconds of audio processed per second of CPU time
//   cpu_per_audio_s CPU seconds spent per second of audio
//   tail_s          (idle case) seconds of audio it took the tails to fall below -120 dBFS
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerIteration = (int) sampleRate; // one second of audio

enum class Setting
{
    neutral,
    allOn,
    dry,
    idle
};

void setPlain (VireoFXStripAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void switchEverythingOn (VireoFXStripAudioProcessor& p)
{
    setPlain (p, Global::cutoffParamID, 3000.0f);
    setPlain (p, Global::resonanceParamID, 0.5f);
    setPlain (p, Global::darkParamID, 2.0f);
    setPlain (p, Global::brightParamID, 2.0f);
    setPlain (p, Global::driveAmtParamID, 10.0f);
    setPlain (p, Global::delayAmtParamID, 0.3f);
    setPlain (p, Global::delayLengthParamID, 0.3f);
    setPlain (p, Global::reverbAmtParamID, 0.5f);
    setPlain (p, Global::reverbLengthParamID, 0.7f);
    setPlain (p, Global::chorusParamID, 1.0f);
    setPlain (p, Global::speakerParamID, 1.0f);
    setPlain (p, Global::mixParamID, 1.0f);
}

void runStrip (benchmark::State& state, Setting setting)
{
    // The parameter tree starts timers: keep the framework's message machinery alive for the run.
    const juce::ScopedJuceInitialiser_GUI framework;

    auto processor = std::make_unique<VireoFXStripAudioProcessor>();
    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    if (setting != Setting::neutral)
        switchEverythingOn (*processor);
    if (setting == Setting::dry)
        setPlain (*processor, Global::mixParamID, 0.0f);

    // One second of stereo noise at -6 dBFS, made once (silence when idle).
    std::vector<std::vector<float>> source (2, std::vector<float> ((size_t) samplesPerIteration, 0.0f));
    std::mt19937 engine (1234);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (auto& channel : source)
        for (auto& sample : channel)
            sample = dist (engine);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Idle: half a second of noise, then silence until the output has stayed below -120 dBFS for two
    // seconds (at most two minutes of audio).
    double tailSeconds = 0.0;
    if (setting == Setting::idle)
    {
        constexpr float quiet = 1.0e-6f; // -120 dBFS
        const int noiseBlocks = (int) (0.5 * sampleRate) / blockSize;
        const int quietBlocksNeeded = (int) (2.0 * sampleRate) / blockSize;
        const int maxBlocks = (int) (120.0 * sampleRate) / blockSize;
        int quietBlocks = 0;
        int b = 0;

        for (; b < maxBlocks && quietBlocks < quietBlocksNeeded; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                if (b < noiseBlocks)
                    buffer.copyFrom (ch, 0, source[(size_t) ch].data() + b * blockSize, blockSize);
                else
                    buffer.clear (ch, 0, blockSize);
            }
            processor->processBlock (buffer, midi);
            const bool silent = b > noiseBlocks && buffer.getMagnitude (0, blockSize) < quiet;
            quietBlocks = silent ? quietBlocks + 1 : 0;
        }

        tailSeconds = (double) (b - quietBlocks - noiseBlocks) * blockSize / sampleRate;
        for (auto& channel : source)
            std::fill (channel.begin(), channel.end(), 0.0f);
    }

    for (auto _ : state)
    {
        for (int start = 0; start < samplesPerIteration; start += blockSize)
        {
            const int n = juce::jmin (blockSize, samplesPerIteration - start);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source[(size_t) ch].data() + start, n);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * samplesPerIteration / sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (setting == Setting::idle)
        state.counters["tail_s"] = tailSeconds;
}
} // namespace

BENCHMARK_CAPTURE (runStrip, FXStrip_Neutral_48k_512, Setting::neutral)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runStrip, FXStrip_AllOn_48k_512, Setting::allOn)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runStrip, FXStrip_DryMix_AllOn_48k_512, Setting::dry)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runStrip, FXStrip_Idle_AllOn_48k_512, Setting::idle)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
