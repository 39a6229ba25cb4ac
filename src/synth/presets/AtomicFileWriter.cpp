/*
 * Writes the new bytes into a hidden temporary file beside the target, then flushes and checks the
 * stream, and only after that lets the temporary file replace the target. replaceWithText hands
 * its UTF-8 bytes to the same path.
 */
#include "synth/presets/AtomicFileWriter.h"

bool AtomicFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory() ||
        !target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return false;
        // A zero-byte payload skips the write, so empty data still replaces the target with an
        // empty file.
        if (numBytes > 0 && !out.write (data, numBytes))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The temporary file is deleted by its destructor whenever the rename did not happen.
    return temporary.overwriteTargetFileWithTemporary();
}

bool AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
