#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small black bubble with a white outline and one line of centred text; its owner places it and
// sets the text.
class CustomPresetTooltip : public juce::Component
{
public:
    CustomPresetTooltip();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

    float heightFactor = 0.6f; // font height as a share of the bubble's inner height

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPresetTooltip)
};
