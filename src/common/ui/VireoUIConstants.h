#pragma once

#include <juce_graphics/juce_graphics.h>

// Clip windows of the faders and switches, in design pixels relative to the control. A cap or handle
// slides inside its window; the part outside is cut away so it seems to sink into the slot.
namespace VireoUIConstants
{
static const juce::Rectangle<float> shadowCutterBounds{ 0.0f, 0.0f, 35.0f, 256.0f };
static const juce::Rectangle<float> dimmedShadowBounds{ 3.0f, 6.0f, 28.0f, 250.0f };
static const juce::Rectangle<float> shadowCutterBoundsSwitch{ 0.0f, 0.0f, 33.0f, 72.0f };
static const juce::Rectangle<float> shadowCutterBoundsSwitchH{ 0.0f, 0.0f, 68.0f, 33.0f };

static constexpr float sliderCorner = 14.0f;     // corner of the fader and switch clip windows
static constexpr float dimmedCorner = 8.0f;      // corner of the veil over a dimmed fader
static constexpr juce::uint8 dimmedAlpha = 0x26; // 15 % black over a fader that does nothing

// The effect strip's smaller controls (30 x 262 faders with a 30 x 68 cap, 28 x 66 and 70 x 28
// switches with 30 x 46 and 54 x 28 handles), in design pixels of its 1700 x 414 panel.
static const juce::Rectangle<float> fxSliderShadowBounds{ 0.0f, 0.0f, 30.0f, 240.0f };
static const juce::Rectangle<float> fxSwitchShadowBounds{ 0.0f, 0.0f, 30.0f, 54.0f };
static const juce::Rectangle<float> fxSwitchShadowBoundsH{ 0.0f, 0.0f, 68.0f, 33.0f };
static constexpr float fxCorner = 12.0f; // corner of the strip's clip windows
// A strip fader is grabbed only above this height (its slot); below it the value bubble and the
// label take the pointer.
static constexpr int fxHoverThreshold = 240;
} // namespace VireoUIConstants
