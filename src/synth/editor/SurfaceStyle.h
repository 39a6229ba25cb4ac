#pragma once

#include "synth/editor/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The look every surface around the main panel shares: the arpeggiator strip, the MIDI CC panel,
// the small slider pop-ups, the preset bar's menus. One dark, theme-tinted surface with an edge in
// the theme's accent, titles in the accent, words in a light grey, and off states in a dimmer grey;
// text sizes in design pixels of the 2174 x 836 canvas. Tests measure the text these sizes give at
// the smallest window and the contrast of each colour against its surface.
namespace SurfaceStyle
{
struct Colours
{
    juce::uint32 surface; // fill of the pop-up
    juce::uint32 edge;    // its outline and dividers
    juce::uint32 title;   // section names and selected choices (the theme's accent)
    juce::uint32 text;    // names of controls and choices
    juce::uint32 dim;     // controls that are off
};

// Theme index 0 grey, 1 blue, 2 purple, 3 orange, 4 black (as ThemePalette).
static constexpr std::array<Colours, 5> themes{ {
    { 0xff191b1e, 0xff6bd3ff, 0xff6bd3ff, 0xffe8e8e8, 0xff8c8f94 },
    { 0xff101b23, 0xff71cfe6, 0xff71cfe6, 0xffe6eef2, 0xff8597a3 },
    { 0xff1b1422, 0xffd58cdf, 0xffd58cdf, 0xffeee6f0, 0xff998da0 },
    { 0xff1f1710, 0xffea9b52, 0xffea9b52, 0xfff2ebe4, 0xffa0907f },
    { 0xff0c0c0c, 0xffdd424b, 0xffe2535b, 0xffe8e8e8, 0xff8a8a8a },
} };

inline const Colours& get (int themeIndex)
{
    return themes[static_cast<size_t> (juce::jlimit (0, static_cast<int> (themes.size()) - 1, themeIndex))];
}

// Font heights (ascent to descent) in design pixels. At the smallest window (838 px wide, 0.385 of
// the design) 30 draws words about 11.5 screen pixels high with capitals over 6.
static constexpr float textHeight = 30.0f;
static constexpr float titleHeight = 30.0f;
static constexpr float cornerRadius = 10.0f;
static constexpr float edgeThickness = 2.0f;

// The smallest window's scale of the design canvas.
static constexpr float smallestScale =
    static_cast<float> (PanelLayout::minWidth) / static_cast<float> (PanelLayout::designWidth);

// Fills and outlines a pop-up's box in the theme's colours.
inline void paintBox (juce::Graphics& g, juce::Rectangle<float> box, const Colours& colours)
{
    g.setColour (juce::Colour (colours.surface));
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (juce::Colour (colours.edge));
    g.drawRoundedRectangle (box.reduced (edgeThickness * 0.5f), cornerRadius, edgeThickness);
}
} // namespace SurfaceStyle
