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

#include "EffectBenchmarkRunner.h"

namespace
{
using namespace effectbench;

void DriveStageCircuit (benchmark::State& state)
{
    DriveStage drive;
    drive.prepare (sampleRate, blockSize);
    drive.setParameters (20.0f, 1.0f);
    runEffect (state, [&] (float* const* c, int nc, int n) { drive.process (c, nc, n); });
}
BENCHMARK (DriveStageCircuit)->Unit (benchmark::kMillisecond);

// The synthesizer's form: one channel.
void DriveStageCircuitMono (benchmark::State& state)
{
    DriveStage drive;
    drive.prepare (sampleRate, blockSize);
    drive.setParameters (20.0f, 1.0f);
    runEffect (state, [&] (float* const* c, int, int n) { drive.process (c, 1, n); });
}
BENCHMARK (DriveStageCircuitMono)->Unit (benchmark::kMillisecond);

void ToneShelvesBoosted (benchmark::State& state)
{
    ToneShelves shelves;
    shelves.setParameters (4.0f, 0.3f);
    shelves.prepare (sampleRate, blockSize);
    runEffect (state, [&] (float* const* c, int nc, int n) { shelves.process (c, nc, n); });
}
BENCHMARK (ToneShelvesBoosted)->Unit (benchmark::kMillisecond);

void HiLowCutBandLimiter (benchmark::State& state)
{
    HiLowCut limiter;
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    runEffect (state, [&] (float* const* c, int nc, int n) { limiter.process (c, nc, n); });
}
BENCHMARK (HiLowCutBandLimiter)->Unit (benchmark::kMillisecond);

void ResonantLowpassResonant (benchmark::State& state)
{
    ResonantLowpass filter;
    filter.prepare (sampleRate, blockSize);
    filter.setParameters (2000.0f, 0.8f);
    runEffect (state, [&] (float* const* c, int nc, int n) { filter.process (c, nc, n); });
}
BENCHMARK (ResonantLowpassResonant)->Unit (benchmark::kMillisecond);

void SpeakerEmulationOn (benchmark::State& state)
{
    SpeakerEmulation speaker (SpeakerEmulation::Variant::fxStrip);
    speaker.setSwitch (1.0f);
    speaker.prepare (sampleRate, blockSize, numChannels);
    runEffect (state, [&] (float* const* c, int nc, int n) { speaker.process (c, nc, n); });
}
BENCHMARK (SpeakerEmulationOn)->Unit (benchmark::kMillisecond);

// The synthesizer's form: its own variant on one channel.
void SpeakerEmulationOnMono (benchmark::State& state)
{
    SpeakerEmulation speaker (SpeakerEmulation::Variant::synth);
    speaker.setSwitch (1.0f);
    speaker.prepare (sampleRate, blockSize, 1);
    runEffect (state, [&] (float* const* c, int, int n) { speaker.process (c, 1, n); });
}
BENCHMARK (SpeakerEmulationOnMono)->Unit (benchmark::kMillisecond);
} // namespace
