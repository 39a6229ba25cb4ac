#pragma once

#include <array>
#include <cstddef>

// The notes held down on a mono voice, most recent on top. Releasing the top note hands the voice
// back to the note held before it. Fixed storage: pushing and removing never allocate.
class HeldNoteStack
{
public:
    // One entry per MIDI note number; a note pressed again moves to the top instead of repeating,
    // which keeps the same "most recent remaining note" order as a list with repeats.
    static constexpr int capacity = 128;

    struct Entry
    {
        int note = 0;     // MIDI note number 0..127
        int velocity = 0; // MIDI velocity 0..127
    };

    // Puts a note (taken modulo 128) on top with a MIDI velocity (clamped to 0..127).
    void push (int note, int velocity) noexcept;

    // Removes every entry of a note (taken modulo 128). Returns true when that note was on top.
    bool remove (int note) noexcept;

    // Empties the stack.
    void clear() noexcept { count = 0; }

    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    // The most recent entry; only meaningful when the stack is not empty.
    Entry top() const noexcept { return entries[(std::size_t) (count > 0 ? count - 1 : 0)]; }

private:
    std::array<Entry, capacity> entries{};
    int count = 0;
};
