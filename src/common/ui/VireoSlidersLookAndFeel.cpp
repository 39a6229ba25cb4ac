/*
 * Keeps a theme index between 0 and numThemes − 1 and builds the names of the embedded images from
 * it. Example: theme 2 asks for "fader_cap_theme2.png".
 */
#include "common/ui/VireoSlidersLookAndFeel.h"

#include "common/ui/EmbeddedAssets.h"

void VireoSlidersLookAndFeel::setThemeIndex (int index) noexcept
{
    // An index out of range is ignored, and the previous theme stays.
    if (index >= 0 && index < numThemes)
        themeIndex = index;
}

juce::Image VireoSlidersLookAndFeel::getCapImage() const
{
    return EmbeddedAssets::getImage ("fader_cap_theme" + juce::String (themeIndex) + ".png");
}

juce::Image VireoSlidersLookAndFeel::getSwitchImage() const
{
    return EmbeddedAssets::getImage ("switch_v_theme" + juce::String (themeIndex) + ".png");
}

juce::Image VireoSlidersLookAndFeel::getSwitchImageH() const
{
    return EmbeddedAssets::getImage ("switch_h_theme" + juce::String (themeIndex) + ".png");
}
