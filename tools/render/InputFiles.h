#pragma once

#include <juce_core/juce_core.h>

// Checks on the files a render reads, made before any work starts so that a mistake costs one clear
// line instead of a render.
class InputFiles
{
public:
    // The file exists, is a regular file (not a folder, pipe or device) and can be opened for reading. `what`
    // names it in the message ("MIDI file", "preset", "input file").
    static juce::Result checkReadable (const juce::File& file, const juce::String& what);
};
