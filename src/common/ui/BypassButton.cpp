/*
 * Sets up the bypass control on IconButton and draws its icon, brighter while hovered.
 */
#include "common/ui/BypassButton.h"

BypassButton::BypassButton (ScopeReadout* scopeReadout)
    : IconButton (scopeReadout, scopeReadout != nullptr ? "icon_bypass.svg" : juce::String())
{
    setComponentID ("BYPASS");
    readoutText = "BYPASS";
}

void BypassButton::paint (juce::Graphics& g)
{
    // In the effect strip the icon is null, so nothing is drawn.
    drawIcon (g, getIcon(), getLocalBounds().toFloat(), hovered ? 1.0f : 0.8f);
}
