/*
 * Paints a theme-picker square in its fixed colour and shows the theme's readout text on click.
 * The panel marks the theme in use through setCurrent, which shrinks the square and adds a full
 * white ring; hover alone draws a fainter ring.
 */
#include "synth/editor/SquaredButton.h"

#include "synth/editor/ThemePalette.h"

SquaredButton::SquaredButton (const juce::String& name, juce::Colour c, ScopeReadout& scopeReadout)
    : IconButton (&scopeReadout, {})
    , colour (c)
{
    setName (name);
    setComponentID (name);
    // A name not found in ThemePalette leaves the base class's readout text.
    const int index = ThemePalette::indexOfButton (name);
    if (index >= 0)
        readoutText = ThemePalette::get (index).readout;
}

void SquaredButton::setCurrent (bool isCurrent)
{
    if (current != isCurrent)
    {
        current = isCurrent;
        repaint();
    }
}

void SquaredButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The current theme's square shrinks inside a ring; the others fill their box.
    const auto square = current ? bounds.reduced (4.0f) : bounds.reduced (1.0f);
    const float corner = 0.2f * square.getWidth();
    g.setColour (colour);
    g.fillRoundedRectangle (square, corner);
    g.setColour (juce::Colours::white.withAlpha (0.45f)); // the edge that keeps a black square visible
    g.drawRoundedRectangle (square.reduced (0.5f), corner, 1.0f);
    if (current || hovered)
    {
        g.setColour (juce::Colours::white.withAlpha (current ? 1.0f : 0.7f));
        // The ring follows the box itself, with a corner a quarter of its width.
        g.drawRoundedRectangle (bounds.reduced (1.0f), 0.25f * bounds.getWidth(), 2.0f);
    }
}

void SquaredButton::mouseDown (const juce::MouseEvent& e)
{
    if (readout != nullptr)
        readout->show (readoutText);
    IconButton::mouseDown (e);
}
