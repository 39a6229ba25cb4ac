/*
 * Turns JUCE paths into SVG text. Each add call formats one path as a single fill element string
 * and appends it to elements, so later elements paint over earlier ones. number and point fix
 * every coordinate to one decimal, and pathData walks a path's segments into absolute commands.
 * toString wraps the elements in a root element sized by the constructor, and writeTo saves that
 * text in one go. addText also keeps each path's bounds in texts for the caller's overlap checks.
 */
#include "SvgDocument.h"

namespace
{
juce::String number (float v)
{
    // One decimal, no trailing ".0", never "-0".
    auto tenths = (long long) std::llround ((double) v * 10.0);
    if (tenths == 0)
        return "0";
    juce::String s = tenths < 0 ? "-" : "";
    const auto a = tenths < 0 ? -tenths : tenths;
    s << juce::String (a / 10);
    if (a % 10 != 0)
        s << "." << juce::String (a % 10);
    return s;
}

juce::String point (float x, float y)
{
    return number (x) + " " + number (y);
}
} // namespace

SvgDocument::SvgDocument (int w, int h)
    : width (w)
    , height (h)
{
}

void SvgDocument::addPath (const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty())
        return;
    // Keeps the path's own fill rule, so holes such as the counters in letter outlines stay open
    // in the SVG.
    const auto rule = path.isUsingNonZeroWinding() ? "nonzero" : "evenodd";
    // toDisplayString (false) gives six hex digits with no alpha, so every fill is written as a
    // lower-case #rrggbb.
    elements.add ("<path fill=\"#" +
                  colour.withAlpha ((juce::uint8) 255).toDisplayString (false).toLowerCase() +
                  "\" fill-rule=\"" + rule + "\" d=\"" + pathData (path) + "\"/>");
}

void SvgDocument::addText (const juce::Path& path, juce::Colour colour)
{
    texts.add (path.getBounds());
    addPath (path, colour);
}

void SvgDocument::addStroke (const juce::Path& path, float thickness, juce::Colour colour,
                             juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap)
{
    juce::Path outline;
    // The stroker's outline can overlap itself at joins and curves. Under non-zero winding those
    // overlaps fill solid instead of cancelling out as they would under even-odd.
    juce::PathStrokeType (thickness, joint, cap).createStrokedPath (outline, path);
    outline.setUsingNonZeroWinding (true);
    addPath (outline, colour);
}

juce::String SvgDocument::pathData (const juce::Path& path)
{
    juce::String d;
    // Each segment becomes a command letter followed directly by absolute coordinates, as in "M10
    // 4L20.5 4Z". Any other element type adds nothing.
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                d << "M" << point (it.x1, it.y1);
                break;
            case juce::Path::Iterator::lineTo:
                d << "L" << point (it.x1, it.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                d << "Q" << point (it.x1, it.y1) << " " << point (it.x2, it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                d << "C" << point (it.x1, it.y1) << " " << point (it.x2, it.y2) << " "
                  << point (it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath:
                d << "Z";
                break;
            default:
                break;
        }
    }
    return d;
}

juce::String SvgDocument::toString() const
{
    juce::String s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n";
    // An unpainted frame: the drawable's bounds are then the whole view box, so a drawable stretched
    // into a component keeps the document's proportions and margins.
    s << "<path fill=\"none\" d=\"M0 0L" << width << " 0L" << width << " " << height << "L0 " << height
      << "Z\"/>\n";
    for (auto& e : elements)
        s << e << "\n";
    s << "</svg>\n";
    return s;
}

bool SvgDocument::writeTo (const juce::File& file) const
{
    // Writes plain 8-bit text with no byte-order mark and "\n" line ends on every platform.
    // Returns false when the file can't be written.
    return file.replaceWithText (toString(), false, false, "\n");
}
