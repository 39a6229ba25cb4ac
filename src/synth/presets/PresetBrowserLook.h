#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Colours, type and icons of the preset bar and the browser: a dark, calm panel in the program's
// typeface, white text and one green accent. Icons are embedded SVG drawings in black, recoloured
// here. Sizes are design pixels of the 2174 x 836 panel; the smallest window draws them at 0.385,
// so no text is smaller than 30 (about 11.5 screen pixels, capitals over 6).
namespace PresetBrowserLook
{
inline const juce::Colour panel{ 0xff141414 };         // browser background
inline const juce::Colour outline{ 0xff3a3a3a };       // browser outline and separators
inline const juce::Colour text{ 0xffffffff };          // row and label text
inline const juce::Colour dimText{ 0xffb4b4b4 };       // secondary text (contrast 9:1 on the panel)
inline const juce::Colour rowHover{ 0xff343434 };      // preset row under the mouse
inline const juce::Colour rowCurrent{ 0xff4d4d4d };    // current preset row
inline const juce::Colour band{ 0xff242424 };          // band of the confirmation panels
inline const juce::Colour accent{ 0xff65ff82 };        // confirm, shop
inline const juce::Colour failure{ 0xffff6b6b };       // failure messages (contrast 6:1 on the band)
inline const juce::Colour barBackground{ 0xbfffffff }; // the preset bar's container
inline const juce::Colour barText{ 0xff191919 };
inline const juce::Colour barFailure{ 0xff8c0c14 }; // failures in the bar (over 4.5:1 on the bar in every theme)

constexpr float rowTextHeight = 30.0f;
constexpr float tileTextHeight = 30.0f;
constexpr float panelTitleHeight = 32.0f;
constexpr float panelMessageHeight = 30.0f;
constexpr float barMessageHeight = 30.0f;

// The program's typeface at a height in design pixels.
juce::Font font (float height);

// An embedded icon ("browser_next.svg") drawn in the colour, or null when missing.
std::unique_ptr<juce::Drawable> icon (const juce::String& fileName, juce::Colour colour);

// The colour a swatch letter stands for in the tag and filter pickers ("g", "w", "y", "o", "r").
juce::Colour swatchColour (const juce::String& letter);
} // namespace PresetBrowserLook
