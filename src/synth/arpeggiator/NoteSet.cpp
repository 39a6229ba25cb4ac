/*
 * Keeps a sorted, duplicate-free array of note numbers in fixed storage, with each lookup going
 * through the binary search in lowerBound. add and remove find the note's position and shift the
 * tail one place to open or close a gap.
 */
#include "synth/arpeggiator/NoteSet.h"

#include <algorithm>

namespace
{
bool isMidiNote (int note) noexcept
{
    return note >= 0 && note < NoteSet::capacity;
}
} // namespace

int NoteSet::lowerBound (int note) const noexcept
{
    const auto* first = notes.data();
    return static_cast<int> (std::lower_bound (first, first + count, note) - first);
}

void NoteSet::add (int note) noexcept
{
    if (!isMidiNote (note))
        return;

    const int position = lowerBound (note);

    // A duplicate sits at the lower bound, so adding a note twice changes nothing.
    if (position < count && notes[(size_t) position] == note)
        return;

    // At most 128 distinct notes exist, so there is always room for a new one.
    std::copy_backward (notes.begin() + position, notes.begin() + count, notes.begin() + count + 1);
    // Example: with 60 and 64 stored, adding 62 gives position 1; 64 moves to index 2 and 62 takes
    // index 1.
    notes[(size_t) position] = static_cast<std::uint8_t> (note);
    ++count;
}

void NoteSet::remove (int note) noexcept
{
    if (!isMidiNote (note))
        return;

    const int position = lowerBound (note);

    if (position >= count || notes[(size_t) position] != note)
        return;

    // Entries past count keep their old bytes; operator== and operator[] never look past count.
    std::copy (notes.begin() + position + 1, notes.begin() + count, notes.begin() + position);
    --count;
}

bool NoteSet::contains (int note) const noexcept
{
    if (!isMidiNote (note))
        return false;

    const int position = lowerBound (note);
    return position < count && notes[(size_t) position] == note;
}

int NoteSet::operator[] (int index) const noexcept
{
    // A note of 0 is also a real MIDI note, so callers must check the index against size() to tell
    // the two cases apart.
    return index >= 0 && index < count ? notes[(size_t) index] : 0;
}

bool NoteSet::operator== (const NoteSet& other) const noexcept
{
    return count == other.count && std::equal (notes.begin(), notes.begin() + count, other.notes.begin());
}
