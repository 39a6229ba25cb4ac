#pragma once

#include "synth/presets/PresetSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Writes preset files (".tovu"): an XML-looking text written line by line, CR LF between lines and
// none after the last. Line 1 is the XML declaration, line 2 "<VRSY01>", then one entry per
// parameter in host order (leaving out the one named "Chorus", whose level travels as a setting),
// then the nine settings, then "</VRSY01>":
//     <PARAM id="Filter Cutoff"  value="0.5"/>
// Names are the display names cut to 15 characters; values are the normalised parameter values
// printed with up to 6 significant digits.
class PresetWriter
{
public:
    static constexpr int maxNameLength = 15; // stored parameter names are cut to this length

    // The target with the characters the old loader trips over taken out of its file name: "&"
    // becomes "and", "#", "$" and double quotes are removed. The folder part is left alone, so a
    // pack folder with such a character still receives the file.
    static juce::File sanitisedTarget (const juce::File& target);

    // The whole file text for the parameters (host order) and settings.
    static juce::String createText (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                    const PresetSettings& settings);

    // Writes the file in one step (temporary file, then rename) to the sanitised target. If the
    // file name needed sanitising and a file exists under the old name, that file is first moved to
    // the new name. Returns the file written, or an empty File when the path is empty or the write
    // failed (the disk is then unchanged).
    static juce::File save (const juce::File& target,
                            const juce::Array<juce::AudioProcessorParameter*>& parameters,
                            const PresetSettings& settings);

private:
    static juce::String entryLine (const juce::String& name, double value);
};
