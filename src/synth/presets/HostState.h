#pragma once

#include "synth/presets/PresetSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The synthesizer's host state: the parameter tree ("Parameters", one PARAM child per parameter)
// with the processor's other settings as attributes of its root, packed in the framework's binary
// XML envelope (magic, length, text, terminating zero). Restoring understands the layouts of
// earlier versions, which kept some settings as PARAM children and stored the current preset as a
// pack and a bare name.
class HostState
{
public:
    static constexpr int maxStateBytes = 4 << 20; // a state is a few kB; larger blobs are not ours

    // The processor values the state carries besides the parameters.
    struct Fields
    {
        int velocityMode = 1;                 // "VELOCITY": 1 notes follow velocity, 0 fixed velocity
        bool midiLearn = false;               // "MIDILEARN"
        int ccMode = 0;                       // "MIDICLEAR": MIDI CC map mode 0..2
        juce::String presetPack;              // "P1": pack of the current preset (older versions only)
        juce::String presetPath;              // "P2": full path of the current preset
        int colourTheme = 0;                  // "COLOR": editor theme 0..4
        float guiScale = 0.6007359623908997f; // "SIZE": editor width / 2174
        int sidechainOn = 0;                  // "SC"
        PresetSettings settings;              // "CHORUSSLIDER", "LFOFADE", "CHAOS", "ARP_..."
    };

    // The root element: the tree's XML with the eighteen attributes set (or overwritten) in order.
    static std::unique_ptr<juce::XmlElement> createXml (const juce::ValueTree& parameterState,
                                                        const Fields& fields);

    // The same packed into the envelope.
    static void write (const juce::ValueTree& parameterState, const Fields& fields,
                       juce::MemoryBlock& destination);

    // The element packed in a blob, or null when the magic, the length or the text is wrong, the
    // blob is larger than maxStateBytes, the text is refused by the bounded XML reader (nesting,
    // element count, entity declarations), or the root tag is not "Parameters" (any letter case).
    // whyNot, when given, receives a short reason.
    static std::unique_ptr<juce::XmlElement> unpack (const void* data, int sizeInBytes,
                                                     juce::String* whyNot = nullptr);

    // Takes the settings out of an unpacked element into fields (values missing from the state
    // read as 0 or empty; values that are not finite numbers keep the field's value) and prepares
    // the element to replace the parameter tree: the PARAM children that older versions used for
    // settings ("VELOCITY", "SIZE" ...) are removed, and the chorus parameter and every parameter
    // whose stored value is not a finite number get their current value from currentParameters
    // (the tree as it is now). presetRoot is where older states' pack-relative names are resolved.
    static void restore (juce::XmlElement& state, Fields& fields, const juce::File& presetRoot,
                         const juce::ValueTree& currentParameters);
};
