#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The learnable controller map: entry i holds the MIDI controller number that drives learn-list
// parameter i, or -1 when nothing is assigned. Entries are written on the audio thread (MIDI learn)
// and read on the message thread (saving), each a lock-free int.
class MidiCCMap
{
public:
    // Number of entries (and of lines in the map file).
    static constexpr int size = 127;
    // Value of an entry with no controller.
    static constexpr int unassigned = -1;

    // All entries unassigned.
    MidiCCMap() noexcept;

    // Controller number at index (0..126), or unassigned.
    int get (int index) const noexcept;
    // Stores a controller number at index (0..126); other indices are ignored.
    void set (int index, int controller) noexcept;
    // Sets every entry to value.
    void fill (int value) noexcept;

    // Parses the file text: line i holds "i : value;". A missing line or a line without " : " gives 0.
    void fromText (const juce::String& text);
    // The file text: 127 lines "i : value;" ending in CR LF.
    juce::String toText() const;

    // Largest map file read; the file holds about 1.6 kB.
    static constexpr juce::int64 maxFileBytes = 64 * 1024;

    // Reads the map file; a missing file, a folder, anything but a regular file (a pipe would block)
    // and a file larger than maxFileBytes leave the map unchanged. Returns true if read.
    bool readFile (const juce::File& file);
    // Writes the map file through a temporary file in the same folder that then replaces it, so a
    // crash never leaves a half-written map. Creates missing folders. Returns false on failure.
    bool writeFile (const juce::File& file) const;

private:
    std::array<std::atomic<int>, size> entries;
};
