/*
 * Generates the effect strip's artwork: two SVG label documents (one for each echo sync state), an
 * SVG of section names and the wordmark, and PNG bitmaps for the panel, fader cap, switch handles
 * and bypass cover. Every position comes from FXStripLayout's controls table, found by parameter
 * id through spot, and window turns each control's bounds into the visible rectangle that ticks,
 * labels, wells and clash checks all build on. writeAll is the only function outside the anonymous
 * namespace; it builds each document, counts text overlaps with reportClashes, writes the files
 * through Tools and prints the label contrast and the chosen note size. Colours come from
 * ArtworkStyle's theme 0 and the editor palette of theme 0.
 */
#include "FxStripArtwork.h"

#include "ArtworkDrawing.h"
#include "ArtworkStyle.h"
#include "fxstrip/FXStripLayout.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace FxStripArtwork
{
namespace
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;
namespace L = FXStripLayout;
namespace S = ArtworkStyle;

// The strip wears the synthesizer's first theme.
const S::Theme& theme = S::themes[0];
// Plain colours, used with an alpha for the lit and shaded edges of the panel and cover.
const Colour white{ 0xffffffff };
const Colour black{ 0xff000000 };

// Text sizes in design pixels, as the font's full height (capitals take 0.53 of it). The smallest
// window is drawn at half size, so 18 keeps text at 9 screen pixels there. The note values of the
// synced echo scale share a narrow gap between two faders; they are condensed to keep 18 there.
constexpr float labelCap = 18.0f;
constexpr float stateCap = 18.0f;
constexpr float signCap = 24.0f; // the + and - ends of the centred scales, as on the synthesizer
constexpr float noteCap = 18.0f;
constexpr float bypassCap = 18.0f;
constexpr float sectionCap = 21.0f;
constexpr float wordmarkCap = 50.0f;
constexpr float subtitleCap = 18.0f;
constexpr float coverCap = 24.0f;
constexpr float labelMaxWidth = 58.0f; // a label stays under the 60 pixel value bubble

// Label and scale colour: the synthesizer's white labels at their opacity, over the section plate.
const Colour labelColour{ S::over (S::editorTheme (0).labelColour, S::editorTheme (0).labelOpacity,
                                   theme.plateBottom) };
// Used at full opacity; the palette's accentAOpacity is not applied here.
const Colour accent{ S::editorTheme (0).accentA };

// The panel's areas.
struct Section
{
    // Drawn centred between left and right, in the heavier weight.
    const char* name;
    // Design-pixel x range of the plate; neighbouring plates leave an 8 px gap (590 to 598, and
    // brandArea ends at 432 before DRIVE's 440).
    float left, right;
};
const std::vector<Section> sections{ { "DRIVE", 440.0f, 590.0f },    { "FILTER", 598.0f, 742.0f },
                                     { "TONE", 750.0f, 926.0f },     { "ECHO", 934.0f, 1156.0f },
                                     { "REVERB", 1164.0f, 1312.0f }, { "CHORUS", 1320.0f, 1430.0f },
                                     { "OUTPUT", 1438.0f, 1612.0f } };
// Shared by every plate; the section name baseline is measured from plateTop.
constexpr float plateTop = 18.0f, plateBottom = 396.0f;
const Rectangle<float> brandArea{ 76.0f, plateTop, 356.0f, plateBottom - plateTop };

struct Label
{
    // A parameter id, resolved through spot.
    const char* id;
    // The text drawn, which need not match the id and may repeat (LEVEL names three controls).
    const char* name;
};
// SPEAKER and the switch states are drawn separately in labelDocument, so they are not listed
// here.
const std::vector<Label> labels{ { "DRIVEAMT", "DRIVE" }, { "DRIVEMODE", "MODE" },   { "CUTOFF", "CUTOFF" },
                                 { "RESONANCE", "RES" },  { "DARK", "DARK" },        { "BRIGHT", "BRIGHT" },
                                 { "DELAYAMT", "LEVEL" }, { "DELAYLENGTH", "TIME" }, { "DELAYSYNC", "SYNC" },
                                 { "REVAMT", "LEVEL" },   { "REVLENGTH", "DECAY" },  { "CHORUS", "LEVEL" },
                                 { "MIX", "MIX" },        { "VOL", "VOL" } };

// Linear search over the layout table; an unknown id prints a message and ends the process with
// status 1, so a misspelt id stops the generator instead of drawing at some default place.
const L::ControlSpot& spot (const juce::String& id)
{
    for (auto& s : L::controls)
        if (id == s.parameterId)
            return s;
    std::cerr << "make_artwork: no strip control " << id << std::endl;
    std::exit (1);
}

// The visible window of a control (its clip window inside its bounds).
Rectangle<float> window (const L::ControlSpot& s)
{
    const auto b = s.bounds().toFloat();
    // Slider windows are cut to 240 px from the top of the bounds, vertical switches to 30 by 54,
    // horizontal switches to 68 wide; any other kind keeps its full bounds.
    switch (s.kind)
    {
        case L::Kind::slider:
            return b.withHeight (240.0f);
        case L::Kind::verticalSwitch:
            return b.withWidth (30.0f).withHeight (54.0f);
        case L::Kind::horizontalSwitch:
            return b.withWidth (68.0f);
    }
    return b;
}

// p runs from 0 at the bottom to 1 at the top: p = 1 gives s.y + capHeight/2, p = 0 gives s.y +
// sliderHeight − capHeight/2, so ticks line up with where the cap's centre can travel.
float capCentreY (const L::ControlSpot& s, float p)
{
    return (float) s.y + (float) L::capHeight * 0.5f + (1.0f - p) * (float) (L::sliderHeight - L::capHeight);
}

// Taken from CUTOFF alone, so all labels share one row.
float labelBaseline()
{
    // Centred in the value bubbles' row, which covers the label while a control is hovered.
    const auto& any = spot ("CUTOFF");
    // Adding half the cap size centres the capitals: at 18 px they are about 9.5 px high, so a
    // baseline 9 px below the row's centre puts them almost exactly across it.
    return (float) any.tipY + (float) any.tipH * 0.5f + labelCap * 0.5f;
}

// Condenses only horizontally and only when too wide, scaling about the centre x so centred labels
// stay centred; a 70 px label with maxWidth 58 is squeezed by 58/70, about 0.83.
Path fitted (const Tools& t, const juce::String& text, float cap, float x, float baseline, int align,
             float maxWidth)
{
    auto p = t.text (text, cap, x, baseline, align, false, S::labelTracking);
    const auto b = p.getBounds();
    if (b.getWidth() > maxWidth)
        p.applyTransform (
            juce::AffineTransform::scale (maxWidth / b.getWidth(), 1.0f, b.getCentreX(), b.getY()));
    return p;
}

// ---------------------------------------------------------------------------------------------
// Label documents.

void addTicks (SvgDocument& svg, const L::ControlSpot& s, int count, bool rightSide)
{
    const auto w = window (s);
    for (int i = 0; i < count; ++i)
    {
        // With count 11, p steps by 0.1; i = 0, 10 and the middle 5 are the long ticks.
        const float p = (float) i / (float) (count - 1);
        const bool major = i == 0 || i == count - 1 || (count % 2 == 1 && i == count / 2);
        const float len = major ? S::majorTickLength : S::tickLength;
        // On the right the tick starts tickGap past the window; on the left it ends tickGap before
        // it.
        const float x = rightSide ? w.getRight() + S::tickGap : w.getX() - S::tickGap - len;
        Path tick;
        tick.addRectangle (x, capCentreY (s, p) - S::tickThickness * 0.5f, len, S::tickThickness);
        svg.addPath (tick, labelColour);
    }
}

void addSigns (SvgDocument& svg, const Tools& t, const L::ControlSpot& s)
{
    // Right-aligned just left of the long ticks, 4 px clear of them, with the plus at the top end
    // (p = 1) and the other sign at the bottom.
    const float x = window (s).getX() - S::tickGap - S::majorTickLength - 4.0f;
    svg.addText (t.text ("+", signCap, x, capCentreY (s, 1.0f) + signCap * 0.5f, 1, false, 0.0f),
                 labelColour);
    svg.addText (t.text (juce::String::fromUTF8 ("\xe2\x88\x92"), signCap, x,
                         capCentreY (s, 0.0f) + signCap * 0.5f, 1, false, 0.0f),
                 labelColour);
}

// The note values of the synced echo scale stand right-aligned here, left of their ticks.
float noteRight (const L::ControlSpot& s)
{
    // The note ticks are 4 px long, so names end 3 px before them.
    return window (s).getX() - S::tickGap - 7.0f;
}

// A note value as drawn: untracked and a little condensed, as on the synthesizer's synced scales.
constexpr float noteCondense = 0.88f;
Path noteText (const Tools& t, const juce::String& text, float size, float right, float baseline)
{
    // Align 1 right-aligns at right, as for OFF beside the speaker switch.
    auto p = t.text (text, size, right, baseline, 1, false, 0.0f);
    // Scaling about (right, baseline) keeps the right edge in place while the text narrows.
    p.applyTransform (juce::AffineTransform::scale (noteCondense, 1.0f, right, baseline));
    return p;
}

// They fill the gap between the echo level's well and those ticks: as large as the widest name
// allows there, up to the panel's text size.
float noteSize (const Tools& t)
{
    // The room runs from 3 px right of the echo level's window to the note names' right edge,
    // measured on DELAYLENGTHS.
    const float room = noteRight (spot ("DELAYLENGTHS")) - (window (spot ("DELAYAMT")).getRight() + 3.0f);
    float widest = 0.0f;
    for (auto* n : { "1/16", "1/8", "1/4", "1/2" })
        widest = std::max (widest, noteText (t, n, noteCap, 0.0f, 0.0f).getBounds().getWidth());
    // Scales the full size by room over the widest name and rounds down: a room of 40 px with a
    // widest name of 45 px gives floor(16) = 16; it never exceeds noteCap.
    return std::min (noteCap, std::floor (noteCap * room / widest));
}

void addNoteScale (SvgDocument& svg, const Tools& t, const L::ControlSpot& s)
{
    // The eight synced lengths, shortest at the bottom; every other one named to stay legible.
    const auto w = window (s);
    // Eight short ticks at p = i/7, with no long ones, unlike addTicks.
    for (int i = 0; i < 8; ++i)
    {
        const float y = capCentreY (s, (float) i / 7.0f);
        Path tick;
        tick.addRectangle (w.getX() - S::tickGap - 4.0f, y - S::tickThickness * 0.5f, 4.0f, S::tickThickness);
        svg.addPath (tick, labelColour);
    }
    const char* names[] = { "1/16", "1/8", "1/4", "1/2" };
    // Steps 0, 2, 5 and 7 of the eight positions carry the four names, so 1/16 sits at the bottom
    // and 1/2 at the top.
    const int steps[] = { 0, 2, 5, 7 };
    const float right = noteRight (s);
    const float size = noteSize (t);
    for (int k = 0; k < 4; ++k)
    {
        const float y = capCentreY (s, (float) steps[k] / 7.0f);
        svg.addText (noteText (t, names[k], size, right, y + size * 0.5f), labelColour);
    }
}

SvgDocument labelDocument (const Tools& t, bool sync)
{
    SvgDocument svg (L::designWidth, L::designHeight);
    for (auto& s : L::controls)
    {
        const juce::String id (s.parameterId);
        // Only sliders get scales; switches get their words below.
        if (s.kind != L::Kind::slider)
            continue;
        // DELAYLENGTHS gets no scale of its own; in sync mode its note scale is drawn against
        // DELAYLENGTH's window instead.
        if (id == "DELAYLENGTHS")
            continue;
        if (id == "DELAYLENGTH" && sync)
            addNoteScale (svg, t, s);
        else
            addTicks (svg, s, 11, false);
        // The two tone sliders have centred scales, so they also get the sign marks.
        if (id == "DARK" || id == "BRIGHT")
            addSigns (svg, t, s);
    }

    for (auto& l : labels)
    {
        const auto& s = spot (l.id);
        svg.addText (fitted (t, l.name, labelCap, window (s).getCentreX(), labelBaseline(), 0, labelMaxWidth),
                     labelColour);
    }

    // Switch positions: above for on, below for off.
    auto states = [&] (const char* id, const char* on, const char* off)
    {
        const auto w = window (spot (id));
        // The on word's baseline is 10 px above the window; the off word's baseline adds stateCap,
        // so its capitals start about 10 px below the window too.
        svg.addText (fitted (t, on, stateCap, w.getCentreX(), w.getY() - 10.0f, 0, 64.0f), labelColour);
        svg.addText (fitted (t, off, stateCap, w.getCentreX(), w.getBottom() + 10.0f + stateCap, 0, 64.0f),
                     labelColour);
    };
    states ("DRIVEMODE", "CIRCUIT", "OD");
    states ("DELAYSYNC", "NOTE", "FREE");

    // The speaker switch: its name above, off to the left, on to the right.
    {
        // OFF is right-aligned 10 px left of the window and ON left-aligned 10 px right of it,
        // both centred on the window's height.
        const auto w = window (spot ("SPEAKER"));
        svg.addText (
            t.text ("SPEAKER", labelCap, w.getCentreX(), w.getY() - 12.0f, 0, false, S::labelTracking),
            labelColour);
        const float baseline = w.getCentreY() + stateCap * 0.5f;
        svg.addText (t.text ("OFF", stateCap, w.getX() - 10.0f, baseline, 1, false, S::labelTracking),
                     labelColour);
        svg.addText (t.text ("ON", stateCap, w.getRight() + 10.0f, baseline, -1, false, S::labelTracking),
                     labelColour);
    }

    // The bypass areas, named along their length.
    for (auto& b : { L::bypassButtonLeft, L::bypassButtonRight })
    {
        // Laid out at the origin and then moved, so the rotation turns it about its own centre.
        auto word = t.text ("BYPASS", bypassCap, 0.0f, 0.0f, 0, false, 0.2f);
        const auto wb = word.getBounds();
        // After a quarter turn the word's height becomes its width, so adding half of it leaves an
        // 8 px gap from the button.
        const float x = (float) b.getRight() + 8.0f + wb.getHeight() * 0.5f;
        // A −90° turn makes the word read upwards along the button, centred on its height.
        word.applyTransform (juce::AffineTransform::translation (-wb.getCentreX(), -wb.getCentreY())
                                 .rotated (-juce::MathConstants<float>::halfPi)
                                 .translated (x, (float) b.getCentreY()));
        svg.addText (word, labelColour);
    }
    return svg;
}

// Section names and the product's name.
SvgDocument names (const Tools& t)
{
    SvgDocument svg (L::designWidth, L::designHeight);
    // The baseline sits 12 px plus one text size below the plate top.
    const float baseline = plateTop + 12.0f + sectionCap;
    for (auto& s : sections)
    {
        auto text =
            t.text (s.name, sectionCap, (s.left + s.right) * 0.5f, baseline, 0, true, S::sectionTracking);
        svg.addText (text, accent);
        const auto tb = text.getBounds();
        const float y = baseline - sectionCap * 0.5f;
        // Rules are drawn only when more than 10 px remain left of the name; the right rule
        // assumes the same room since the name is centred.
        if (tb.getX() - 12.0f - (s.left + 14.0f) > 10.0f)
        {
            Path r;
            r.addRectangle (s.left + 14.0f, y - 1.0f, tb.getX() - 12.0f - (s.left + 14.0f), 2.0f);
            r.addRectangle (tb.getRight() + 12.0f, y - 1.0f, s.right - 14.0f - (tb.getRight() + 12.0f), 2.0f);
            // Both rules run from 14 px inside the plate to 12 px from the name, at the height of
            // the capitals' middle.
            svg.addPath (r, accent.darker (0.6f));
        }
    }
    const float cx = brandArea.getCentreX();
    // Wordmark baseline at 150; the subtitle's baseline lands at 150 + 22 + 18 = 190.
    auto word = t.text ("VIREO", wordmarkCap, cx, 150.0f, 0, true, 0.2f);
    svg.addText (word, labelColour);
    svg.addText (t.text ("FX STRIP", subtitleCap, cx, 150.0f + 22.0f + subtitleCap, 0, true, 0.5f), accent);
    return svg;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps.

using ArtworkDrawing::fillVertical;

juce::Image panel (const Tools& t)
{
    juce::Image img (juce::Image::ARGB, L::designWidth, L::designHeight, true);
    juce::Graphics g (img);
    const auto all = Rectangle<float> (0.0f, 0.0f, (float) L::designWidth, (float) L::designHeight);
    g.setGradientFill (juce::ColourGradient (Colour (theme.faceTop), 0.0f, 0.0f, Colour (theme.faceBottom),
                                             0.0f, all.getBottom(), false));
    g.fillRect (all);
    // a fine light edge along the top and a dark one along the bottom, like a rack panel
    g.setColour (white.withAlpha (0.06f));
    g.fillRect (0.0f, 0.0f, all.getWidth(), 1.0f);
    g.setColour (black.withAlpha (0.5f));
    g.fillRect (0.0f, all.getBottom() - 2.0f, all.getWidth(), 2.0f);

    const auto top = Colour (theme.plateTop), bottom = Colour (theme.plateBottom);
    t.plate (g, brandArea, 12.0f, top, bottom);
    for (auto& s : sections)
        t.plate (g, { s.left, plateTop, s.right - s.left, plateBottom - plateTop }, 12.0f, top, bottom);

    const auto slot = Colour (theme.slot);
    for (auto& s : L::controls)
    {
        // Skipped so the hidden synced length control gets no second well.
        if (juce::String (s.parameterId) == "DELAYLENGTHS")
            continue;
        const auto w = window (s);
        t.well (g, w, 12.0f, slot);
        if (s.kind == L::Kind::slider)
        {
            // A 4 px groove down the slider's middle, stopping 12 px short of each end of the
            // window.
            g.setColour (black.withAlpha (0.7f));
            g.fillRoundedRectangle (w.getCentreX() - 2.0f, w.getY() + 12.0f, 4.0f, w.getHeight() - 24.0f,
                                    2.0f);
        }
    }

    // The bypass areas: a slim recess with a dim accent line.
    for (auto& b : { L::bypassButtonLeft, L::bypassButtonRight })
    {
        const auto r = b.toFloat();
        t.well (g, r, 6.0f, slot);
        // The accent line stops 14 px short of each end of the recess.
        g.setColour (Colour (theme.accent).withAlpha (0.45f));
        g.fillRoundedRectangle (r.getCentreX() - 1.5f, r.getY() + 14.0f, 3.0f, r.getHeight() - 28.0f, 1.5f);
    }
    return img;
}

juce::Image cap()
{
    // Three ridges each side, 9, 15 and 21 px from the centre.
    return ArtworkDrawing::faderCap (L::capWidth, L::capHeight, 3, 9.0f, Colour (theme.capTop),
                                     Colour (theme.capBottom), Colour (theme.accent));
}

juce::Image handle (bool horizontal)
{
    // Corner 8, ridge inset 6, spacing 6; switchHandle uses the spacing only for vertical handles,
    // placing horizontal ridges at a fixed 7 px.
    const ArtworkDrawing::HandleShape shape{ horizontal ? L::switchHHandleWidth : L::switchHandleWidth,
                                             horizontal ? L::switchHHandleHeight : L::switchHandleHeight,
                                             8.0f, 6.0f, 6.0f };
    return ArtworkDrawing::switchHandle (shape, horizontal, Colour (theme.handleTop),
                                         Colour (theme.handleBottom), Colour (theme.accent));
}

juce::Image bypassCover (const Tools& t)
{
    juce::Image img (juce::Image::ARGB, L::designWidth, L::designHeight, true);
    juce::Graphics g (img);
    const float w = (float) L::designWidth, h = (float) L::designHeight;
    // Radial gradient centred at half width and 0.4 of the height, reaching the outer colour at
    // the top-left corner.
    g.setGradientFill (juce::ColourGradient (Colour (0xf0101113), w * 0.5f, h * 0.4f, Colour (0xfa060607),
                                             0.0f, 0.0f, true));
    g.fillAll();
    // The name sits above the cover's version line and link (from 0.55 of the height down).
    auto word = t.text ("VIREO FX STRIP", 48.0f, w * 0.5f, h * 0.36f, 0, true, 0.22f);
    g.setColour (white.withAlpha (0.85f));
    g.fillPath (word);
    // Baseline 34 px below the bottom of the name's drawn outline.
    auto sub = t.text ("BYPASSED", coverCap, w * 0.5f, word.getBounds().getBottom() + 34.0f, 0, false, 0.5f);
    g.setColour (white.withAlpha (0.5f));
    g.fillPath (sub);
    return img;
}

// Prints each overlap and returns their number; writeAll still writes the document whatever the
// count.
int reportClashes (const juce::String& document, const SvgDocument& svg)
{
    juce::Array<Rectangle<float>> windows;
    for (auto& s : L::controls)
        windows.add (window (s).expanded (2.0f));
    int clashes = 0;
    const auto& texts = svg.textBounds();
    for (int i = 0; i < texts.size(); ++i)
    {
        // Each pair is tested once; growing only the first rectangle gives a 2 px margin.
        for (int j = i + 1; j < texts.size(); ++j)
            if (texts[i].expanded (2.0f).intersects (texts[j]))
            {
                std::cout << document << ": text at " << texts[i].toString() << " meets text at "
                          << texts[j].toString() << std::endl;
                ++clashes;
            }
        for (auto& w : windows)
            if (texts[i].intersects (w))
            {
                std::cout << document << ": text at " << texts[i].toString() << " meets control at "
                          << w.toString() << std::endl;
                ++clashes;
            }
    }
    return clashes;
}
} // namespace

int writeAll (const juce::File& images, const Tools& t)
{
    // The summed clash count is returned to the caller; every file is written regardless.
    int clashes = 0;
    for (bool sync : { false, true })
    {
        // Both states share one layout; only the echo time scale differs.
        const juce::String name = sync ? "fx_labels_sync1.svg" : "fx_labels_sync0.svg";
        const auto doc = labelDocument (t, sync);
        clashes += reportClashes (name, doc);
        t.writeSvg (images.getChildFile (name), doc);
    }
    const auto nameDoc = names (t);
    clashes += reportClashes ("fx_names.svg", nameDoc);
    t.writeSvg (images.getChildFile ("fx_names.svg"), nameDoc);
    t.writePng (images.getChildFile ("fx_panel.png"), panel (t));
    t.writePng (images.getChildFile ("fx_cap.png"), cap());
    t.writePng (images.getChildFile ("fx_switch_v.png"), handle (false));
    t.writePng (images.getChildFile ("fx_switch_h.png"), handle (true));
    t.writePng (images.getChildFile ("fx_bypass_overlay.png"), bypassCover (t));

    // Measured against plateBottom alone, the background labelColour was blended over, not against
    // every face and plate colour as worstContrast does.
    const double contrast = S::contrast (labelColour.getARGB(), theme.plateBottom);
    std::cout << "effect strip: labels " << juce::String (contrast, 2) << ":1, note values "
              << juce::String (noteSize (t), 0) << " px" << std::endl;
    return clashes;
}
} // namespace FxStripArtwork
