#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VireoSlidersLookAndFeel;

// A fader that draws only its cap, sliding inside a rounded clip window; the slot and scale belong to
// the panel art. Holding the command (ctrl) key while dragging moves it finely. Its name and component
// ID are the parameter ID it edits.
//
// Two variants: the synthesizer's (themed caps from its look-and-feel, stepped and dimmed drawing)
// and the effect strip's (one cap image of its own, a smaller clip window, and a hover rule: the
// pointer grabs the fader only over its slot).
class VerticalCustomSlider : public juce::Slider
{
public:
    // The synthesizer's fader (34 x 276, caps 34 x 82 from the look-and-feel's theme).
    VerticalCustomSlider (const juce::String& name, VireoSlidersLookAndFeel& sliderLaf);
    // The effect strip's fader (30 x 262, its own 30 x 68 cap "fx_cap.png").
    explicit VerticalCustomSlider (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

    // Vertical offset of the cap for a raw offset, with the stepped snapping applied when set.
    static float snapCapOffset (float rawOffset) noexcept;

    // Offset of the cap for the current value (what paint draws), in pixels from the top.
    int getCapOffset();

    std::function<void()> onMouseEnter;
    bool stepped = false; // the cap snaps to the fixed positions of a stepped scale
    bool dimmed = false;  // a 15 % black veil: the control does nothing at the moment

    float getCachedProportion() const noexcept { return cachedProportion; }
    bool isPlugInVariant() const noexcept { return sliderLookAndFeel == nullptr; }
    // Effect strip: whether the pointer is over the fader's slot (where it grabs the cap).
    bool isHovered() const noexcept { return hovered; }

private:
    void setUp (const juce::String& name);

    VireoSlidersLookAndFeel* sliderLookAndFeel = nullptr; // null in the effect strip
    float cachedProportion = 0.0f;                        // 1 - normalised position, refreshed at every paint
    juce::Image capImage;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalCustomSlider)
};
