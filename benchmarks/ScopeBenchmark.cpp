// What an open, idle oscilloscope costs:
//
//   build/benchmarks/VireoBenchmarks --benchmark_filter=Scope
//
//   Scope_SoftwarePaint/<width>     one paint of the software trace with vignette and readout, at the
//                                   default window size (227 px wide) and the largest (378 px);
//                                   core_percent_at_13fps is the share of one core it takes at
//                                   the scope's 76 ms repaint rate.
//   Scope_OpenGLIdle                the scope shown in a window through OpenGL (needs a display; on
//                                   Xvfb that is Mesa's software renderer, so the fragment shader
//                                   runs on the CPU): core_percent is the process's CPU time per
//                                   wall time while the message loop runs for 2 s.
#include "synth/editor/WaveScope.h"

#include "helpers/XlibForTests.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/resource.h>

namespace
{
constexpr double framesPerSecond = 1000.0 / WaveScope::repaintIntervalMs;

// Before anything touches Xlib: the OpenGL benchmark opens a window, possibly on a bare X server.
const bool xlibPrepared = []
{
    testhelpers::prepareXlibForTests();
    return true;
}();

void fillRing (RingBuffer<float>& ring)
{
    juce::AudioBuffer<float> block (1, 512);
    for (int i = 0; i < 512; ++i)
        block.setSample (0, i, 0.3f * std::sin (static_cast<float> (i) * 0.07f));
    ring.writeSamples (block, 512);
}

void Scope_SoftwarePaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    RingBuffer<float> ring (1, 8192);
    fillRing (ring);

    WaveScope::setOpenGLAllowed (false);
    WaveScope scope (&ring, nullptr);
    WaveScope::setOpenGLAllowed (true);

    const int width = static_cast<int> (state.range (0));
    const int height = juce::roundToInt (static_cast<float> (width) * 245.0f / 378.0f);
    scope.setBounds (0, 0, width, height);
    scope.readout.show ("CUTOFF 1200 HZ");

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        scope.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // Share of one core at the scope's repaint rate, in percent.
    state.counters["core_percent_at_13fps"] =
        100.0 * framesPerSecond * elapsed.count() /
        static_cast<double> (std::max<benchmark::IterationCount> (state.iterations(), 1));
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1.0e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void Scope_OpenGLIdle (benchmark::State& state)
{
    juce::ignoreUnused (xlibPrepared);
    const juce::ScopedJuceInitialiser_GUI framework;
    if (!WaveScope::isOpenGLAllowed())
    {
        state.SkipWithError ("no display with OpenGL");
        return;
    }

    RingBuffer<float> ring (1, 8192);
    fillRing (ring);
    WaveScope scope (&ring, nullptr);
    scope.setBounds (40, 40, 378, 245);
    scope.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    scope.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // context, shader, first frames

    double cpu = 0.0, wall = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        const double cpuStart = processCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const int framesStart = scope.getFramesRendered();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
        cpu += processCpuSeconds() - cpuStart;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
        frames += scope.getFramesRendered() - framesStart;
    }

    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["frames_per_s"] = static_cast<double> (frames) / wall;
    state.counters["shader_active"] = scope.isShaderActive() ? 1.0 : 0.0;
}
} // namespace

BENCHMARK (Scope_SoftwarePaint)->Arg (227)->Arg (378)->Unit (benchmark::kMicrosecond);
BENCHMARK (Scope_OpenGLIdle)->Iterations (1)->Unit (benchmark::kMillisecond);
