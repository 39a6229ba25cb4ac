#pragma once

#include "synth/engine/KeyboardMap.h"
#include "synth/engine/ScalaScale.h"

#include <juce_data_structures/juce_data_structures.h>

class GlobalSynth;

// The player's tuning and MPE switch: the scale and keyboard map texts (kept whole, so a session
// moved to another machine plays the same), their names, and whether MPE is on. Loading builds the
// engine's tuning table here, on the message thread, and publishes it; a file that is refused
// changes nothing. The host state carries all of it as one child element; presets never do.
class PlayerTuning
{
public:
    // Child element of the host state's root, present only when a tuning or MPE is in use.
    static constexpr const char* stateTag = "TUNING";

    explicit PlayerTuning (GlobalSynth& engine);

    // Loads a ".scl" file (kept with the current keyboard map) / a ".kbm" file (applied to the
    // current scale, or to standard twelve-tone tuning when there is none). On failure the result
    // says why in one line and nothing changes.
    juce::Result loadScaleFile (const juce::File& file);
    juce::Result loadKeyboardMapFile (const juce::File& file);

    // The same from text; name is what the player sees (the file name without extension).
    juce::Result setScale (const juce::String& text, const juce::String& name);
    juce::Result setKeyboardMap (const juce::String& text, const juce::String& name);

    // Back to standard tuning: no scale, no keyboard map.
    void setStandardTuning();
    bool isStandardTuning() const noexcept { return scaleText.isEmpty() && mapText.isEmpty(); }

    // Names of the scale and map in use (empty when none).
    const juce::String& getScaleName() const noexcept { return scaleName; }
    const juce::String& getKeyboardMapName() const noexcept { return mapName; }
    // One line for the player: "Standard tuning", "19-tone equal", "19-tone equal, map: wide".
    juce::String describe() const;

    void setMpeEnabled (bool shouldBeOn);
    bool isMpeEnabled() const noexcept;

    // Adds the state child to the tree a host state is written from (nothing when standard tuning
    // and MPE off, so such a state is exactly what it was before tunings existed).
    void writeState (juce::ValueTree& state) const;
    // Takes the state child out of a restored root and applies it; a root without one means
    // standard tuning and MPE off. Texts that no longer parse leave standard tuning.
    void restoreState (juce::XmlElement& root);

private:
    juce::Result apply (const juce::String& newScaleText, const juce::String& newMapText);

    GlobalSynth& engine;
    juce::String scaleText, scaleName, mapText, mapName;

    JUCE_DECLARE_NON_COPYABLE (PlayerTuning)
};
