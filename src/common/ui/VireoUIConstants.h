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
} // namespace VireoUIConstants
