#pragma once

#include "common/ui/IconButton.h"

// A small coloured square that picks a colour theme. Its component name and ID are the theme's
// button name ("DARK", "BLUE", ...). A thin light edge keeps the darkest square visible on the bar;
// the theme in use carries a ring.
class SquaredButton : public IconButton
{
public:
    SquaredButton (const juce::String& themeButtonName, juce::Colour colour, ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Marks the theme in use: a light ring around the square (set by the panel).
    void setCurrent (bool isCurrent);
    bool isCurrent() const noexcept { return current; }

    const juce::Colour colour;

private:
    bool current = false;

public:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquaredButton)
};
