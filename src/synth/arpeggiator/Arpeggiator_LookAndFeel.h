#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Colours of the arpeggiator strip and of the small slider panels that share its slider. It draws
// nothing itself: the strip's parts read these values.
class Arpeggiator_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Colour panelColour{ 0xff333333 };    // fill of the strip; follows the theme
    juce::Colour inactiveColour{ 0xffb4b4b4 }; // everything that is off
    juce::Colour activeColour{ 0xffffffff };   // everything that is on
    float lineThickness = 2.0f;
    int themeIndex = 0;
};
