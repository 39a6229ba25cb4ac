/*
 * Keeps held notes in a compact array in the order they were pressed. A push first drops any
 * earlier copy of the note, so the top is always the most recent note still held.
 */
#include "synth/engine/HeldNoteStack.h"

#include <algorithm>

namespace
{
int wrapNote (int note) noexcept
{
    // Double modulo brings negative notes into 0..127: -1 gives ((-1 % 128) + 128) % 128 = 127,
    // and 130 gives 2.
    return ((note % HeldNoteStack::capacity) + HeldNoteStack::capacity) % HeldNoteStack::capacity;
}
} // namespace

void HeldNoteStack::push (int note, int velocity) noexcept
{
    const int wrapped = wrapNote (note);
    remove (wrapped); // a repeated note moves to the top, so the stack never outgrows 128 entries
    entries[(std::size_t) count] = { wrapped, std::clamp (velocity, 0, 127) };
    ++count;
}

bool HeldNoteStack::remove (int note) noexcept
{
    const int wrapped = wrapNote (note);
    const bool wasOnTop = count > 0 && entries[(std::size_t) (count - 1)].note == wrapped;

    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (entries[(std::size_t) i].note != wrapped)
            entries[(std::size_t) kept++] = entries[(std::size_t) i];
    count = kept;

    return wasOnTop;
}
