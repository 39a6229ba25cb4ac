/*
 * Turns a Standard MIDI File or a parsed note list into a MidiScore: channel messages timed in
 * seconds, a tempo map and an end time. loadFile checks the header, parses the file, rejects type
 * 2, builds the tempo map while timestamps are still ticks, then merges the channel messages of
 * every track into one sorted sequence. fromPhrase fills the same fields from a NotePhrase at a
 * constant tempo.
 */
#include "render/MidiScore.h"

#include <cstring>

namespace
{
// Every Standard MIDI File starts with this chunk name.
constexpr char midiHeaderChunk[] = "MThd";
} // namespace

juce::Result MidiScore::loadFile (const juce::File& file, MidiScore& score)
{
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return juce::Result::fail ("cannot read " + file.getFullPathName() + ": " +
                                   stream.getStatus().getErrorMessage());

    char header[4] = {};
    // The first four bytes are checked to give a clearer message than a failed parse would; the
    // stream is then rewound so the parser sees the header too.
    if (stream.read (header, 4) != 4 || std::memcmp (header, midiHeaderChunk, 4) != 0)
        return juce::Result::fail (file.getFullPathName() + " is not a Standard MIDI File");
    stream.setPosition (0);

    juce::MidiFile midiFile;
    int fileType = -1;
    if (!midiFile.readFrom (stream, true, &fileType))
        return juce::Result::fail (file.getFullPathName() + " is a damaged or truncated MIDI file");
    if (fileType == 2)
        return juce::Result::fail (
            file.getFullPathName() +
            " is a type 2 MIDI file (independent patterns); only types 0 and 1 can be rendered");

    // Taken before the conversion below, which rewrites every timestamp from ticks to seconds.
    score.tempoMap = TempoMap::fromMidiFile (midiFile);
    midiFile.convertTimestampTicksToSeconds();

    score.events.clear();
    bool hasNotes = false;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto* track = midiFile.getTrack (t);
        for (const auto* holder : *track)
        {
            const auto& message = holder->message;
            // Meta events, SysEx and empty messages are dropped, so only channel messages reach
            // the sequence; a file whose events are all dropped fails below as holding no notes.
            if (message.isMetaEvent() || message.isSysEx() || message.getRawDataSize() == 0)
                continue;
            if (message.isNoteOn())
                hasNotes = true;
            score.events.addEvent (message);
        }
    }

    if (!hasNotes)
        return juce::Result::fail (file.getFullPathName() + " holds no notes to play");

    // Tracks were appended one after another, so sorting restores time order; updateMatchedPairs
    // then links each note-on to its note-off, and the end is the last message's timestamp.
    score.events.sort();
    score.events.updateMatchedPairs();
    score.endSeconds = score.events.getEndTime();
    return juce::Result::ok();
}

MidiScore MidiScore::fromPhrase (const NotePhrase& phrase, double stepSeconds, int velocity, double bpm)
{
    MidiScore score;
    score.events = phrase.toSequence (stepSeconds, velocity);
    score.tempoMap = TempoMap::constant (bpm);
    score.endSeconds = score.events.getEndTime();
    return score;
}
