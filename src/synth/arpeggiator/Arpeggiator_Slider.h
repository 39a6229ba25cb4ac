#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The arpeggiator strip's small horizontal slider: a row of dots for a few stepped choices, or a line
// with a round thumb. It draws only with an Arpeggiator_LookAndFeel.
class Arpeggiator_Slider : public juce::Slider
{
public:
    // stepped: whole-number values 0 .. stepCount - 1 (at least two steps); showDots: draw the
    // choices as dots instead of a line and thumb.
    Arpeggiator_Slider (bool stepped, int stepCount, bool showDots);

    double snapValue (double attemptedValue, DragMode dragMode) override;
    void paint (juce::Graphics& g) override;

    // Centre of the thumb in pixels along the slider (what paint draws when active).
    float getThumbCentreX();

    const bool stepped;
    const int stepCount;
    const bool showDots;
    bool active = false; // draws the value in the active colour; off parks the thumb at the left

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator_Slider)
};
