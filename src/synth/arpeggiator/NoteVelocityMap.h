#pragma once

#include "synth/arpeggiator/NoteSet.h"

#include <array>
#include <cstdint>

// Velocity of each held note (and of its octave copies), keyed by MIDI note number 0..127, in fixed
// storage so that a key press on the audio thread never allocates. Works like an ordered map whose
// insert keeps an existing entry.
class NoteVelocityMap
{
public:
    // Starts empty.
    NoteVelocityMap() noexcept { clear(); }

    // Adds note -> velocity (0..127) unless the note already has an entry; notes outside 0..127
    // are ignored.
    void insert (int note, int velocity) noexcept;

    // Removes the note's entry if present.
    void erase (int note) noexcept;

    bool contains (int note) const noexcept;

    // The note's velocity; a missing entry is created with velocity 0 first (map-style lookup).
    // Notes outside 0..127 give 0 and create nothing.
    int lookUpOrInsert (int note) noexcept;

    // Drops every entry whose note is not in the given set.
    void retainOnly (const NoteSet& notesToKeep) noexcept;

    void clear() noexcept;

private:
    static constexpr std::int16_t absent = -1; // marks a note without an entry

    std::array<std::int16_t, NoteSet::capacity> velocities;
};
