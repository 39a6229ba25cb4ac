#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VireoSlidersLookAndFeel;

// A fader that draws only its cap, sliding inside a rounded clip window; the slot and scale belong to
// the panel art. Holding the command (ctrl) key while dragging moves it finely. Its name and component
// ID are the parameter ID it edits.
class VerticalCustomSlider : public juce::Slider
{
public:
    VerticalCustomSlider (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;

    // Vertical offset of the cap for a raw offset, with the stepped snapping applied when set.
    static float snapCapOffset (float rawOffset) noexcept;

    // Offset of the cap for the current value (what paint draws), in pixels from the top.
    int getCapOffset();

    std::function<void()> onMouseEnter;
    bool stepped = false; // the cap snaps to the fixed positions of a stepped scale
    bool dimmed = false;  // a 15 % black veil: the control does nothing at the moment

    float getCachedProportion() const noexcept { return cachedProportion; }

private:
    VireoSlidersLookAndFeel& sliderLookAndFeel;
    float cachedProportion = 0.0f; // 1 - normalised position, refreshed at every paint
    juce::Image capImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalCustomSlider)
};
