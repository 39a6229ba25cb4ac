#pragma once

#include "synth/editor/SurfaceStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Colours of the arpeggiator strip and of the small slider panels that share its slider, from the
// theme's pop-up colours (SurfaceStyle). It draws nothing itself: the strip's parts read these values.
class Arpeggiator_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    Arpeggiator_LookAndFeel() { setThemeIndex (0); }

    void setThemeIndex (int index)
    {
        themeIndex = index;
        const auto& style = SurfaceStyle::get (index);
        panelColour = juce::Colour (style.surface);
        edgeColour = juce::Colour (style.edge);
        titleColour = juce::Colour (style.title);
        textColour = juce::Colour (style.text);
        inactiveColour = juce::Colour (style.dim);
        activeColour = juce::Colour (style.title);
    }

    juce::Colour panelColour;    // fill of the pop-up
    juce::Colour edgeColour;     // its outline and dividers
    juce::Colour titleColour;    // its title
    juce::Colour textColour;     // names of the controls while they are on
    juce::Colour inactiveColour; // everything that is off
    juce::Colour activeColour;   // the value and the lit icons while on
    float lineThickness = 3.0f;
    int themeIndex = 0;
};
