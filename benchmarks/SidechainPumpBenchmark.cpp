// Cost of the sidechain pump keyed by its internal beat shape (120 bpm, depth 0.5, "Post") per second
// of 48 kHz stereo audio, with the same counters as the other effect benchmarks. The beat LFO's
// readings are part of the cost, as in the engine. main() lives in EffectsBenchmark.cpp.
#include "common/dsp/LFO.h"
#include "synth/engine/SidechainPump.h"

#include "EffectBenchmarkRunner.h"

#include <algorithm>

namespace
{
using namespace effectbench;

void SidechainPumpInternalShape (benchmark::State& state)
{
    constexpr float beatHz = 2.0f; // 120 bpm
    constexpr float depth = 0.5f;
    LFO beat ((float) sampleRate, beatHz, LFO::customWave);
    const auto shape = SidechainPump::makePumpShape();
    std::copy (shape.begin(), shape.end(), beat.getTable());

    SidechainPump pump;
    pump.prepare (sampleRate, blockSize);
    pump.settle (depth, false);
    runEffect (state,
               [&] (float* const* c, int nc, int n)
               {
                   float* key = pump.getShapeBuffer();
                   for (int i = 0; i < n; ++i)
                       key[i] = 0.1f * beat.nextSample();
                   pump.runDetector (nullptr, n, depth);
                   pump.processPost (c[0], nc > 1 ? c[1] : c[0], n, depth, false);
               });
}
BENCHMARK (SidechainPumpInternalShape)->Unit (benchmark::kMillisecond);
} // namespace
