/*
 * Paints the battery's two fill bars at a height taken from a slider's position, filled with a
 * gradient, and lets mouse clicks pass through to whatever lies beneath.
 */
#include "synth/editor/BatteryGradientComponent.h"

BatteryGradientComponent::BatteryGradientComponent (juce::Slider* slider)
    : batterySlider (slider)
{
    setInterceptsMouseClicks (false, false);
}

std::array<juce::Rectangle<float>, 2> BatteryGradientComponent::getBars (float p) const
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // The bars never empty completely: an empty battery still shows the bottom 13 %.
    const float top = (1.0f - p) * 0.87f * h;
    // Example: at p = 0.5 the top is 0.435 h, so each bar fills the lower 56.5 % of the height;
    // one bar sits near the left edge and one near the right, each 17.3 % of the width.
    return { juce::Rectangle<float> (0.025f * w, top, 0.173f * w, h - top),
             juce::Rectangle<float> (0.781f * w, top, 0.173f * w, h - top) };
}

void BatteryGradientComponent::paint (juce::Graphics& g)
{
    // Without a slider, the bars are drawn full.
    const float p =
        batterySlider != nullptr
            ? static_cast<float> (batterySlider->valueToProportionOfLength (batterySlider->getValue()))
            : 1.0f;
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // The gradient runs from the top-left corner to a point a quarter of the width along the
    // bottom edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcacf4f), 0.0f, 0.0f, juce::Colour (0xff8e231d),
                                             0.25f * w, h, false));
    for (const auto& bar : getBars (p))
        g.fillRect (bar);
}
