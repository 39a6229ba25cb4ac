#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VireoSlidersLookAndFeel;

// A sideways two-position switch that draws only its handle: left when off, right when on. Its name
// and component ID are the parameter ID it edits.
//
// Two variants: the synthesizer's (themed handles from its look-and-feel) and the effect strip's
// (its own handle image and keys always passed on to the host).
class HorizontalCustomSwitch : public juce::ToggleButton
{
public:
    // The synthesizer's switch (76 x 32, handles 54 x 36 from the look-and-feel's theme).
    HorizontalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);
    // The effect strip's switch (70 x 28, its own 54 x 28 handle "fx_switch_h.png").
    explicit HorizontalCustomSwitch (const juce::String& name);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    // The effect strip's switch never takes a key: the host's shortcuts keep working.
    bool keyPressed (const juce::KeyPress& key) override;

    // Offset of the handle from the left for the current state.
    int getHandleOffset() const noexcept;

    bool isPlugInVariant() const noexcept { return switchLookAndFeel == nullptr; }

    std::function<void()> onMouseEnter;

private:
    VireoSlidersLookAndFeel* switchLookAndFeel = nullptr; // null in the effect strip
    juce::Image handleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalCustomSwitch)
};
