#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A chord or a short phrase written as note names: "C4 E4 G4" is one chord, "C4 E4 | F4 A4" two
// chords played one after the other. Names are a letter A-G, any number of sharps (#) or flats (b)
// and an octave from -1 to 9, with C4 = MIDI note 60 (middle C); a plain MIDI note number 0-127 is
// accepted too.
class NotePhrase
{
public:
    // Parses a note list; on failure the result names the first word that is not a note.
    static juce::Result parse (const juce::String& text, NotePhrase& phrase);

    // The MIDI note number of one name ("C#4" -> 61), or -1 when it is no note in 0..127.
    static int noteNumberFor (const juce::String& name);

    // Note-ons for every chord at its start and note-offs after stepSeconds, on MIDI channel 1, with
    // timestamps in seconds. Chord k starts at k * stepSeconds.
    juce::MidiMessageSequence toSequence (double stepSeconds, int velocity) const;

    // The chords in playing order, each a list of MIDI note numbers.
    std::vector<std::vector<int>> steps;
};
