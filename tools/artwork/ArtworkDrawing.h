#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing shared by the synthesizer's and the effect strip's artwork: gradients and the switch
// handles, whose sizes and grip spacing differ between the two panels.
namespace ArtworkDrawing
{
// Fills a path with a vertical gradient from top to bottom of its bounds.
inline void fillVertical (juce::Graphics& g, const juce::Path& p, juce::Colour top, juce::Colour bottom)
{
    const auto b = p.getBounds();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillPath (p);
}

struct HandleShape
{
    int width, height;
    float corner;       // of the handle's body
    float ridgeInset;   // distance of the grip ridges from the body's edges
    float ridgeSpacing; // between the three ridges
};

// A switch handle: a lit top edge, a shaded lower edge and three grip ridges across the direction
// of travel, the middle one in the accent colour.
inline juce::Image switchHandle (const HandleShape& s, bool horizontal, juce::Colour top, juce::Colour bottom,
                                 juce::Colour accent)
{
    const auto white = juce::Colours::white, black = juce::Colours::black;
    juce::Image img (juce::Image::ARGB, s.width, s.height, true);
    juce::Graphics g (img);
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, (float) s.width, (float) s.height).reduced (2.0f);
    juce::Path body;
    body.addRoundedRectangle (r, s.corner);
    fillVertical (g, body, top, bottom);
    g.saveState();
    g.reduceClipRegion (body);
    g.setColour (white.withAlpha (0.28f));
    g.fillRect (r.getX(), r.getY(), r.getWidth(), 2.0f);
    g.setColour (black.withAlpha (0.45f));
    g.fillRect (r.getX(), r.getBottom() - 3.0f, r.getWidth(), 3.0f);
    for (int i = -1; i <= 1; ++i)
    {
        const float thickness = i == 0 ? 2.0f : 1.0f;
        const auto ridgeColour = i == 0 ? accent : white.withAlpha (0.16f);
        if (horizontal)
        {
            const float x = r.getCentreX() + (float) i * 7.0f;
            const float length = r.getHeight() - 2.0f * s.ridgeInset;
            g.setColour (black.withAlpha (0.4f));
            g.fillRect (x - 1.0f, r.getY() + s.ridgeInset, 1.0f, length);
            g.setColour (ridgeColour);
            g.fillRect (x, r.getY() + s.ridgeInset, thickness, length);
        }
        else
        {
            const float y = r.getCentreY() + (float) i * s.ridgeSpacing;
            g.setColour (black.withAlpha (0.4f));
            g.fillRect (r.getX() + 6.0f, y - 1.0f, r.getWidth() - 12.0f, 1.0f);
            g.setColour (ridgeColour);
            g.fillRect (r.getX() + 6.0f, y, r.getWidth() - 12.0f, thickness);
        }
    }
    g.restoreState();
    g.setColour (black.withAlpha (0.6f));
    g.strokePath (body, juce::PathStrokeType (1.0f));
    return img;
}
// A fader cap: a rounded body with lit and shaded edges, `ridges` fine grip ridges on each side of the
// centre (the first `firstRidge` px from it, then every 6 px) and the accent grip line where the value
// reads.
inline juce::Image faderCap (int width, int height, int ridges, float firstRidge, juce::Colour top,
                             juce::Colour bottom, juce::Colour accent)
{
    const auto white = juce::Colours::white, black = juce::Colours::black;
    juce::Image img (juce::Image::ARGB, width, height, true);
    juce::Graphics g (img);
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (1.5f, 1.0f);
    juce::Path body;
    body.addRoundedRectangle (r, 5.0f);
    fillVertical (g, body, top, bottom);
    g.saveState();
    g.reduceClipRegion (body);
    // lighter top edge, darker lower edge
    g.setColour (white.withAlpha (0.30f));
    g.fillRect (r.getX(), r.getY(), r.getWidth(), 2.0f);
    g.setColour (white.withAlpha (0.10f));
    g.fillRect (r.getX(), r.getY() + 2.0f, r.getWidth(), 2.0f);
    g.setColour (black.withAlpha (0.45f));
    g.fillRect (r.getX(), r.getBottom() - 3.0f, r.getWidth(), 3.0f);
    // two concave halves with fine ridges
    for (int i = 0; i < ridges; ++i)
        for (float sign : { -1.0f, 1.0f })
        {
            const float y = r.getCentreY() + sign * (firstRidge + (float) i * 6.0f);
            g.setColour (black.withAlpha (0.35f));
            g.fillRect (r.getX() + 4.0f, y, r.getWidth() - 8.0f, 1.0f);
            g.setColour (white.withAlpha (0.10f));
            g.fillRect (r.getX() + 4.0f, y + 1.0f, r.getWidth() - 8.0f, 1.0f);
        }
    // the grip line
    g.setColour (black.withAlpha (0.5f));
    g.fillRect (r.getX(), r.getCentreY() - 2.5f, r.getWidth(), 5.0f);
    g.setColour (accent);
    g.fillRect (r.getX(), r.getCentreY() - 1.5f, r.getWidth(), 3.0f);
    g.restoreState();
    g.setColour (black.withAlpha (0.6f));
    g.strokePath (body, juce::PathStrokeType (1.0f));
    return img;
}
} // namespace ArtworkDrawing
