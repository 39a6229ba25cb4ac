#include "common/ui/VerticalCustomSwitch.h"

#include "common/ui/VireoSlidersLookAndFeel.h"
#include "common/ui/VireoUIConstants.h"

VerticalCustomSwitch::VerticalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf)
    : juce::ToggleButton (name)
    , switchLookAndFeel (sliderLaf)
{
    setComponentID (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setLookAndFeel (&sliderLaf);
}

int VerticalCustomSwitch::getHandleOffset() const noexcept
{
    const int imageHeight = handleImage.isValid() ? handleImage.getHeight() : 60;
    return getToggleState() ? 0 : getHeight() - imageHeight;
}

void VerticalCustomSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    handleImage = switchLookAndFeel.getSwitchImage();
    juce::Path clip;
    clip.addRoundedRectangle (VireoUIConstants::shadowCutterBoundsSwitch, VireoUIConstants::sliderCorner);
    g.reduceClipRegion (clip);
    if (handleImage.isValid())
        g.drawImageAt (handleImage, 0, getHandleOffset());
}
