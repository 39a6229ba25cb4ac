/*
 * Reads preset XML into a list of name/value entries, then maps them onto host parameters and the
 * nine settings. readEntries loads text under a size cap and hands it to parseEntries, which keeps
 * PARAM elements in document order, renames one old sidechain entry and removes obsolete ones.
 * assignParameters first asks hasWriterLayout how positions were counted, then pairs entries with
 * host indices by position and filters each pair through nameApplies. readSettings ignores
 * positions and finds each setting by name. The only shared state is the constant name tables in
 * the anonymous namespace.
 */
#include "synth/presets/PresetReader.h"

#include "common/BoundedXml.h"
#include "common/RestoredParameterValues.h"

#include <cmath>

namespace
{
// Names of earlier versions, stored name -> parameter name.
constexpr std::pair<const char*, const char*> legacyNames[] = {
    { "Wave OSC1", "OSC1 Wave" },
    { "Wave OSC2", "OSC2 Wave" },
    { "Oct OSC1", "OSC1 Oct" },
    { "Oct OSC2", "OSC2 Oct" },
    { "Pitch OSC1", "OSC1 Pitch" },
    { "SPD LFO", "LFO SPD" },
    { "Depth LFO", "LFO Depth" },
    { "Pitch OSC2", "OSC2 Pitch" },
    { "Snap", "Attack Sync" },
    { "Amount Drive", "Drive Amount" },
    { "Basy", "Dark" },
    { "Send Fx", "Delay Amount" },
    { "Reverb Amnt", "Reverb Amount" },
    { "Sync Delay", "Delay Sync" },
    { "Pitch OSC2", "Delay Sync" },
};

// Parameters that earlier versions stored under changing names: they take the entry at their
// position whatever its name.
constexpr const char* positionOnlyNames[] = { "LFO Sync", "Attack Sync", "LFO Rate Sync'd", "Attack Sync'd",
                                              "xFade Modulatio" };

// Entries of earlier versions that take no position.
constexpr const char* droppedNames[] = { "GUI Size",   "GUI Color",       "Reserved",
                                         "Reserved 2", "Midi CC off/Def", "Midi CC Learn" };

// The user's output level survives preset changes.
const juce::String outputParameterName{ "Output" };
const juce::String chorusEntryName{ PresetSettings::entryNames[0] };

// Linear scan with exact, case-sensitive comparison.
bool contains (const char* const* names, size_t count, const juce::String& name)
{
    for (size_t i = 0; i < count; ++i)
        if (name == names[i])
            return true;
    return false;
}

// The first entry of that name, if any.
const PresetReader::Entry* find (const std::vector<PresetReader::Entry>& entries, const char* name)
{
    // Only the first match counts, so a later duplicate entry of the same name is ignored.
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// A finite value times the scale, or nothing (keep the current value).
std::optional<float> finite (float value, float scale = 1.0f)
{
    // The check runs after scaling, so a product that overflows to infinity is refused too, not
    // just a stored NaN or infinity.
    const float scaled = value * scale;
    if (!std::isfinite (scaled))
        return std::nullopt;
    return scaled;
}
} // namespace

//==================================================================================================
std::optional<std::vector<PresetReader::Entry>> PresetReader::readEntries (const juce::File& file,
                                                                           juce::String* whyNot)
{
    // The size cap and the reason for a refusal come from BoundedXml; a refused file never reaches
    // the parser.
    const auto text = BoundedXml::readTextFile (file, maxFileBytes, whyNot);
    if (!text.has_value())
        return std::nullopt;
    return parseEntries (*text, whyNot);
}

std::optional<std::vector<PresetReader::Entry>> PresetReader::parseEntries (const juce::String& text,
                                                                            juce::String* whyNot)
{
    const auto root = BoundedXml::parse (text, whyNot);
    if (root == nullptr)
        return std::nullopt;

    std::vector<Entry> entries;
    bool hasParamElement = false;
    // Only direct children of the root are looked at, and the tag is matched ignoring case.
    for (auto* element : root->getChildIterator())
    {
        if (!element->getTagName().equalsIgnoreCase ("PARAM"))
            continue;
        hasParamElement = true;

        // Attributes are taken by position, not by name.
        Entry entry;
        // A missing first attribute gives an empty name and a missing second one gives 0, so the
        // element still takes a position.
        entry.name = element->getNumAttributes() > 0 ? element->getAttributeValue (0) : juce::String();
        entry.value = element->getNumAttributes() > 1
                          ? RestoredParameterValues::toFloat (element->getAttributeValue (1).getDoubleValue())
                          : 0.0f;

        // Both spellings are 15-character cuts of the longer names.
        if (entry.name == "Sidechain Filte" || entry.name == "Filter Sidechai")
        {
            // An old sidechain filter setting that means nothing to the sidechain amount.
            entry.name = "Sidechain Amoun";
            entry.value = 0.0f;
        }
        else if (contains (droppedNames, std::size (droppedNames), entry.name))
        {
            // Dropped entries take no position, so every later entry moves up by one.
            continue;
        }
        // hasParamElement is already set here, so a file whose PARAM elements were all dropped
        // yields an empty list, not a refusal.
        entries.push_back (entry);
    }

    // XML without a single entry is some other document; loading it would reset the settings that
    // a preset without their entries resets.
    if (!hasParamElement)
    {
        if (whyNot != nullptr)
            *whyNot = "it holds no PARAM entries";
        return std::nullopt;
    }
    return entries;
}

//==================================================================================================
bool PresetReader::nameApplies (const juce::String& storedName, const juce::String& parameterName)
{
    // An exact name match is tried first, then a legacy pair, and last the position-only
    // parameters, which accept any stored name.
    if (storedName == parameterName)
        return true;
    for (const auto& [stored, parameter] : legacyNames)
        if (storedName == stored && parameterName == parameter)
            return true;
    return contains (positionOnlyNames, std::size (positionOnlyNames), parameterName);
}

bool PresetReader::hasWriterLayout (const std::vector<Entry>& entries,
                                    const juce::StringArray& parameterNames)
{
    // Counts the parameter lines this version's writer emits.
    size_t writtenParameters = 0;
    for (const auto& name : parameterNames)
        if (!PresetSettings::isEntryName (name))
            ++writtenParameters;

    // Only the first settings-named entry decides. Example: 40 parameter names, one of them a
    // setting name, give 39 written lines; that entry at index 39 means writer layout, at index 20
    // it does not.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == chorusEntryName)
            return i == writtenParameters;
    return false;
}

std::vector<PresetReader::Assignment> PresetReader::assignParameters (const std::vector<Entry>& entries,
                                                                      const juce::StringArray& parameterNames)
{
    // Host indices in the order the entries were written.
    std::vector<int> order;
    const bool writerLayout = hasWriterLayout (entries, parameterNames);
    // In writer layout, setting-named parameters are skipped so entry positions line up with what
    // was written; otherwise every host index is kept in order.
    for (int i = 0; i < parameterNames.size(); ++i)
        if (!writerLayout || !PresetSettings::isEntryName (parameterNames[i]))
            order.push_back (i);

    std::vector<Assignment> assignments;
    // Stops at the shorter list; in writer layout the settings entries after the parameter lines
    // fall outside it.
    for (size_t position = 0; position < order.size() && position < entries.size(); ++position)
    {
        const auto& entry = entries[position];
        const auto& parameterName = parameterNames[order[position]];
        // Output is never assigned, settings-named entries are left to readSettings, and
        // non-finite values are dropped.
        if (!nameApplies (entry.name, parameterName) || parameterName == outputParameterName ||
            PresetSettings::isEntryName (entry.name) || !std::isfinite (entry.value))
            continue;
        assignments.push_back ({ order[position], entry.value });
    }
    return assignments;
}

//==================================================================================================
PresetReader::Settings PresetReader::readSettings (const std::vector<Entry>& entries)
{
    Settings settings;

    const auto* lfoFade = find (entries, "LFO Fade Speed");
    // A missing entry resets to 0, while a present but non-finite value keeps the current setting.
    settings.lfoFade = lfoFade != nullptr ? finite (lfoFade->value) : std::optional<float> (0.0f);

    const auto* chaos = find (entries, "Chaos");
    settings.chaos = chaos != nullptr ? finite (chaos->value) : std::optional<float> (0.0f);

    // Unlike the two above, a missing Chorus entry leaves the current value untouched.
    if (const auto* chorus = find (entries, "Chorus"))
        settings.chorus = finite (chorus->value);

    const auto* arpOn = find (entries, "Arp On/Off");
    settings.hasArpeggiator = arpOn != nullptr;
    if (settings.hasArpeggiator)
    {
        // The order and scales match Settings::arpeggiator; both hold six items.
        const std::pair<const char*, float> arpEntries[] = {
            { "Arp On/Off", 1.0f },
            { "Arp Speed Sync'", PresetSettings::speedSyncScale },
            { "Arp Sync", 1.0f },
            { "Arp Speed", 1.0f },
            { "Arp Pattern", PresetSettings::patternScale },
            { "Arp Range", PresetSettings::rangeScale },
        };
        for (size_t i = 0; i < settings.arpeggiator.size(); ++i)
        {
            const auto* entry = find (entries, arpEntries[i].first);
            // Each missing arpeggiator entry becomes 0. Without "Arp On/Off" the whole array stays
            // empty.
            settings.arpeggiator[i] =
                entry != nullptr ? finite (entry->value, arpEntries[i].second) : std::optional<float> (0.0f);
        }
    }
    return settings;
}
