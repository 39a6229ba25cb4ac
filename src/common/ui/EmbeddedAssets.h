#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Access to the images, icons and typeface compiled into the program. Every lookup is by the
// resource's file name ("panel_theme0.png"); a missing or undecodable resource yields an invalid
// image, a null drawable or the default sans-serif typeface, so a control without its artwork still
// works. Message thread.
namespace EmbeddedAssets
{
// Raw bytes of an embedded file, or nullptr (size 0) when there is none of that name.
const char* getData (const juce::String& fileName, int& size);

// A decoded PNG, kept in the framework's image cache (decoded on first use only).
juce::Image getImage (const juce::String& fileName);

// The parsed document of an embedded SVG file (nullptr when missing or unparsable).
std::unique_ptr<juce::XmlElement> getSvg (const juce::String& fileName);

// A fresh drawable made from an embedded SVG file (nullptr when missing or unparsable).
std::unique_ptr<juce::Drawable> getDrawable (const juce::String& fileName);

// The program's typeface (regular weight); the default sans-serif face when it is not embedded.
juce::Typeface::Ptr getTypeface();

// The program's typeface at a height in pixels.
juce::Font getFont (float height);
} // namespace EmbeddedAssets
