/*
 * Loads one embedded SVG into a light and a dark copy at construction and picks one when painting.
 * Hovering sets the highlight and shows or hides the scope readout. A click fires onClick on mouse
 * down rather than on release.
 */
#include "common/ui/IconButton.h"

#include "common/ui/EmbeddedAssets.h"

IconButton::IconButton (ScopeReadout* scopeReadout, const juce::String& iconFile)
    : readout (scopeReadout)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (iconFile.isNotEmpty())
        loadIcon (iconFile);
}

void IconButton::loadIcon (const juce::String& iconFile)
{
    // A missing or unparsable file leaves both forms null, so drawIcon then draws nothing.
    if (auto icon = EmbeddedAssets::getDrawable (iconFile))
    {
        lightForm = recoloured (*icon, true);
        darkForm = recoloured (*icon, false);
    }
}

std::unique_ptr<juce::Drawable> IconButton::recoloured (const juce::Drawable& icon, bool light)
{
    auto copy = icon.createCopy();
    if (light)
        copy->replaceColour (juce::Colours::black, juce::Colours::white);
    else
        copy->replaceColour (juce::Colours::white, juce::Colours::black);
    return copy;
}

void IconButton::drawIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> bounds,
                           float opacity)
{
    if (icon != nullptr)
        icon->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, opacity);
}

void IconButton::setLightIcon (bool shouldBeLight)
{
    if (lightIcon != shouldBeLight)
    {
        lightIcon = shouldBeLight;
        repaint();
    }
}

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    // getReadoutText is virtual, so a subclass can show text that changes with its state.
    if (readout != nullptr)
        readout->show (getReadoutText());
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    if (readout != nullptr)
        readout->hide();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
