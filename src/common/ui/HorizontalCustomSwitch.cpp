#include "common/ui/HorizontalCustomSwitch.h"

#include "common/ui/VireoSlidersLookAndFeel.h"
#include "common/ui/VireoUIConstants.h"

HorizontalCustomSwitch::HorizontalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf)
    : juce::ToggleButton (name)
    , switchLookAndFeel (sliderLaf)
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setLookAndFeel (&sliderLaf);
}

int HorizontalCustomSwitch::getHandleOffset() const noexcept
{
    const int imageWidth = handleImage.isValid() ? handleImage.getWidth() : 54;
    return getToggleState() ? getWidth() - imageWidth : 0;
}

void HorizontalCustomSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    handleImage = switchLookAndFeel.getSwitchImageH();
    juce::Path clip;
    clip.addRoundedRectangle (VireoUIConstants::shadowCutterBoundsSwitchH, VireoUIConstants::sliderCorner);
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
