#include "synth/presets/HostState.h"

#include "common/BoundedXml.h"
#include "common/Global.h"
#include "common/RestoredParameterValues.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double oldSizeScale = 0.1;            // older versions stored the editor size x 10
constexpr int oldThemeCount = 3;                // themes before the version mark existed
constexpr int maxTheme = 4;                     // five themes
constexpr int maxCcMode = 2;                    // off, default, custom
constexpr float minGuiScale = 838.0f / 2174.0f; // the editor's smallest width over its design width

const juce::String versionKey{ "VERSION_NUMB" };
const juce::String treeType{ "Parameters" };      // the parameter tree's type
const juce::String chorusParameterID{ "CHORUS" }; // follows the chorus level, never the state

// A PARAM child of the state whose "id" is the key.
juce::XmlElement* findChild (juce::XmlElement& state, const juce::String& key)
{
    for (auto* child : state.getChildIterator())
        if (child->getStringAttribute ("id") == key)
            return child;
    return nullptr;
}

// A decimal text truncated to an integer, or nothing when it is not a finite number an int holds.
std::optional<int> toInt (const juce::String& text)
{
    const double value = text.getDoubleValue();
    if (!std::isfinite (value) || value >= (double) std::numeric_limits<int>::max() + 1.0 ||
        value <= (double) std::numeric_limits<int>::min() - 1.0)
        return std::nullopt;
    return (int) value;
}

void readInt (const juce::String& text, int& field)
{
    if (const auto value = toInt (text))
        field = *value;
}

void readFloat (const juce::String& text, float& field)
{
    const auto value = RestoredParameterValues::toFloat (text.getDoubleValue());
    if (std::isfinite (value))
        field = value;
}

// "VELOCITY", "MIDICLEAR", "COLOR": an old PARAM child moves to a root attribute; otherwise the
// root attribute is read (0 when absent).
void takeIntSetting (juce::XmlElement& state, const juce::String& key, int& field, bool& foundChild)
{
    foundChild = false;
    if (auto* child = findChild (state, key))
    {
        foundChild = true;
        readInt (child->getStringAttribute ("value", "0"), field);
        state.removeChildElement (child, true);
        state.setAttribute (key, field);
        return;
    }
    readInt (state.getStringAttribute (key, "0"), field);
}

// A parameter that must keep its value gets a child holding its current value, so the restored tree
// still describes every parameter (and the next saved state carries it).
void keepCurrentValue (juce::XmlElement& state, juce::XmlElement* child, const juce::String& id,
                       const juce::ValueTree& currentParameters)
{
    const auto current = currentParameters.getChildWithProperty ("id", id);
    if (!current.isValid() || !current.hasProperty ("value"))
    {
        if (child != nullptr)
            state.removeChildElement (child, true);
        return;
    }
    if (child == nullptr)
    {
        child = state.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
    }
    child->setAttribute ("value", current.getProperty ("value").toString());
}

// A PARAM child whose value is not a finite number leaves its parameter as it is.
void keepValuesThatAreNotNumbers (juce::XmlElement& state, const juce::ValueTree& currentParameters)
{
    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->hasAttribute ("value") &&
            !std::isfinite (RestoredParameterValues::toFloat (child->getDoubleAttribute ("value"))))
            keepCurrentValue (state, child, child->getStringAttribute ("id"), currentParameters);
        child = next;
    }
}
} // namespace

//==================================================================================================
std::unique_ptr<juce::XmlElement> HostState::createXml (const juce::ValueTree& parameterState,
                                                        const Fields& fields)
{
    auto xml = parameterState.createXml();
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> (treeType);

    const auto& s = fields.settings;
    xml->setAttribute ("VELOCITY", fields.velocityMode);
    xml->setAttribute ("MIDILEARN", fields.midiLearn ? 1 : 0);
    xml->setAttribute ("MIDICLEAR", fields.ccMode);
    xml->setAttribute ("P1", fields.presetPack);
    xml->setAttribute ("P2", fields.presetPath);
    xml->setAttribute ("COLOR", fields.colourTheme);
    xml->setAttribute ("SIZE", (double) fields.guiScale);
    xml->setAttribute ("SC", fields.sidechainOn);
    xml->setAttribute (versionKey, Global::version);
    xml->setAttribute ("CHORUSSLIDER", (double) s.chorus);
    xml->setAttribute ("LFOFADE", (double) s.lfoFade);
    xml->setAttribute ("CHAOS", (double) s.chaos);
    xml->setAttribute ("ARP_ISON", (double) s.arpOn);
    xml->setAttribute ("ARP_ISSYNC", (double) s.arpSync);
    xml->setAttribute ("ARP_SPEED", (double) s.arpSpeed);
    xml->setAttribute ("ARP_SPEEDSYNC", (double) s.arpSpeedSync);
    xml->setAttribute ("ARP_PATTERN", (double) s.arpPattern);
    xml->setAttribute ("ARP_RANGE", (double) s.arpRange);
    return xml;
}

