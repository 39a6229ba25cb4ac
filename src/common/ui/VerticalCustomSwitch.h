#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VireoSlidersLookAndFeel;

// A two-position switch that draws only its handle: up when on, down when off. Its name and
// component ID are the parameter ID it edits.
//
// Two variants: the synthesizer's (themed handles from its look-and-feel) and the effect strip's
// (its own handle image, a smaller clip window, and keys always passed on to the host).
class VerticalCustomSwitch : public juce::ToggleButton
{
public:
    // The synthesizer's switch (34 x 84, handles 34 x 60 from the look-and-feel's theme).
    VerticalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);
    // The effect strip's switch (28 x 66, its own 30 x 46 handle "fx_switch_v.png").
    explicit VerticalCustomSwitch (const juce::String& name);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    // The effect strip's switch never takes a key: the host's shortcuts keep working.
    bool keyPressed (const juce::KeyPress& key) override;

    // Offset of the handle from the top for the current state.
    int getHandleOffset() const noexcept;

    bool isPlugInVariant() const noexcept { return switchLookAndFeel == nullptr; }

private:
    VireoSlidersLookAndFeel* switchLookAndFeel = nullptr; // null in the effect strip
    juce::Image handleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalCustomSwitch)
};
