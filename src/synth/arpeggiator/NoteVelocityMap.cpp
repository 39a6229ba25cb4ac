/*
 * Stores one velocity per MIDI note number in a fixed 128-entry array, with -1 marking a note that
 * has no entry, so every operation indexes the array directly instead of searching.
 */
#include "synth/arpeggiator/NoteVelocityMap.h"

#include <algorithm>

namespace
{
bool isMidiNote (int note) noexcept
{
    return note >= 0 && note < NoteSet::capacity;
}
} // namespace

void NoteVelocityMap::insert (int note, int velocity) noexcept
{
    // An existing entry wins, so a second insert for the same note keeps the first velocity;
    // velocities are clamped, so 200 is stored as 127.
    if (isMidiNote (note) && velocities[(size_t) note] == absent)
        velocities[(size_t) note] = static_cast<std::int16_t> (std::clamp (velocity, 0, 127));
}

void NoteVelocityMap::erase (int note) noexcept
{
    if (isMidiNote (note))
        velocities[(size_t) note] = absent;
}

bool NoteVelocityMap::contains (int note) const noexcept
{
    return isMidiNote (note) && velocities[(size_t) note] != absent;
}

int NoteVelocityMap::lookUpOrInsert (int note) noexcept
{
    if (!isMidiNote (note))
        return 0;

    auto& entry = velocities[(size_t) note];

    if (entry == absent)
        entry = 0;

    return entry;
}

void NoteVelocityMap::retainOnly (const NoteSet& notesToKeep) noexcept
{
    // Checks all 128 note numbers, each through the set's binary search.
    for (int note = 0; note < NoteSet::capacity; ++note)
        if (!notesToKeep.contains (note))
            velocities[(size_t) note] = absent;
}

void NoteVelocityMap::clear() noexcept
{
    velocities.fill (absent);
}
