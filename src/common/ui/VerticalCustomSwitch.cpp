/*
 * Draws a two-position switch's handle image, at the top when the switch is on and at the bottom
 * when it is off, clipped to a rounded window. The synthesizer variant takes its handle from the
 * look-and-feel at every paint. The effect strip variant loads "fx_switch_v.png" once and turns
 * down all keys.
 */
#include "common/ui/VerticalCustomSwitch.h"

#include "common/ui/EmbeddedAssets.h"
#include "common/ui/VireoSlidersLookAndFeel.h"
#include "common/ui/VireoUIConstants.h"

VerticalCustomSwitch::VerticalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf)
    : juce::ToggleButton (name)
    , switchLookAndFeel (&sliderLaf)
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setLookAndFeel (&sliderLaf);
}

VerticalCustomSwitch::VerticalCustomSwitch (const juce::String& name)
    : juce::ToggleButton (name)
    , handleImage (EmbeddedAssets::getImage ("fx_switch_v.png"))
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int VerticalCustomSwitch::getHandleOffset() const noexcept
{
    // Without artwork the geometry of the intended handle (60 or 46 pixels high) still holds.
    const int fallbackHeight = isPlugInVariant() ? 46 : 60;
    const int imageHeight = handleImage.isValid() ? handleImage.getHeight() : fallbackHeight;
    // When off, the handle sits at the bottom. Example: an 84-high switch with a 60-high handle
    // puts it at 24.
    return getToggleState() ? 0 : getHeight() - imageHeight;
}

void VerticalCustomSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    juce::Path clip;
    if (switchLookAndFeel != nullptr)
    {
        // The handle is fetched at every paint so a theme change shows on the next repaint.
        handleImage = switchLookAndFeel->getSwitchImage();
        clip.addRoundedRectangle (VireoUIConstants::shadowCutterBoundsSwitch, VireoUIConstants::sliderCorner);
    }
    else
    {
        clip.addRoundedRectangle (VireoUIConstants::fxSwitchShadowBounds, VireoUIConstants::fxCorner);
    }
    g.reduceClipRegion (clip);
    if (handleImage.isValid())
        g.drawImageAt (handleImage, 0, getHandleOffset());
}

bool VerticalCustomSwitch::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unhandled, so it passes on to the parent components and the
    // host.
    if (isPlugInVariant())
        return false;
    return juce::ToggleButton::keyPressed (key);
}
