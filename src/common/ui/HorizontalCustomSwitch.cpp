/*
 * Draws a sideways toggle as a handle image slid to the left or right edge, clipped to a rounded
 * shadow area. The synthesizer variant fetches its handle from the look-and-feel on every paint.
 * The effect strip variant loads its own image once and refuses keys.
 */
#include "common/ui/HorizontalCustomSwitch.h"

#include "common/ui/EmbeddedAssets.h"
#include "common/ui/VireoSlidersLookAndFeel.h"
#include "common/ui/VireoUIConstants.h"

HorizontalCustomSwitch::HorizontalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf)
    : juce::ToggleButton (name)
    , switchLookAndFeel (&sliderLaf)
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setLookAndFeel (&sliderLaf);
}

HorizontalCustomSwitch::HorizontalCustomSwitch (const juce::String& name)
    : juce::ToggleButton (name)
    , handleImage (EmbeddedAssets::getImage ("fx_switch_h.png"))
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int HorizontalCustomSwitch::getHandleOffset() const noexcept
{
    // 54 is the handle width used when no image is loaded; for example, a 76-wide switch puts the
    // handle at 22 when on.
    const int imageWidth = handleImage.isValid() ? handleImage.getWidth() : 54;
    return getToggleState() ? getWidth() - imageWidth : 0;
}

void HorizontalCustomSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    if (switchLookAndFeel != nullptr)
        handleImage = switchLookAndFeel->getSwitchImageH();
    juce::Path clip;
    // The variant chooses the clip: the effect strip's shadow bounds and corner, or else the
    // synthesizer's.
    if (isPlugInVariant())
        clip.addRoundedRectangle (VireoUIConstants::fxSwitchShadowBoundsH, VireoUIConstants::fxCorner);
    else
        clip.addRoundedRectangle (VireoUIConstants::shadowCutterBoundsSwitchH,
                                  VireoUIConstants::sliderCorner);
    g.reduceClipRegion (clip);
    if (handleImage.isValid())
        g.drawImageAt (handleImage, getHandleOffset(), 0);
}

void HorizontalCustomSwitch::mouseEnter (const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseEnter (e);
    if (onMouseEnter)
        onMouseEnter();
}

bool HorizontalCustomSwitch::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on up the component chain.
    if (isPlugInVariant())
        return false;
    return juce::ToggleButton::keyPressed (key);
}
