#include "synth/editor/SquaredButton.h"

#include "synth/editor/ThemePalette.h"

SquaredButton::SquaredButton (const juce::String& name, juce::Colour c, ScopeReadout& scopeReadout)
    : IconButton (&scopeReadout, {})
    , colour (c)
{
    setName (name);
    setComponentID (name);
    const int index = ThemePalette::indexOfButton (name);
    if (index >= 0)
        readoutText = ThemePalette::get (index).readout;
}

void SquaredButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour);
    g.fillRoundedRectangle (bounds, 0.2f * bounds.getWidth());
    if (hovered)
    {
        // A thin light ring so the square under the mouse stands out on every theme.
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawRoundedRectangle (bounds.reduced (1.0f), 0.2f * bounds.getWidth(), 1.5f);
    }
}

void SquaredButton::mouseDown (const juce::MouseEvent& e)
{
    if (readout != nullptr)
        readout->show (readoutText);
    IconButton::mouseDown (e);
}
