/*
 * Parses note lists such as "C4 E4 | F4 A4" into chords of MIDI note numbers and turns them into a
 * timed MIDI sequence. parse splits the text at '|' into chords and each chord into names,
 * converting each with noteNumberFor and failing at the first name that is no note. toSequence
 * lays chord k from k * stepSeconds to (k + 1) * stepSeconds on channel 1.
 */
#include "render/NotePhrase.h"

#include <algorithm>

namespace
{
constexpr int middleCOctave = 4; // C4 = 60
constexpr int notesPerOctave = 12;
constexpr int lowestOctave = -1; // C-1 = MIDI note 0
constexpr int highestOctave = 9; // G9 = MIDI note 127
} // namespace

int NotePhrase::noteNumberFor (const juce::String& name)
{
    const auto text = name.trim();
    if (text.isEmpty())
        return -1;

    // A plain number of at most three digits is a MIDI note; 128 to 999 return -1.
    if (text.containsOnly ("0123456789"))
    {
        if (text.length() > 3)
            return -1;
        const int number = text.getIntValue();
        return number <= 127 ? number : -1;
    }

    // Semitones of the natural notes above C.
    static const juce::String letters ("CDEFGAB");
    static constexpr int naturals[] = { 0, 2, 4, 5, 7, 9, 11 };

    // The first character picks the natural note in either case, so "c4" works like "C4"; the
    // accidentals below are case-sensitive, so only a lower-case 'b' means flat.
    const int letterIndex = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (text[0]));
    if (letterIndex < 0)
        return -1;

    int semitone = naturals[letterIndex];
    int pos = 1;
    // Each '#' adds and each 'b' removes a semitone; the octave text starts at the first other
    // character.
    for (; pos < text.length(); ++pos)
    {
        if (text[pos] == '#')
            ++semitone;
        else if (text[pos] == 'b')
            --semitone;
        else
            break;
    }

    const auto octaveText = text.substring (pos);
    // The octave is one or two digits with an optional minus sign; "C", "C4x" or "C+4" return -1.
    const auto digits = octaveText.startsWithChar ('-') ? octaveText.substring (1) : octaveText;
    if (digits.isEmpty() || digits.length() > 2 || !digits.containsOnly ("0123456789"))
        return -1;

    const int octave = octaveText.getIntValue();
    if (octave < lowestOctave || octave > highestOctave)
        return -1;

    // "F#3" gives semitone 5 + 1 = 6 and (3 - 4) * 12 + 60 + 6 = 54; accidentals can step past the
    // range, so "Cb-1" gives -1 and "G#9" gives 128, both rejected below.
    const int number = (octave - middleCOctave) * notesPerOctave + 60 + semitone;
    return (number >= 0 && number <= 127) ? number : -1;
}

juce::Result NotePhrase::parse (const juce::String& text, NotePhrase& phrase)
{
    phrase.steps.clear();

    juce::StringArray chords;
    chords.addTokens (text, "|", "");

    for (const auto& chordText : chords)
    {
        juce::StringArray names;
        // Notes within a chord may be separated by spaces, tabs or commas.
        names.addTokens (chordText, " \t,", "");
        names.removeEmptyStrings();

        if (names.isEmpty())
            return juce::Result::fail ("--notes \"" + text + "\" has an empty chord between two '|'");

        std::vector<int> chord;
        for (const auto& name : names)
        {
            const int number = noteNumberFor (name);
            if (number < 0)
                return juce::Result::fail ("\"" + name +
                                           "\" in --notes is not a note (use names like C4, F#3, Bb2 "
                                           "or MIDI numbers 0-127)");
            // A note repeated within one chord is kept once.
            if (std::find (chord.begin(), chord.end(), number) == chord.end())
                chord.push_back (number);
        }
        phrase.steps.push_back (std::move (chord));
    }

    if (phrase.steps.empty())
        return juce::Result::fail ("--notes needs at least one note, e.g. --notes \"C4 E4 G4\"");
    return juce::Result::ok();
}

juce::MidiMessageSequence NotePhrase::toSequence (double stepSeconds, int velocity) const
{
    juce::MidiMessageSequence sequence;
    // An out-of-range velocity is clamped to 1..127 rather than rejected.
    const auto v = (juce::uint8) juce::jlimit (1, 127, velocity);

    for (size_t step = 0; step < steps.size(); ++step)
    {
        const double start = (double) step * stepSeconds;
        for (int note : steps[step])
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, v), start);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), start + stepSeconds);
        }
    }

    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}
