#pragma once

#include "render/NotePhrase.h"
#include "render/TempoMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

// What the synthesizer plays in a render: the channel messages of a Standard MIDI File (type 0 or 1,
// all tracks merged) or of a note list, timed in seconds, with the song's tempo map.
class MidiScore
{
public:
    // Reads a MIDI file. Fails with a one-line message when the file is not a Standard MIDI File, is
    // damaged, is of type 2 (independent patterns, no common time line) or holds no notes.
    static juce::Result loadFile (const juce::File& file, MidiScore& score);

    // A note list: each chord held for stepSeconds, at a constant tempo (BPM) for the play head.
    static MidiScore fromPhrase (const NotePhrase& phrase, double stepSeconds, int velocity, double bpm);

    juce::MidiMessageSequence events; // channel messages only, sorted, timestamps in seconds
    TempoMap tempoMap;
    double endSeconds = 0.0; // time of the last message (usually the last note-off)
};
