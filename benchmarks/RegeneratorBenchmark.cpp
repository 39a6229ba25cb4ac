// The patch regenerator: how long one click takes (the draws, the level measurement of the new
// sound on a private instance, the writes), and a survey of 500 regenerated sounds, each playing
// a C major chord at velocity 0.8 (silent, over full scale, loudness spread):
//
//   build/benchmarks/VireoBenchmarks --benchmark_filter=Regenerat
#include "helpers/RegeneratedSoundSurvey.h"
#include "synth/PatchRegenerator.h"
#include "synth/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void RegenerateClick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    TestSynthAudioProcessor processor;
    PatchRegenerator regenerator (processor.apvts, processor.chorus, 20261213);
    for (auto _ : state)
        benchmark::DoNotOptimize (regenerator.regenerate());
}
BENCHMARK (RegenerateClick)->Unit (benchmark::kMillisecond)->Iterations (40);

void RegeneratedSounds (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    for (auto _ : state)
    {
        const auto summary =
            testhelpers::summarise (testhelpers::surveyRegeneratedSounds (20261213, (int) state.range (0)));
        std::cout << testhelpers::describe (summary) << std::endl;
        state.counters["silent"] = summary.silent;
        state.counters["clipped"] = summary.clipped;
        state.counters["non_finite"] = summary.nonFinite;
        state.counters["trimmed"] = summary.trimmed;
        state.counters["peak_max_dBFS"] = juce::Decibels::gainToDecibels (summary.peakMax);
        state.counters["level_5pc_dBFS"] = summary.level5;
        state.counters["level_median_dBFS"] = summary.levelMedian;
        state.counters["level_95pc_dBFS"] = summary.level95;
    }
}
BENCHMARK (RegeneratedSounds)->Arg (500)->Unit (benchmark::kSecond)->Iterations (1);
} // namespace
