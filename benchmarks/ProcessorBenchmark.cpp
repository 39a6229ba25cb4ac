// Cost of the whole synthesizer processor (arpeggiator, engine, voices, effect chain, output fade
// and, when a scope is open, its display feed) per second of audio, for the playing situations that
// matter:
//
//   build/benchmarks/VireoBenchmarks --benchmark_filter=Processor
//
// Eight notes are re-triggered every 250 ms (one note in the one-voice case). The idle case plays a
// chord once, waits (untimed) until every tail has died below -120 dBFS and then times blocks with
// no notes at all. The ScopeOpen case holds a reader on the display feed, as an open window does; the
// others run with no window. Counters:
//   realtime_x      seconds of audio rendered per second of CPU time
//   cpu_per_audio_s CPU seconds spent per second of audio
//   tail_s          (idle case) seconds of audio it took the tails to fall below -120 dBFS
#include "synth/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
struct Scenario
{
    double sampleRate;
    int blockSize;
    int numVoices; // 8 (poly chord) or 1 (mono, one note)
    bool allEffects;
    bool idle = false;      // no notes while timed, after the tails have died away
    bool scopeOpen = false; // a reader keeps the scope's display feed running
};

void setPlain (TestSynthAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void configure (TestSynthAudioProcessor& p, const Scenario& s)
{
    setPlain (p, "MONOPOLYSLIDER", s.numVoices > 1 ? 1.0f : 0.0f);
    setPlain (p, "ATTACK", 0.02f);
    setPlain (p, "RELEASE", 0.3f);
    setPlain (p, "FILTERFREQ", 3000.0f);
    setPlain (p, "FILTERRES", 0.4f);
    setPlain (p, "FILTEREG", 0.5f);
    setPlain (p, "LFOMOD", 0.3f);

    if (s.allEffects)
    {
        setPlain (p, "CONVAMNT", 1.0f);
        setPlain (p, "FXAMNT", 0.3f);
        setPlain (p, "DELAYTIMEC", 0.3f);
        setPlain (p, "REVAMNT", 0.5f);
        setPlain (p, "REVTIME", 0.8f);
        setPlain (p, "CHORUS", 1.0f);
        setPlain (p, "DRIVE", 15.0f);
        setPlain (p, "DRIVEONOFF", 1.0f);
        setPlain (p, "DRIFTAMNT", 0.5f);
        setPlain (p, "VCFZ", 0.5f);
        setPlain (p, "TIMINGZ", 0.0f);
        p.chorus.set (1.0f);
    }
    else
    {
        setPlain (p, "CONVAMNT", 0.0f);
        setPlain (p, "FXAMNT", 0.0f);
        setPlain (p, "REVAMNT", 0.0f);
        setPlain (p, "DRIVE", 1.0f);
        setPlain (p, "DRIFTAMNT", 1.0f);
        setPlain (p, "VCFZ", 0.0f);
        p.chorus.set (0.0f);
    }
}

void runProcessor (benchmark::State& state, Scenario s)
{
    // The parameter tree starts timers: keep the framework's message machinery alive for the run.
    const juce::ScopedJuceInitialiser_GUI framework;

    auto processor = std::make_unique<TestSynthAudioProcessor>();
    processor->setPlayConfigDetails (2, 2, s.sampleRate, s.blockSize);
    processor->prepareToPlay (s.sampleRate, s.blockSize);
    configure (*processor, s);
    DataVisualization::Reader scopeReader;
    if (s.scopeOpen)
        scopeReader = processor->visualization.attachReader();

    const int samplesPerIteration = (int) s.sampleRate; // one second of audio
    const int retrigger = (int) (0.25 * s.sampleRate);
    const int numBlocks = (samplesPerIteration + s.blockSize - 1) / s.blockSize;
    static constexpr int chord[] = { 48, 55, 60, 64, 67, 71, 74, 79 };

    // The block-by-block MIDI of one second, made once.
    std::vector<juce::MidiBuffer> midiPerBlock ((size_t) numBlocks);

    for (int at = 0; at < samplesPerIteration && !s.idle; at += retrigger)
    {
        auto& midi = midiPerBlock[(size_t) (at / s.blockSize)];
        const int offset = at % s.blockSize;

        for (int v = 0; v < s.numVoices; ++v)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, chord[v]), offset);
            midi.addEvent (juce::MidiMessage::noteOn (1, chord[v], (juce::uint8) 100), offset);
        }
    }

    juce::AudioBuffer<float> buffer (2, s.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Idle: one chord of half a second, then silence until the output has stayed below -120 dBFS
    // for two seconds (at most two minutes of audio).
    double tailSeconds = 0.0;
    if (s.idle)
    {
        constexpr float quiet = 1.0e-6f; // -120 dBFS
        const int chordBlocks = (int) (0.5 * s.sampleRate) / s.blockSize;
        const int quietBlocksNeeded = (int) (2.0 * s.sampleRate) / s.blockSize;
        const int maxBlocks = (int) (120.0 * s.sampleRate) / s.blockSize;
        int quietBlocks = 0;
        int b = 0;

        for (; b < maxBlocks && quietBlocks < quietBlocksNeeded; ++b)
        {
            buffer.clear();
            midi.clear();
            for (int v = 0; v < s.numVoices; ++v)
            {
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, chord[v], (juce::uint8) 100), 0);
                else if (b == chordBlocks)
                    midi.addEvent (juce::MidiMessage::noteOff (1, chord[v]), 0);
            }
            processor->processBlock (buffer, midi);
            const bool silent = b > chordBlocks && buffer.getMagnitude (0, s.blockSize) < quiet;
            quietBlocks = silent ? quietBlocks + 1 : 0;
        }

        tailSeconds = (double) (b - quietBlocks - chordBlocks) * s.blockSize / s.sampleRate;
    }

    for (auto _ : state)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            const int n = juce::jmin (s.blockSize, samplesPerIteration - b * s.blockSize);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            midi.clear();
            midi.addEvents (midiPerBlock[(size_t) b], 0, n, 0);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * samplesPerIteration / s.sampleRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (s.idle)
        state.counters["tail_s"] = tailSeconds;
}
} // namespace

BENCHMARK_CAPTURE (runProcessor, Processor_8Voices_EffectsOff_48k_512, Scenario{ 48000.0, 512, 8, false })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_8Voices_AllEffects_48k_512, Scenario{ 48000.0, 512, 8, true })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_8Voices_AllEffects_48k_512_ScopeOpen,
                   Scenario{ 48000.0, 512, 8, true, false, true })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_8Voices_AllEffects_48k_32, Scenario{ 48000.0, 32, 8, true })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_1Voice_EffectsOff_48k_512, Scenario{ 48000.0, 512, 1, false })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_Idle_AllEffects_48k_512, Scenario{ 48000.0, 512, 8, true, true })
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runProcessor, Processor_8Voices_AllEffects_96k_512, Scenario{ 96000.0, 512, 8, true })
    ->Unit (benchmark::kMillisecond);
