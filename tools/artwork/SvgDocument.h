#pragma once

#include <juce_graphics/juce_graphics.h>

// A small SVG writer for the artwork generator: filled paths only (text arrives already converted to
// outlines), so the documents depend on no installed font. Coordinates are written with one decimal,
// which is a twentieth of a pixel at the design size; the output is the same bytes on every run.
class SvgDocument
{
public:
    // width, height: the viewBox and the document size, in design pixels.
    SvgDocument (int width, int height);

    // Adds a filled path in an opaque colour (the alpha of the colour is ignored: documents the
    // editor recolours must use exact colours).
    void addPath (const juce::Path& path, juce::Colour colour);

    // Adds a stroked outline of the path (converted to a filled path, so every element is a fill).
    void addStroke (const juce::Path& path, float thickness, juce::Colour colour,
                    juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved,
                    juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded);

    // Adds a filled path that is text, remembering where it is for the overlap checks.
    void addText (const juce::Path& path, juce::Colour colour);

    // Where the text paths went, in the order they were added.
    const juce::Array<juce::Rectangle<float>>& textBounds() const noexcept { return texts; }

    bool isEmpty() const noexcept { return elements.isEmpty(); }
    juce::String toString() const;
    bool writeTo (const juce::File& file) const;

    // SVG path data for a path ("M x y L ... Z").
    static juce::String pathData (const juce::Path& path);

private:
    int width, height;
    juce::StringArray elements;
    juce::Array<juce::Rectangle<float>> texts;
};
