#pragma once

#include <juce_core/juce_core.h>

// Checks on the files a render reads, made before any work starts so that a mistake costs one clear
// line instead of a render.
class InputFiles
{
public:
    // The file exists, is not a folder and can be opened for reading. `what` names it in the
    // message ("MIDI file", "preset", "input file").
    static juce::Result checkReadable (const juce::File& file, const juce::String& what);

    // The file is a synthesizer preset: XML text whose root holds PARAM entries. The preset loader
    // itself is silent about files it cannot use, so this is the place to say so.
    static juce::Result checkPreset (const juce::File& file);

private:
    static constexpr juce::int64 largestPresetBytes = 1 << 20; // presets are a few kilobytes
};
