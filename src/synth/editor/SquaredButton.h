#pragma once

#include "common/ui/IconButton.h"

// A small coloured square that picks a colour theme. Its component name and ID are the theme's
// button name ("DARK", "BLUE", ...).
class SquaredButton : public IconButton
{
public:
    SquaredButton (const juce::String& themeButtonName, juce::Colour colour, ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    const juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquaredButton)
};
