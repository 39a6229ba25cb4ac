/*
 * Keeps the player's scale and keyboard map texts and turns them into a tuning table for the
 * engine. Every change goes through apply, which parses both texts, builds a TuningTable and
 * publishes it to engine.tuning, or publishes null for standard tuning. Stored texts and names
 * change only after apply succeeds, so a refused text leaves the previous tuning both published
 * and stored. writeState and restoreState carry the texts, names and MPE switch as one child of
 * the host state.
 */
#include "synth/PlayerTuning.h"

#include "synth/engine/GlobalSynth.h"
#include "synth/engine/TuningTable.h"

namespace
{
constexpr const char* scaleAttribute = "SCALE";
constexpr const char* scaleNameAttribute = "SCALENAME";
constexpr const char* mapAttribute = "MAP";
constexpr const char* mapNameAttribute = "MAPNAME";
constexpr const char* mpeAttribute = "MPE";
} // namespace

PlayerTuning::PlayerTuning (GlobalSynth& engineToTune)
    : engine (engineToTune)
{
}

juce::Result PlayerTuning::apply (const juce::String& newScaleText, const juce::String& newMapText)
{
    ScalaScale scale;
    KeyboardMap map;
    // Each text is parsed only when present, and the first parse failure returns before anything
    // is published.
    if (newScaleText.isNotEmpty())
        if (auto parsed = ScalaScale::parse (newScaleText, scale); parsed.failed())
            return parsed;
    if (newMapText.isNotEmpty())
        if (auto parsed = KeyboardMap::parse (newMapText, map); parsed.failed())
            return parsed;

    // Both texts empty means standard tuning, published as a null table.
    if (newScaleText.isEmpty() && newMapText.isEmpty())
    {
        engine.tuning.publish (nullptr);
        return juce::Result::ok();
    }

    auto table = std::make_unique<TuningTable>();
    // An absent text is passed as a null pointer rather than as an empty parsed object.
    auto built = TuningTable::build (newScaleText.isNotEmpty() ? &scale : nullptr,
                                     newMapText.isNotEmpty() ? &map : nullptr, *table);
    if (built.failed())
        return built;
    // A table that maps no key is refused like a parse error, and the current tuning stays
    // published.
    if (table->getNumMappedKeys() == 0)
        return juce::Result::fail ("this tuning leaves every key silent");

    engine.tuning.publish (std::move (table));
    return juce::Result::ok();
}

juce::Result PlayerTuning::setScale (const juce::String& text, const juce::String& name)
{
    // Whitespace-only text is refused here; passed to apply, an empty text would instead mean no
    // scale.
    if (text.trim().isEmpty())
        return juce::Result::fail ("the scale is empty");
    // The table is built with the map currently held, so loading a scale keeps that map.
    auto result = apply (text, mapText);
    if (result.wasOk())
    {
        scaleText = text;
        scaleName = name;
    }
    return result;
}

juce::Result PlayerTuning::setKeyboardMap (const juce::String& text, const juce::String& name)
{
    if (text.trim().isEmpty())
        return juce::Result::fail ("the keyboard map is empty");
    auto result = apply (scaleText, text);
    if (result.wasOk())
    {
        mapText = text;
        mapName = name;
    }
    return result;
}

juce::Result PlayerTuning::loadScaleFile (const juce::File& file)
{
    juce::String text;
    if (auto read = ScalaScale::readTextFile (file, ScalaScale::maxFileBytes, "scale", text); read.failed())
        return read;
    auto result = setScale (text, file.getFileNameWithoutExtension());
    // The file name is put in front of a failure, so the one-line message says which file was
    // refused.
    return result.wasOk() ? result
                          : juce::Result::fail (file.getFileName() + ": " + result.getErrorMessage());
}

juce::Result PlayerTuning::loadKeyboardMapFile (const juce::File& file)
{
    juce::String text;
    if (auto read = ScalaScale::readTextFile (file, KeyboardMap::maxFileBytes, "keyboard map", text);
        read.failed())
        return read;
    auto result = setKeyboardMap (text, file.getFileNameWithoutExtension());
    return result.wasOk() ? result
                          : juce::Result::fail (file.getFileName() + ": " + result.getErrorMessage());
}

void PlayerTuning::setStandardTuning()
{
    // Texts and names are cleared together, so isStandardTuning becomes true.
    scaleText = scaleName = mapText = mapName = {};
    engine.tuning.publish (nullptr);
}

juce::String PlayerTuning::describe() const
{
    if (isStandardTuning())
        return "Standard tuning";
    juce::String text = scaleText.isNotEmpty() ? scaleName : juce::String ("Standard scale");
    if (mapText.isNotEmpty())
        text << ", map: " << mapName;
    return text;
}

void PlayerTuning::setMpeEnabled (bool shouldBeOn)
{
    engine.mpeEnabled = shouldBeOn;
}

bool PlayerTuning::isMpeEnabled() const noexcept
{
    return engine.mpeEnabled.load();
}

void PlayerTuning::writeState (juce::ValueTree& state) const
{
    // Standard tuning with MPE off writes no child at all.
    if (isStandardTuning() && !isMpeEnabled())
        return;

    juce::ValueTree child (stateTag);
    child.setProperty (mpeAttribute, isMpeEnabled() ? 1 : 0, nullptr);
    if (scaleText.isNotEmpty())
    {
        child.setProperty (scaleAttribute, scaleText, nullptr);
        child.setProperty (scaleNameAttribute, scaleName, nullptr);
    }
    if (mapText.isNotEmpty())
    {
        child.setProperty (mapAttribute, mapText, nullptr);
        child.setProperty (mapNameAttribute, mapName, nullptr);
    }
    state.appendChild (child, nullptr);
}

void PlayerTuning::restoreState (juce::XmlElement& root)
{
    auto* child = root.getChildByName (stateTag);
    if (child == nullptr)
    {
        // A root without the child resets both tuning and MPE, so such a state does not inherit
        // the current ones.
        setStandardTuning();
        setMpeEnabled (false);
        return;
    }

    // MPE is restored even when the texts below fail to parse.
    setMpeEnabled (child->getIntAttribute (mpeAttribute) != 0);

    const auto newScale = child->getStringAttribute (scaleAttribute);
    const auto newMap = child->getStringAttribute (mapAttribute);
    // Missing attributes read as empty strings, which apply treats as absent texts.
    if (apply (newScale, newMap).wasOk())
    {
        scaleText = newScale;
        // A name is kept only for a text that is present.
        scaleName = newScale.isNotEmpty() ? child->getStringAttribute (scaleNameAttribute) : juce::String();
        mapText = newMap;
        mapName = newMap.isNotEmpty() ? child->getStringAttribute (mapNameAttribute) : juce::String();
    }
    else
    {
        setStandardTuning();
    }

    // The child is taken out of the root because setStateInformation later builds the parameter
    // tree from this same XML.
    root.removeChildElement (child, true);
}
