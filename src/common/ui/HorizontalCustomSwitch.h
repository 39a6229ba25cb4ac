#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VireoSlidersLookAndFeel;

// A sideways two-position switch that draws only its handle: left when off, right when on. Its name
// and component ID are the parameter ID it edits.
class HorizontalCustomSwitch : public juce::ToggleButton
{
public:
    HorizontalCustomSwitch (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override;

    // Offset of the handle from the left for the current state.
    int getHandleOffset() const noexcept;

    std::function<void()> onMouseEnter;

private:
    VireoSlidersLookAndFeel& switchLookAndFeel;
    juce::Image handleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalCustomSwitch)
};