void HostState::write (const juce::ValueTree& parameterState, const Fields& fields,
                       juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (*createXml (parameterState, fields), destination);
}

std::unique_ptr<juce::XmlElement> HostState::unpack (const void* data, int sizeInBytes, juce::String* whyNot)
{
    auto xml = BoundedXml::unpackBinary (data, sizeInBytes, maxStateBytes, whyNot);
    if (xml == nullptr)
        return nullptr;
    if (!xml->getTagName().equalsIgnoreCase (treeType))
    {
        if (whyNot != nullptr)
            *whyNot = "it holds " + xml->getTagName() + ", not " + treeType;
        return nullptr;
    }
    xml->setTagName (treeType); // older states wrote the tag in lower case
    return xml;
}

//==================================================================================================
void HostState::restore (juce::XmlElement& state, Fields& fields, const juce::File& presetRoot,
                         const juce::ValueTree& currentParameters)
{
    bool foundChild = false;
    takeIntSetting (state, "VELOCITY", fields.velocityMode, foundChild);
    takeIntSetting (state, "MIDICLEAR", fields.ccMode, foundChild);

    int learn = fields.midiLearn ? 1 : 0;
    takeIntSetting (state, "MIDILEARN", learn, foundChild);
    fields.midiLearn = learn != 0;

    // Older versions kept the current preset as children; their values are not used.
    if (auto* child = findChild (state, "LASTPO"))
        state.removeChildElement (child, true);
    else
        fields.presetPack = state.getStringAttribute ("P1");

    if (auto* child = findChild (state, "LASTP"))
        state.removeChildElement (child, true);
    else
        fields.presetPath = state.getStringAttribute ("P2");

    takeIntSetting (state, "COLOR", fields.colourTheme, foundChild);
    if (!foundChild && !state.hasAttribute (versionKey))
        fields.colourTheme %= oldThemeCount; // states before the version mark knew three themes

    if (auto* child = findChild (state, "SIZE"))
    {
        const auto oldSize = RestoredParameterValues::toFloat (
            child->getStringAttribute ("value", "0").getDoubleValue() * oldSizeScale);
        if (std::isfinite (oldSize))
            fields.guiScale = oldSize;
        state.removeChildElement (child, true);
        state.setAttribute ("SIZE", (double) fields.guiScale);
    }
    else
    {
        readFloat (state.getStringAttribute ("SIZE", "0"), fields.guiScale);
    }

    // The chorus parameter is never restored: the chorus level travels as "CHORUSSLIDER".
    if (auto* child = findChild (state, chorusParameterID))
        state.removeChildElement (child, true);

    auto& s = fields.settings;
    readFloat (state.getStringAttribute ("CHORUSSLIDER", "0"), s.chorus);
    readInt (state.getStringAttribute ("SC", "0"), fields.sidechainOn);
    readFloat (state.getStringAttribute ("LFOFADE", "0"), s.lfoFade);
    readFloat (state.getStringAttribute ("CHAOS", "0"), s.chaos);
    readFloat (state.getStringAttribute ("ARP_ISON", "0"), s.arpOn);
    readFloat (state.getStringAttribute ("ARP_ISSYNC", "0"), s.arpSync);
    readFloat (state.getStringAttribute ("ARP_SPEED", "0"), s.arpSpeed);
    readFloat (state.getStringAttribute ("ARP_SPEEDSYNC", "0"), s.arpSpeedSync);
    readFloat (state.getStringAttribute ("ARP_PATTERN", "0"), s.arpPattern);
    readFloat (state.getStringAttribute ("ARP_RANGE", "0"), s.arpRange);

    // Every setting is limited to what its control allows: a damaged state must neither drive the
    // effects past their design range nor select a mode, theme or step that does not exist.
    s = s.limitedToControls();
    fields.velocityMode = juce::jlimit (0, 1, fields.velocityMode);
    fields.ccMode = juce::jlimit (0, maxCcMode, fields.ccMode);
    fields.colourTheme = juce::jlimit (0, maxTheme, fields.colourTheme);
    fields.sidechainOn = juce::jlimit (0, 1, fields.sidechainOn);
    if (fields.guiScale != 0.0f) // 0 stands for "no size stored" and becomes the full size
        fields.guiScale = juce::jlimit (minGuiScale, 1.0f, fields.guiScale);

    keepValuesThatAreNotNumbers (state, currentParameters);

    // States before the version mark stored the preset as a pack and a bare name.
    auto* second = state.getChildElement (1);
    if (second != nullptr && !second->getTagName().equalsIgnoreCase ("ArpParameters") &&
        state.hasAttribute ("P1") && state.hasAttribute ("P2") && !state.hasAttribute (versionKey))
    {
        fields.presetPath = presetRoot.getChildFile (state.getStringAttribute ("P1"))
                                .getChildFile (state.getStringAttribute ("P2") + ".tovu")
                                .getFullPathName();
    }

    // The chorus parameter follows the chorus level of the editor, never the state.
    keepCurrentValue (state, nullptr, chorusParameterID, currentParameters);
}
