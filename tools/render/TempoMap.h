#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Where the beats fall over time: tempo and time-signature changes of a song, so that the play head
// of an offline render can tell the instrument the tempo, the beat position and the bar start of
// any sample. Before the first tempo event a song runs at 120 BPM in 4/4 (the MIDI file default).
class TempoMap
{
public:
    // 120 BPM, 4/4 throughout.
    TempoMap();

    // One tempo (beats per minute, > 0) in 4/4 throughout.
    static TempoMap constant (double bpm);

    // The tempo and time-signature events of a MIDI file whose timestamps are still in ticks (read
    // it before convertTimestampTicksToSeconds). Files timed in SMPTE frames have no beats: they
    // get the defaults.
    static TempoMap fromMidiFile (const juce::MidiFile& fileInTicks);

    double bpmAt (double seconds) const noexcept; // beats per minute
    double ppqAt (double seconds) const noexcept; // quarter notes since the start
    juce::AudioPlayHead::TimeSignature timeSignatureAt (double seconds) const noexcept;
    double lastBarStartPpqAt (double seconds) const noexcept; // quarter notes, <= ppqAt (seconds)

private:
    struct TempoSegment
    {
        double startSeconds, startPpq, bpm;
    };
    struct MeterSegment
    {
        double startPpq;
        int numerator, denominator;
    };

    const TempoSegment& tempoSegmentAt (double seconds) const noexcept;

    std::vector<TempoSegment> tempos;
    std::vector<MeterSegment> meters;
};
