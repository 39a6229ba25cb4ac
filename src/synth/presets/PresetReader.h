#pragma once

#include "synth/presets/PresetSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

// Reads preset files (".tovu") of this and earlier versions of the instrument. The reader is
// tolerant and mostly positional: entry i of the file goes to parameter i when the names agree,
// when the stored name is an older name of that parameter, or when the parameter is one that
// earlier versions stored under other names (those take whatever sits at their position).
//
// Positions are counted the way the file was written. Files of this version hold the parameters in
// host order without "Chorus", whose level follows the parameter lines as the first of the nine
// settings; older files hold "Chorus" at its host position. Files of this version are recognised by
// the "Chorus" entry sitting right after the parameter lines, and counted in their writer's order.
class PresetReader
{
public:
    static constexpr juce::int64 maxFileBytes = 1 << 20; // a preset is about 3 kB; larger files are not ours

    // One PARAM element: its first attribute's value and the number at the start of its second's
    // (0 when missing or not a number; not-a-number and infinite values are kept as they are and
    // never applied).
    struct Entry
    {
        juce::String name;
        float value = 0.0f;
    };

    // One parameter change: host index and normalised value (finite).
    struct Assignment
    {
        int hostIndex = 0;
        float value = 0.0f;
    };

    // What a file says about the nine settings. Every optional is empty when the setting must keep
    // its current value.
    struct Settings
    {
        std::optional<float> lfoFade; // entry value, 0 when the file has none
        std::optional<float> chaos;   // entry value, 0 when the file has none
        std::optional<float> chorus;  // only when the file has the entry
        // True when the file has "Arp On/Off". The values are then unscaled (speed-sync x 9, pattern
        // and range x 2), 0 when missing, in the order on/off, speed-sync, sync, speed, pattern, range.
        // Files without it switch the arpeggiator off and keep its other values.
        bool hasArpeggiator = false;
        std::array<std::optional<float>, 6> arpeggiator;
    };

    // The entries of a file in document order after the renames and drops of older versions, or
    // nothing when the file is missing, not a regular file, too large, or refused by the bounded
    // XML reader (not XML, cut short, nested too deeply, entity declarations), or holds no PARAM
    // element at all (some other XML document). whyNot, when given,
    // receives a short reason ("it is cut short").
    static std::optional<std::vector<Entry>> readEntries (const juce::File& file,
                                                          juce::String* whyNot = nullptr);
    // The same for the file's text.
    static std::optional<std::vector<Entry>> parseEntries (const juce::String& text,
                                                           juce::String* whyNot = nullptr);

    // True when the entries follow this version's writer: the "Chorus" entry first appears right
    // after one entry per parameter that is not itself named like a setting.
    static bool hasWriterLayout (const std::vector<Entry>& entries, const juce::StringArray& parameterNames);

    // The parameter changes the entries ask for. parameterNames are the display names of the
    // parameters in host order, cut to 15 characters.
    static std::vector<Assignment> assignParameters (const std::vector<Entry>& entries,
                                                     const juce::StringArray& parameterNames);

    // The nine settings as the file gives them.
    static Settings readSettings (const std::vector<Entry>& entries);

    // True when a stored name applies to a parameter of the given name (same name, an older name
    // of it, or a parameter that takes whatever sits at its position).
    static bool nameApplies (const juce::String& storedName, const juce::String& parameterName);
};
