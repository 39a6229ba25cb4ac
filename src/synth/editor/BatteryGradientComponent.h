#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The battery gauge behind the panel: two bars either side of the battery fader that drain with it,
// seen through a window in the panel art.
class BatteryGradientComponent : public juce::Component
{
public:
    explicit BatteryGradientComponent (juce::Slider* batterySlider);

    void paint (juce::Graphics& g) override;

    // The fader whose position the bars follow (null: full bars).
    void setBatterySlider (juce::Slider* slider) noexcept { batterySlider = slider; }

    // The two bars for a normalised battery position p, in this component's coordinates.
    std::array<juce::Rectangle<float>, 2> getBars (float p) const;

private:
    juce::Slider* batterySlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatteryGradientComponent)
};
