// Cost of the synthesizer played as musicians play it: five factory presets of different kinds, each
// with its own score, ten seconds of audio per iteration at 48 kHz, in blocks of 512 and of 32:
//
//   build/benchmarks/VireoBenchmarks --benchmark_filter=Playing
//
// Unlike the Processor cases (one fixed patch), these keep modulation moving the way real patches
// do: filter envelopes re-triggered by every note, LFOs on the cutoff, drift, glide between legato
// notes, the arpeggiator stepping through a held chord.
//
//   Pad       Warm Analog Pad    an 8-note chord struck again every 250 ms
//   Bass      Acid Line          a sixteenth-note line with legato slides (mono, glide)
//   Lead      Solo Saw           a legato melody of eighth notes (mono, glide, LFO on pitch)
//   Arp       Sparkle Up Arp     an 8-note chord held for two seconds, then struck again
//   Drone     Deep Space Drone   an 8-note chord struck again every 250 ms
//
// The presets are read from the source tree's factory folder; every random generator is seeded, so
// each run renders the same audio. Counters as in the Processor cases (realtime_x, cpu_per_audio_s).
#include "synth/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
constexpr double playingRate = 48000.0;
constexpr double playingSeconds = 10.0;

enum class Score
{
    chordEvery250ms,
    chordHeldTwoSeconds,
    bassLine,
    leadLine
};

struct Piece
{
    const char* preset; // under factory/presets
    Score score;
    int blockSize;
};

// A transport that is not playing (the processor then keeps its own 120 bpm).
class StoppedTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (false);
        return info;
    }
};

juce::File factoryPresets()
{
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getChildFile ("factory/presets");
}

void addNote (juce::MidiBuffer& events, int note, double onSeconds, double offSeconds, int velocity)
{
    const int total = (int) (playingSeconds * playingRate);
    events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity),
                     juce::jmin (total - 1, (int) (onSeconds * playingRate)));
    events.addEvent (juce::MidiMessage::noteOff (1, note),
                     juce::jmin (total - 1, (int) (offSeconds * playingRate)));
}

juce::MidiBuffer makeScore (Score score)
{
    juce::MidiBuffer events;
    static constexpr int chord[] = { 48, 55, 60, 64, 67, 71, 74, 79 };

    switch (score)
    {
        case Score::chordEvery250ms:
        case Score::chordHeldTwoSeconds:
        {
            const double every = score == Score::chordEvery250ms ? 0.25 : 2.0;
            for (double t = 0.0; t < playingSeconds; t += every)
                for (int note : chord)
                    addNote (events, note, t, t + every - 0.01, 100);
            break;
        }
        case Score::bassLine:
        {
            // Sixteenths at 120 bpm; every fourth note overlaps the next one (a slide).
            static constexpr int line[] = { 36, 36, 48, 36, 39, 36, 43, 46, 36, 48, 36, 41, 43, 36, 34, 46 };
            const double step = 0.125;
            int i = 0;
            for (double t = 0.0; t < playingSeconds; t += step, ++i)
            {
                const bool slide = i % 4 == 3;
                addNote (events, line[i % 16], t, t + (slide ? step * 1.5 : step * 0.6), 80 + (i % 3) * 15);
            }
            break;
        }
        case Score::leadLine:
        {
            // Legato eighths at 120 bpm: each note is let go just after the next one starts.
            static constexpr int line[] = { 67, 69, 71, 74, 72, 71, 69, 67, 64, 67, 69, 72, 71, 67, 62, 64 };
            const double step = 0.25;
            int i = 0;
            for (double t = 0.0; t < playingSeconds; t += step, ++i)
                addNote (events, line[i % 16], t, t + step + 0.02, 100);
            break;
        }
    }

    return events;
}

void runPlaying (benchmark::State& state, Piece piece)
{
    // The parameter tree starts timers: keep the framework's message machinery alive for the run.
    const juce::ScopedJuceInitialiser_GUI framework;

    auto processor = std::make_unique<TestSynthAudioProcessor> (juce::File()); // no start-up preset
    StoppedTransport transport;
    processor->setPlayHead (&transport);
    processor->setPlayConfigDetails (2, 2, playingRate, piece.blockSize);
    processor->prepareToPlay (playingRate, piece.blockSize);
    const auto preset = factoryPresets().getChildFile (piece.preset);
    juce::String whyNot;
    if (!processor->loadState (preset, &whyNot))
    {
        state.SkipWithError (("cannot load " + preset.getFullPathName() + ": " + whyNot).toRawUTF8());
        return;
    }
    processor->fadeRequested = false;

    const int total = (int) (playingSeconds * playingRate);
    const int numBlocks = (total + piece.blockSize - 1) / piece.blockSize;
    const auto score = makeScore (piece.score);

    // The block-by-block MIDI of the whole piece, made once.
    std::vector<juce::MidiBuffer> midiPerBlock ((size_t) numBlocks);
    for (int b = 0; b < numBlocks; ++b)
        midiPerBlock[(size_t) b].addEvents (score, b * piece.blockSize, piece.blockSize,
                                            -b * piece.blockSize);

    const int channels =
        juce::jmax (2, processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, piece.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::int64 seed = 20261213;

    for (auto _ : state)
    {
        // Every iteration plays the same audio: the same seed, every voice let go and silent.
        state.PauseTiming();
        processor->setRandomSeed (seed);
        processor->releaseResources();
        processor->prepareToPlay (playingRate, piece.blockSize);
        processor->fadeRequested = false;
        state.ResumeTiming();

        for (int b = 0; b < numBlocks; ++b)
        {
            const int n = juce::jmin (piece.blockSize, total - b * piece.blockSize);
            buffer.setSize (channels, n, false, false, true);
            buffer.clear();
            midi.clear();
            midi.addEvents (midiPerBlock[(size_t) b], 0, n, 0);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * playingSeconds;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_per_audio_s"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const Piece pad512{ "03 PADS/Warm Analog Pad.tovu", Score::chordEvery250ms, 512 };
const Piece pad32{ "03 PADS/Warm Analog Pad.tovu", Score::chordEvery250ms, 32 };
const Piece bass512{ "02 BASS/Acid Line.tovu", Score::bassLine, 512 };
const Piece bass32{ "02 BASS/Acid Line.tovu", Score::bassLine, 32 };
const Piece lead512{ "04 LEADS/Solo Saw.tovu", Score::leadLine, 512 };
const Piece lead32{ "04 LEADS/Solo Saw.tovu", Score::leadLine, 32 };
const Piece arp512{ "05 PLUCKS + ARPS/Sparkle Up Arp.tovu", Score::chordHeldTwoSeconds, 512 };
const Piece arp32{ "05 PLUCKS + ARPS/Sparkle Up Arp.tovu", Score::chordHeldTwoSeconds, 32 };
const Piece drone512{ "07 SYNTH + DRONES/Deep Space Drone.tovu", Score::chordEvery250ms, 512 };
const Piece drone32{ "07 SYNTH + DRONES/Deep Space Drone.tovu", Score::chordEvery250ms, 32 };
} // namespace

BENCHMARK_CAPTURE (runPlaying, Playing_Pad_48k_512, pad512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Pad_48k_32, pad32)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Bass_48k_512, bass512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Bass_48k_32, bass32)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Lead_48k_512, lead512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Lead_48k_32, lead32)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Arp_48k_512, arp512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Arp_48k_32, arp32)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Drone_48k_512, drone512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runPlaying, Playing_Drone_48k_32, drone32)->Unit (benchmark::kMillisecond);
