#pragma once

#include <array>
#include <cstdint>

// A sorted set of MIDI note numbers (0..127) in fixed storage: the arpeggiator keeps its held and
// playing notes in these on the audio thread, where a growing container could allocate. Behaves
// like a sorted array with binary search: ascending order, no duplicates, indexed access.
class NoteSet
{
public:
    static constexpr int capacity = 128; // every MIDI note number once

    // Inserts a note (0..127); notes already present or outside the MIDI range are ignored.
    void add (int note) noexcept;

    // Removes a note if present.
    void remove (int note) noexcept;

    bool contains (int note) const noexcept;

    void clear() noexcept { count = 0; }

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    // The note at a position in ascending order (0..size() - 1); 0 outside that range.
    int operator[] (int index) const noexcept;

    // Same notes in the same order.
    bool operator== (const NoteSet& other) const noexcept;
    bool operator!= (const NoteSet& other) const noexcept { return !operator== (other); }

private:
    // Position of the first stored note not below the given one (count when none is).
    int lowerBound (int note) const noexcept;

    std::array<std::uint8_t, capacity> notes{};
    int count = 0;
};
