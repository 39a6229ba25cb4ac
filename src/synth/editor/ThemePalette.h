#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The five colour themes of the synthesizer's window. Index 0 grey, 1 blue, 2 purple, 3 orange,
// 4 black; the processor stores the index.
namespace ThemePalette
{
static constexpr int numThemes = 5;

struct Theme
{
    const char* buttonName; // component name and ID of the theme's button
    juce::uint32 buttonColour;
    const char* readout;      // shown over the scope on hover and click
    juce::uint32 panelColour; // fill of the arpeggiator strip and the LFO-fade and chaos panels
    juce::uint32 dotColour;   // the two indicator dots
    // Background art: label colour, section names (accent A), logo (accent B) and their opacities.
    juce::uint32 labelColour, accentA, accentB;
    float labelOpacity, accentBOpacity, accentAOpacity;
};

static constexpr std::array<Theme, numThemes> themes{ {
    { "DARK", 0xff909090, "COLOR: GREY", 0xff4f4f4f, 0xff6bd3ff, 0xffffffff, 0xff2ed0ff, 0xff6bd3ff, 0.8f,
      0.6f, 1.0f },
    { "BLUE", 0xff71cfe6, "COLOR: BLUE", 0xff4d97ad, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0.8f,
      0.7f, 1.0f },
    { "PURPLE", 0xffd58cdf, "COLOR: PURPLE", 0xffa779ad, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0.8f,
      0.7f, 1.0f },
    { "ORANGE", 0xffea9b52, "COLOR: ORANGE", 0xffa76b37, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0.8f,
      0.7f, 1.0f },
    { "BLACK", 0xff181818, "COLOR: BLACK", 0xff333333, 0xffdd424b, 0xffffffff, 0xffdd424b, 0xffdd424b, 0.8f,
      0.7f, 1.0f },
} };

// Theme index of a theme button's name, or -1.
inline int indexOfButton (const juce::String& name)
{
    for (int i = 0; i < numThemes; ++i)
        if (name == themes[static_cast<size_t> (i)].buttonName)
            return i;
    return -1;
}

inline const Theme& get (int index)
{
    return themes[static_cast<size_t> (juce::jlimit (0, numThemes - 1, index))];
}
} // namespace ThemePalette
