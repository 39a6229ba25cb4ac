/*
 * Draws a fader's cap image at a vertical offset worked out from its value, clipped to a rounded
 * window so the cap seems to sink into the panel's slot. In the synthesizer variant the cap image
 * comes from the look-and-feel at every paint, so a theme change shows on the next repaint. The
 * effect strip variant loads "fx_cap.png" once in its constructor. getCapOffset turns the inverted
 * value proportion into pixels, and snaps it to the stepped scale in the synthesizer variant only.
 * paint also refreshes cachedProportion. In the effect strip, every mouse move updates the hover
 * flag and the cursor.
 */
#include "common/ui/VerticalCustomSlider.h"

#include "common/ui/EmbeddedAssets.h"
#include "common/ui/VireoSlidersLookAndFeel.h"
#include "common/ui/VireoUIConstants.h"

#include <array>
#include <utility>

VerticalCustomSlider::VerticalCustomSlider (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf)
    : juce::Slider (name)
    , sliderLookAndFeel (&sliderLaf)
{
    setUp (name);
    setLookAndFeel (&sliderLaf);
}

VerticalCustomSlider::VerticalCustomSlider (const juce::String& name)
    : juce::Slider (name)
    , capImage (EmbeddedAssets::getImage ("fx_cap.png"))
{
    setUp (name);
}

void VerticalCustomSlider::setUp (const juce::String& name)
{
    setComponentID (name);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Command-drag (ctrl on Linux and Windows) gives fine, velocity-sensitive movement.
    setVelocityModeParameters (30.0, 0, 0.0, true, juce::ModifierKeys::commandModifier);
    // Plain drags stay linear. Because the swap key is enabled, holding command switches the drag
    // into velocity mode with sensitivity 30.
    setVelocityBasedMode (false);

    // The proportion is inverted: the maximum value gives 0, so the cap sits at the top, and the
    // minimum gives 1, so it sits at the bottom.
    cachedProportion = 1.0f - static_cast<float> (valueToProportionOfLength (getValue()));
}

float VerticalCustomSlider::snapCapOffset (float v) noexcept
{
    // A stepped scale has eleven marks; the cap rests on the mark above each interval's end.
    static constexpr std::array<std::pair<float, float>, 11> steps{ { { 9.0f, 9.0f },
                                                                      { 17.0f, 17.0f },
                                                                      { 26.0f, 26.0f },
                                                                      { 33.0f, 34.0f },
                                                                      { 42.0f, 43.0f },
                                                                      { 49.0f, 50.0f },
                                                                      { 57.0f, 58.0f },
                                                                      { 66.0f, 66.0f },
                                                                      { 74.0f, 74.0f },
                                                                      { 82.0f, 82.0f },
                                                                      { 89.0f, 90.0f } } };
    // Offsets of zero or less stay unchanged, so the cap rests at the top. Example: 30 falls in
    // the interval ending at 33 and returns 34. Anything above 89 is returned unchanged.
    if (v <= 0.0f)
        return v;
    for (const auto& [upper, target] : steps)
        if (v <= upper)
            return target;
    return v;
}

int VerticalCustomSlider::getCapOffset()
{
    // The travel is the fader height minus the cap height. Example: a 276-high fader with an
    // 82-high cap has 194 pixels of travel, so p = 0.5 gives 97.
    const float p = 1.0f - static_cast<float> (valueToProportionOfLength (getValue()));
    // Without artwork the geometry of the intended cap (82 or 68 pixels high) still holds.
    const float fallbackHeight = isPlugInVariant() ? 68.0f : 82.0f;
    const float imageHeight = capImage.isValid() ? static_cast<float> (capImage.getHeight()) : fallbackHeight;
    float v = p * (static_cast<float> (getHeight()) - imageHeight);
    if (stepped && !isPlugInVariant())
        v = snapCapOffset (v);
    // The cast drops the fractional part, so 97.8 becomes 97.
    return static_cast<int> (v);
}

void VerticalCustomSlider::paint (juce::Graphics& g)
{
    // The cap is fetched again at every paint so the current theme is always drawn.
    if (sliderLookAndFeel != nullptr)
        capImage = sliderLookAndFeel->getCapImage();
    cachedProportion = 1.0f - static_cast<float> (valueToProportionOfLength (getValue()));

    {
        // The saved state ends before the veil is drawn, so the veil is not limited by the cap's
        // clip window.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        if (isPlugInVariant())
            clip.addRoundedRectangle (VireoUIConstants::fxSliderShadowBounds, VireoUIConstants::fxCorner);
        else
            clip.addRoundedRectangle (VireoUIConstants::shadowCutterBounds, VireoUIConstants::sliderCorner);
        g.reduceClipRegion (clip);
        if (capImage.isValid())
            g.drawImageAt (capImage, 0, getCapOffset());
    }

    // Only the synthesizer variant draws the dimmed veil.
    if (dimmed && !isPlugInVariant())
    {
        g.setColour (juce::Colours::black.withAlpha (VireoUIConstants::dimmedAlpha));
        g.fillRoundedRectangle (VireoUIConstants::dimmedShadowBounds, VireoUIConstants::dimmedCorner);
    }
}

void VerticalCustomSlider::mouseEnter (const juce::MouseEvent& e)
{
    // The base handler runs first so the slider's own hover handling is kept before the callback
    // fires.
    juce::Slider::mouseEnter (e);
    if (onMouseEnter)
        onMouseEnter();
}

void VerticalCustomSlider::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);
    if (!isPlugInVariant())
        return;

    // e.y is in the fader's own coordinates. The slot is everything at or above 240 pixels from
    // the top.
    hovered = e.y <= VireoUIConstants::fxHoverThreshold;
    if (hovered)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (auto* parent = getParentComponent())
        setMouseCursor (parent->getMouseCursor());
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}
