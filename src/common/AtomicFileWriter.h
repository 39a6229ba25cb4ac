#pragma once

#include <juce_core/juce_core.h>

// Writes whole files so that a reader never sees a half-written one and a failed write never
// destroys what was there: the bytes go to a hidden temporary file next to the target, which then
// replaces the target in one rename. Used for preset files and every small settings file.
//  - A target that is a symbolic link is not replaced: the file it points to is (links followed to
//    the end, so a preset folder made of links keeps its links).
//  - A replaced file keeps its permission bits (and, where the user may, its owner and group);
//    a new file gets the usual permissions for new files.
//  - The temporary name is short enough for any file name the file system accepts.
class AtomicFileWriter
{
public:
    // Replaces the target's content with the given bytes. Returns false (and leaves the target as
    // it was) when the folder does not exist, the target is a folder or not a regular file, or the
    // data cannot be written. Message thread.
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

    // Replaces the target's content with the text as UTF-8 bytes, exactly as given (no line-end
    // conversion, no byte-order mark).
    static bool replaceWithText (const juce::File& target, const juce::String& text);

    // The file a write to target lands in: the target itself, or the end of its chain of symbolic
    // links (which need not exist yet).
    static juce::File resolveLinks (const juce::File& target);

    // The hidden temporary name used next to a file of this name: a dot, as much of the name as
    // fits, and a random tag, never longer than maxNameBytes bytes of UTF-8.
    static juce::String temporaryNameFor (const juce::String& fileName, int maxNameBytes,
                                          juce::Random& random);
};
