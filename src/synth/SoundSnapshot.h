#pragma once

#include "synth/presets/PresetSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class TestSynthAudioProcessor;

// One whole sound of the synthesizer as the player shaped it: every parameter's normalised position
// (host order) and the settings that are not parameters (chorus level, LFO fade, chaos, the
// arpeggiator's six values). Tuning, theme, window size, MIDI learn and the velocity and sidechain
// buttons belong to the player's set-up, not to a sound, and are left out. Message thread.
class SoundSnapshot
{
public:
    // The processor's sound as it is now.
    static SoundSnapshot capture (const TestSynthAudioProcessor& processor);

    // Makes the processor sound like this snapshot, writing only the values that differ from
    // reference (usually the processor's sound as it is, or the other side of an edit). Parameters
    // change inside a change gesture with host notification, as a loaded preset's do; the other
    // settings reach the open editor's controls as well as the processor.
    void applyTo (TestSynthAudioProcessor& processor, const SoundSnapshot& reference) const;

    bool operator== (const SoundSnapshot& other) const noexcept;
    bool operator!= (const SoundSnapshot& other) const noexcept { return !(*this == other); }

    // As a tree of the given type: one PARAM child per parameter ("id", plain "value" as the
    // parameter tree stores it) and the settings as properties.
    juce::ValueTree toValueTree (const juce::Identifier& type,
                                 const TestSynthAudioProcessor& processor) const;
    // Reads what toValueTree wrote. Values that are missing or not finite numbers keep fallback's;
    // every value is limited to its control's range.
    static SoundSnapshot fromValueTree (const juce::ValueTree& tree, const TestSynthAudioProcessor& processor,
                                        const SoundSnapshot& fallback);

    std::vector<float> parameters; // normalised 0..1, host order
    PresetSettings settings;       // settings.chorus: the level the chorus switch brings (above 0)
};
