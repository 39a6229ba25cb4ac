/*
 * Gives the browser its typeface, its icons recoloured from black to the requested colour, and its
 * swatch colours. White is handled here; every other letter goes to the tag colours.
 */
#include "synth/presets/PresetBrowserLook.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/presets/DataFolders.h"

namespace PresetBrowserLook
{
juce::Font font (float height)
{
    return EmbeddedAssets::getFont (height);
}

std::unique_ptr<juce::Drawable> icon (const juce::String& fileName, juce::Colour colour)
{
    auto drawable = EmbeddedAssets::getDrawable (fileName);
    // A missing icon stays null.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);
    return drawable;
}

juce::Colour swatchColour (const juce::String& letter)
{
    if (letter == "w")
        return juce::Colours::white;
    return DataFolders::colourForTag (letter);
}
} // namespace PresetBrowserLook
