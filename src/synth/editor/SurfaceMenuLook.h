#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pop-up menus in the look of the other pop-ups (SurfaceStyle): the theme's dark surface with an
// edge in its accent, light words at the pop-ups' text size, the highlighted entry under a band of
// the accent. The theme is read at every paint from the index it is given.
class SurfaceMenuLook : public juce::LookAndFeel_V4
{
public:
    // themeIndex must outlive the look (the processor's colour theme).
    explicit SurfaceMenuLook (const int& themeIndex);

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override { return 6; }

private:
    const int& theme;
};
