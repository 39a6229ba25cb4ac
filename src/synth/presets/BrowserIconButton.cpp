/*
 * Keeps the button's icon as a drawable, rebuilt in the current colour whenever the icon name or
 * colour changes. Painting picks one face in a fixed order: a swatch when one is set, else the
 * text label, else the icon.
 */
#include "synth/presets/BrowserIconButton.h"

#include "synth/presets/PresetBrowserLook.h"

BrowserIconButton::BrowserIconButton (const juce::String& name, const juce::String& icon, juce::Colour c)
    : juce::Button (name)
    , colour (c)
{
    setIcon (icon);
}

void BrowserIconButton::setIcon (const juce::String& icon)
{
    iconFile = icon;
    // An empty name leaves no drawable, so nothing is painted unless a swatch or label is set.
    drawable = iconFile.isEmpty() ? nullptr : PresetBrowserLook::icon (iconFile, colour);
    repaint();
}

void BrowserIconButton::setIconColour (juce::Colour newColour)
{
    colour = newColour;
    // The colour is baked into the drawable, so it is rebuilt from the stored name rather than
    // recoloured.
    setIcon (iconFile);
}

void BrowserIconButton::setSwatch (juce::Colour swatchColour)
{
    swatch = swatchColour;
    repaint();
}

void BrowserIconButton::setLabel (const juce::String& newLabel, float textHeight)
{
    label = newLabel;
    labelHeight = textHeight;
    repaint();
}

void BrowserIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    // A disabled button draws at 0.35, while hover, press or the on state draw at full opacity and
    // rest draws at 0.75.
    const float opacity = !isEnabled() ? 0.35f : (highlighted || down || getToggleState() ? 1.0f : 0.75f);

    if (!swatch.isTransparent())
    {
        // The swatch circle is 4 px smaller than the shorter side (30 for a 40 x 34 button) and
        // ignores the opacity above.
        const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight()) - 4.0f;
        const auto dot = bounds.withSizeKeepingCentre (side, side);
        g.setColour (swatch);
        g.fillEllipse (dot);
        g.setColour (juce::Colours::white.withAlpha (highlighted ? 1.0f : 0.5f));
        g.drawEllipse (dot, 1.5f);
        return;
    }
    if (label.isNotEmpty())
    {
        if (highlighted)
        {
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRoundedRectangle (bounds, 4.0f);
        }
        g.setColour (colour.withMultipliedAlpha (opacity));
        g.setFont (PresetBrowserLook::font (labelHeight));
        g.drawText (label, bounds.reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);
        return;
    }
    if (drawable != nullptr)
        drawable->drawWithin (g, bounds, juce::RectanglePlacement::centred, opacity);
}
