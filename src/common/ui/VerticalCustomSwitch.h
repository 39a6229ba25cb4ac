#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VireoSlidersLookAndFeel;

// A two-position switch that draws only its handle: up when on, down when off. Its name and
// component ID are the parameter ID it edits.
class VerticalCustomSwitch : public juce::ToggleButton
{
public:
    VerticalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Offset of the handle from the top for the current state.
    int getHandleOffset() const noexcept;

private:
    VireoSlidersLookAndFeel& switchLookAndFeel;
    juce::Image handleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalCustomSwitch)
};
