#pragma once

#include "SvgDocument.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The effect strip's pictures, drawn with the synthesizer's helpers and style table so the two
// windows belong together. The generator's main hands its helpers over in FxArtworkTools.
namespace FxStripArtwork
{
struct Tools
{
    // A line of text as outlines; cap: cap height in pixels; align: -1 left, 0 centre, 1 right of x.
    std::function<juce::Path (const juce::String& text, float cap, float x, float baseline, int align,
                              bool heavy, float tracking)>
        text;
    // A recessed well and a raised plate (the panel's two surface shapes).
    std::function<void (juce::Graphics&, juce::Rectangle<float>, float corner, juce::Colour fill)> well;
    std::function<void (juce::Graphics&, juce::Rectangle<float>, float corner, juce::Colour top,
                        juce::Colour bottom)>
        plate;
    std::function<void (const juce::File&, const juce::Image&)> writePng;
    std::function<void (const juce::File&, const SvgDocument&)> writeSvg;
};

// Writes fx_panel.png, fx_labels_sync0.svg, fx_labels_sync1.svg, fx_names.svg, fx_cap.png,
// fx_switch_v.png, fx_switch_h.png and fx_bypass_overlay.png into the images folder. Returns the
// number of places where text meets other text or a control (0 when the layout is clean).
int writeAll (const juce::File& images, const Tools& tools);
} // namespace FxStripArtwork
