/*
 * Reset icon button with component ID RES and RESET as its readout text.
 */
#include "synth/editor/ResetButton.h"

ResetButton::ResetButton (ScopeReadout& scopeReadout)
    : IconButton (&scopeReadout, "icon_reset.svg")
{
    setComponentID ("RES");
    readoutText = "RESET";
}

void ResetButton::paint (juce::Graphics& g)
{
    // Dimmed to 0.65 opacity unless hovered.
    drawIcon (g, getIcon(), getLocalBounds().toFloat(), hovered ? 1.0f : 0.65f);
}
