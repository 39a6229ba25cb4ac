/*
 * Flips a shared velocity mode between 0 and 1 on each press, shows the new state on the scope
 * readout, and draws the icon dimmed to 0.65 while it is off.
 */
#include "synth/editor/VelocityButton.h"

VelocityButton::VelocityButton (int& mode, ScopeReadout& scopeReadout)
    : IconButton (&scopeReadout, "icon_velocity.svg")
    , velocityMode (mode)
{
    setComponentID ("VEL");
    lightIcon = true;
}

juce::String VelocityButton::getReadoutText() const
{
    return velocityMode == 1 ? "VELOCITY: ON" : "VELOCITY: OFF";
}

void VelocityButton::paint (juce::Graphics& g)
{
    drawIcon (g, getIcon(), getLocalBounds().toFloat(), velocityMode == 1 ? 1.0f : 0.65f);
}

void VelocityButton::mouseDown (const juce::MouseEvent& e)
{
    // Assumes the mode holds 0 or 1, since 1 - 0 = 1 and 1 - 1 = 0.
    velocityMode = 1 - velocityMode;
    if (readout != nullptr)
        readout->show (getReadoutText());
    repaint();
    IconButton::mouseDown (e);
}
