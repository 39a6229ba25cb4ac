#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Look-and-feel shared by the synthesizer's faders and switches. It draws nothing itself: it carries
// the theme and hands out the theme's cap and handle images, which the controls slide inside their
// clip windows. Images are decoded the first time a theme asks for them.
class VireoSlidersLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int numThemes = 5;

    void setThemeIndex (int index) noexcept;
    int getThemeIndex() const noexcept { return themeIndex; }

    // Fader cap (34 x 82), vertical switch handle (34 x 60), horizontal switch handle (54 x 36) of
    // the current theme; invalid images when the artwork is missing.
    juce::Image getCapImage() const;
    juce::Image getSwitchImage() const;
    juce::Image getSwitchImageH() const;

private:
    int themeIndex = 0;
};
