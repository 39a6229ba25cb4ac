#pragma once

#include <juce_core/juce_core.h>

// Writes whole files so that a reader never sees a half-written one and a failed write never
// destroys what was there: the bytes go to a hidden temporary file next to the target, which then
// replaces the target in one rename. Used for preset files and every small settings file.
class AtomicFileWriter
{
public:
    // Replaces the target's content with the given bytes. Returns false (and leaves the target as
    // it was) when the folder does not exist or the data cannot be written. Message thread.
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    // Replaces the target's content with the text as UTF-8 bytes, exactly as given (no line-end
    // conversion, no byte-order mark).
    static bool replaceWithText (const juce::File& target, const juce::String& text);
};
