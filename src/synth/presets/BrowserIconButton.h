#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A small button of the preset bar and the browser that draws one embedded icon (or a filled swatch,
// or a short text), dimmed until the mouse is over it. The component ID names the control for the
// hover help.
class BrowserIconButton : public juce::Button
{
public:
    // iconFile may be empty for a text or swatch button.
    BrowserIconButton (const juce::String& name, const juce::String& iconFile,
                       juce::Colour colour = juce::Colours::white);

    void setIcon (const juce::String& iconFile);
    void setIconColour (juce::Colour newColour);
    // A filled round swatch drawn instead of the icon (transparent: none).
    void setSwatch (juce::Colour swatchColour);
    // A text drawn instead of the icon.
    void setLabel (const juce::String& newLabel, float textHeight);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String iconFile, label;
    float labelHeight = 24.0f;
    juce::Colour colour, swatch{ juce::Colours::transparentBlack };
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserIconButton)
};
