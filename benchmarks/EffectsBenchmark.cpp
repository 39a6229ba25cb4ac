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

#include "EffectBenchmarkRunner.h"

namespace
{
using namespace effectbench;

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
