#pragma once

#include "synth/presets/PresetReader.h"
#include "synth/presets/PresetSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Tells whether the sound still is the current preset's: the parameters and the nine settings are
// compared with what the preset file holds. Any difference counts, whoever made it (the player's
// controls, the regenerator, MIDI learn, a host's automation): the marker says "this is not what the
// file holds", so a save keeps something. Putting every control back clears it, like loading or
// saving a preset. The output level is not part of a sound. The file is read again only when its
// path, size or time changes. Message thread.
class EditedPresetCheck
{
public:
    // True when the current sound differs from the preset file; false when the file cannot be read
    // (nothing to compare with).
    bool isEdited (const juce::File& preset, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                   const PresetSettings& settings);

    // Parameters whose ID is listed here are left out (the output level).
    static constexpr const char* ignoredParameterId = "VOLUME";

private:
    void reload (const juce::File& preset, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    juce::File file;
    juce::Time fileTime;
    juce::int64 fileSize = -1;
    int parameterCount = -1;
    bool readable = false;
    std::vector<std::optional<float>> expected; // by host index; empty where the file says nothing
    PresetReader::Settings expectedSettings;
};
