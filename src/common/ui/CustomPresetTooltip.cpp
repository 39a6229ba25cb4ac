/*
 * A passive text bubble that repaints only when its text changes and sizes its font from its own
 * height.
 */
#include "common/ui/CustomPresetTooltip.h"

#include "common/ui/EmbeddedAssets.h"

CustomPresetTooltip::CustomPresetTooltip()
{
    // Clicks fall through to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void CustomPresetTooltip::setText (const juce::String& newText)
{
    if (text != newText)
    {
        text = newText;
        repaint();
    }
}

void CustomPresetTooltip::paint (juce::Graphics& g)
{
    const auto bubble = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (bubble, 6.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (bubble, 6.0f, 1.0f);
    // Example: a 30-pixel-high bubble with heightFactor 0.6 gets a font (30 - 2) * 0.6 = 16.8
    // pixels high.
    g.setFont (EmbeddedAssets::getFont ((static_cast<float> (getHeight()) - 2.0f) * heightFactor));
    g.drawText (text, bubble, juce::Justification::centred, true);
}
