// Draws every picture of the synthesizer's window and writes it into resources/images/: the themed
// panel faces, the label documents for each combination of the sync switches, section names, logo,
// fader caps, switch handles, knob, scope vignette, bypass cover and the small icons. Everything is
// drawn from PanelLayout (positions) and ArtworkStyle (colours and sizes); text is turned into outlines
// from the embedded typeface. Running it twice writes the same bytes.
//   tools/dev-build.sh make_artwork && build/bin/make_artwork .            (writes the assets)
//   build/bin/make_artwork . --preview /tmp/vireo-preview                  (also composites previews)

#include "ArtworkDrawing.h"
#include "ArtworkStyle.h"
#include "FxStripArtwork.h"
#include "SvgDocument.h"
#include "synth/editor/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;
namespace L = PanelLayout;
namespace S = ArtworkStyle;

constexpr float pi = juce::MathConstants<float>::pi;
// Labels and names are drawn white and icons black, so drawPreview can swap each of them for a
// theme colour with replaceColour. The inactive grey is not swapped.
const Colour white{ 0xffffffff };
const Colour black{ 0xff000000 };

// Prints the message and ends the process with status 1, and files already written stay on disk.
// Being [[noreturn]] lets the lookups below end after their loop without a return.
[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "make_artwork: " << message << std::endl;
    std::exit (1);
}

// ---------------------------------------------------------------------------------------------
// Text as outlines.

struct Typefaces
{
    juce::Typeface::Ptr regular, heavy;
};

// Filled once by loadTypefaces, and every textPath call depends on it. main therefore loads the
// fonts before writeAll and before the effect strip's text tool runs.
Typefaces typefaces;

// Reads both weights from resources/fonts under the repository root. A missing or unusable file
// ends the run, so nothing is drawn with some other font.
void loadTypefaces (const juce::File& root)
{
    auto load = [&] (const char* name)
    {
        juce::MemoryBlock data;
        if (!root.getChildFile ("resources/fonts").getChildFile (name).loadFileAsData (data))
            fail (juce::String ("cannot read resources/fonts/") + name);
        // Built from the file's bytes in memory, so the outlines don't depend on which fonts the
        // machine has installed.
        auto t = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (t == nullptr)
            fail (juce::String ("cannot use ") + name);
        return t;
    };
    typefaces.regular = load ("Manrope-Regular.ttf");
    typefaces.heavy = load ("Manrope-SemiBold.ttf");
}

enum class Weight
{
    regular,
    heavy
};

enum class Align
{
    left,
    centre,
    right
};

// A line of text as a path, its baseline at y, aligned on x. "cap" is the text size in pixels: the
// font's full height, ascent to descent, of which the capitals take 0.53 (see ArtworkStyle).
// horizontalScale < 1 condenses figures that must fit narrow scale columns.
Path textPath (const juce::String& text, float cap, float x, float baseline, Align align,
               Weight weight = Weight::regular, float tracking = S::labelTracking,
               float horizontalScale = 1.0f)
{
    // The heavy weight uses the SemiBold file. The text size goes in as the font height, and
    // tracking goes in as a kerning factor, which scales with that height.
    auto font = juce::Font (weight == Weight::heavy ? typefaces.heavy : typefaces.regular)
                    .withHeight (cap)
                    .withExtraKerningFactor (tracking);
    font.setHorizontalScale (horizontalScale);
    juce::GlyphArrangement g;
    // Laid out from x 0 with the baseline on y 0, so the translation below only has to add the
    // baseline.
    g.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    g.createPath (p);
    // Align by the drawn outline, not the advance (tracking adds space after the last letter).
    const auto b = p.getBounds();
    // Example: right-aligned at x 100, an outline spanning 3 to 43 gives dx 57, which puts the
    // last letter's edge at 100. Empty text gives an empty path.
    const float dx = align == Align::left    ? x - b.getX()
                     : align == Align::right ? x - b.getRight()
                                             : x - b.getCentreX();
    p.applyTransform (juce::AffineTransform::translation (dx, baseline));
    return p;
}

// Baseline that puts text of a cap height vertically centred on y.
float baselineCentredOn (float y, float cap)
{
    // Example: y 200 and cap 14 give a baseline at 207.
    return y + cap * 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Where things are.

const L::SliderSpot& slider (const char* id)
{
    // Searches linearly by parameter ID, and the first match wins. An unknown ID ends the run, so
    // a renamed parameter stops the generator instead of misplacing art.
    for (auto& s : L::sliders)
        if (juce::String (s.parameterId) == id)
            return s;
    fail (juce::String ("no slider ") + id);
}

const L::SwitchSpot& switchSpot (const char* id)
{
    for (auto& s : L::switches)
        if (juce::String (s.parameterId) == id)
            return s;
    fail (juce::String ("no switch ") + id);
}

// The spot's own rectangle from the layout, unlike switchWindow, which takes its size from the
// style table.
Rectangle<int> switchRect (const char* id)
{
    const auto& s = switchSpot (id);
    return { s.x, s.y, s.w, s.h };
}

Rectangle<float> faderWindow (const L::SliderSpot& s)
{
    // Every fader window has the same size; only its top-left corner comes from the layout.
    return { (float) s.x, (float) s.y, (float) S::faderWindowWidth, (float) S::faderWindowHeight };
}

Rectangle<float> switchWindow (const L::SwitchSpot& s)
{
    // Only horizontal switches get the wide window; every other kind gets the vertical switch's
    // size.
    if (s.kind == L::SwitchKind::horizontal)
        return { (float) s.x, (float) s.y, (float) S::switchHWindowWidth, (float) S::switchHWindowHeight };
    return { (float) s.x, (float) s.y, (float) S::switchWindowWidth, (float) S::switchWindowHeight };
}

// The y of a cap's centre line for a normalised position p (the cap travels the whole slider height).
float capCentreY (const L::SliderSpot& s, float p)
{
    // p 1 puts the cap at the top and p 0 at the bottom. Example: with y 300, cap height 40 and
    // slider height 240, p 1 gives 320, p 0.5 gives 420 and p 0 gives 520.
    return (float) s.y + S::capHeight * 0.5f + (1.0f - p) * (float) (L::sliderHeight - S::capHeight);
}

float columnCentreX (const L::SliderSpot& s)
{
    // The horizontal centre of the fader window, where the control's name is centred.
    return (float) s.x + S::faderWindowWidth * 0.5f;
}

float columnCentreX (const L::SwitchSpot& s)
{
    return switchWindow (s).getCentreX();
}

Rectangle<float> toFloat (Rectangle<int> r)
{
    return r.toFloat();
}

// Baselines of the control names under each row, and of the switch positions above and below a switch.
float nameBaseline (int rowY)
{
    // Puts the baseline a 10 px gap plus one label text size below the bottom of the fader window.
    return (float) (rowY + S::faderWindowHeight) + 10.0f + S::labelCap;
}

// ---------------------------------------------------------------------------------------------
// Sections of the panel: which controls they hold decides where their area and name go.

struct Section
{
    // Printed as the section's title by addSectionName.
    const char* name;
    std::vector<const char*> controls; // slider or switch IDs
    float padLeft, padRight;           // room for scales and names beside the outer controls
    Rectangle<int> extra;              // another element inside the area (knob, gauge), or empty
};

// The top row runs from 8 px below the preset overlay's top to 4 px past the LFO fade toggle's
// top. The bottom row starts 4 px below that toggle and stops 10 px above the panel's bottom edge.
const int topRowTop = L::presetOverlay.getY() + 8;
const int topRowBottom = L::lfoFadeToggle.getY() + 4;
const int bottomRowTop = L::lfoFadeToggle.getBottom() + 4;
const int bottomRowBottom = L::designHeight - 10;

const std::vector<Section>& topSections()
{
    // Built once, and the order must run left to right. sectionAreas only separates neighbours in
    // list order, and sectionNames pairs each area with the name at the same index.
    static const std::vector<Section> s{
        { "GLIDE", { "GLIDEMOD" }, 34, 30, {} },
        { "OSCILLATOR 1", { "PITCHBEND", "FEET", "PWMMOD", "OSC1WAVETYPE" }, 48, 62, {} },
        { "MIX", { "OSCMIX" }, 30, 30, {} },
        { "OSCILLATOR 2", { "OSC2WAVETYPE", "FEET2", "DETUNE", "DETUNERANGE" }, 52, 44, {} },
        { "FM", { "FM" }, 40, 36, {} },
        { "FILTER", { "FILTERFREQ", "FILTERRES", "FILTEREG", "SLOPE" }, 44, 26, {} },
        { "ENVELOPE", { "SNAP", "ATTACK", "DECAY", "SUSTAIN", "RELEASE" }, 30, 30, {} },
    };
    return s;
}

const std::vector<Section>& bottomSections()
{
    // OUTPUT lists no controls, so its area comes only from the volume knob's rectangle. BATTERY's
    // span is widened to take in the gauge.
    static const std::vector<Section> s{
        { "LFO", { "LFOFREQ", "LFOMOD", "MODDEST" }, 64, 40, {} },
        { "SIDECHAIN", { "VCFZ", "TIMINGZ" }, 40, 36, {} },
        { "TONE", { "BASSBOOST", "HIGHBOOST" }, 36, 36, {} },
        { "DRIVE", { "DRIVE", "DRIVEONOFF" }, 36, 40, {} },
        { "DELAY", { "FXAMNT", "DELAYTIME", "DELAYSYNC" }, 36, 36, {} },
        { "REVERB", { "REVAMNT", "REVTIME" }, 36, 40, {} },
        { "CHORUS", { "CHORUS" }, 44, 44, {} },
        { "BATTERY", { "DRIFTAMNT" }, 14, 14, L::batteryGauge },
        { "OUTPUT", {}, 16, 16, L::volumeKnob },
    };
    return s;
}

// Sliders are searched before switches, so an ID present in both resolves to the fader window.
Rectangle<float> controlBounds (const char* id)
{
    for (auto& s : L::sliders)
        if (juce::String (s.parameterId) == id)
            return faderWindow (s);
    for (auto& s : L::switches)
        if (juce::String (s.parameterId) == id)
            return switchWindow (s);
    fail (juce::String ("no control ") + id);
}

// The areas of one row, left to right; neighbours meet no closer than a gutter.
std::vector<Rectangle<float>> sectionAreas (const std::vector<Section>& sections, float top, float bottom)
{
    std::vector<std::pair<float, float>> spans;
    for (auto& s : sections)
    {
        // The edges start inverted so that the first control or extra rectangle sets both of them.
        float x0 = 1.0e9f, x1 = -1.0e9f;
        for (auto* id : s.controls)
        {
            auto b = controlBounds (id);
            x0 = std::min (x0, b.getX());
            x1 = std::max (x1, b.getRight());
        }
        if (!s.extra.isEmpty())
        {
            x0 = std::min (x0, (float) s.extra.getX());
            x1 = std::max (x1, (float) s.extra.getRight());
        }
        // The padding makes room for scales and names that sit outside the outermost control
        // windows.
        spans.push_back ({ x0 - s.padLeft, x1 + s.padRight });
    }
    constexpr float gutter = 8.0f;
    // Only neighbours in list order are compared. When the gap between them is under 8 px, both
    // edges move to 4 px either side of their midpoint. Example: one span ends at 500 and the next
    // starts at 496, so the midpoint is 498. The first span then ends at 494 and the next starts
    // at 502.
    for (size_t i = 1; i < spans.size(); ++i)
    {
        if (spans[i].first - spans[i - 1].second < gutter)
        {
            const float mid = 0.5f * (spans[i].first + spans[i - 1].second);
            spans[i - 1].second = mid - gutter * 0.5f;
            spans[i].first = mid + gutter * 0.5f;
        }
    }
    // Only the right end of the row is held 8 px inside the panel; the left end of the first span
    // isn't clamped.
    spans.back().second = std::min (spans.back().second, (float) L::designWidth - 8.0f);
    std::vector<Rectangle<float>> areas;
    for (auto& sp : spans)
        areas.push_back ({ sp.first, top, sp.second - sp.first, bottom - top });
    return areas;
}

// The left column: scope, logo and the speaker switch.
Rectangle<float> consoleArea()
{
    // Runs from 16 px left of the scope to 16 px past whichever reaches further right, the scope
    // or the speaker switch window. It covers both rows' full height.
    const auto scope = toFloat (L::scope);
    const float right =
        std::max (scope.getRight(), switchWindow (switchSpot ("CONVAMNT")).getRight()) + 16.0f;
    return { scope.getX() - 16.0f, (float) topRowTop, right - (scope.getX() - 16.0f),
             (float) (bottomRowBottom - topRowTop) };
}

float sectionNameBaseline (float areaTop)
{
    // 10 px below the area's top, plus one section text size.
    return areaTop + 10.0f + S::sectionCap;
}

// ---------------------------------------------------------------------------------------------
// Label documents.

// Scale marks beside a fader, for a list of normalised positions; major marks are longer.
void addTicks (SvgDocument& svg, const L::SliderSpot& s, const std::vector<float>& positions,
               const std::vector<bool>& major, bool rightSide)
{
    // positions and major are parallel lists, and major needs at least as many entries as
    // positions. Ticks go in through addPath, so they take no part in the clash check.
    const auto w = faderWindow (s);
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const float len = major[i] ? S::majorTickLength : S::tickLength;
        const float y = capCentreY (s, positions[i]);
        // On the right, ticks start tickGap past the window; on the left, they end tickGap before
        // it. Long and short ticks therefore share the edge nearest the window.
        const float x = rightSide ? w.getRight() + S::tickGap : w.getX() - S::tickGap - len;
        Path p;
        p.addRectangle (x, y - S::tickThickness * 0.5f, len, S::tickThickness);
        svg.addPath (p, white);
    }
}

void addFreeScale (SvgDocument& svg, const L::SliderSpot& s, bool rightSide = false)
{
    std::vector<float> pos;
    std::vector<bool> major;
    // Eleven ticks at tenths of the travel, with longer ones at both ends and in the middle.
    for (int i = 0; i <= 10; ++i)
    {
        pos.push_back ((float) i / 10.0f);
        major.push_back (i == 0 || i == 5 || i == 10);
    }
    addTicks (svg, s, pos, major, rightSide);
}

void addBipolarScale (SvgDocument& svg, const L::SliderSpot& s)
{
    addFreeScale (svg, s);
    // "+" at the top, "-" at the bottom, left of the ticks.
    const auto w = faderWindow (s);
    // Each sign is right-aligned to end 4 px short of where the longest tick begins. The signs go
    // in as text, so they are clash-checked.
    const float x = w.getX() - S::tickGap - S::majorTickLength - 4.0f;
    svg.addText (
        textPath ("+", S::signCap, x, baselineCentredOn (capCentreY (s, 1.0f), S::signCap), Align::right),
        white);
    svg.addText (textPath (juce::String::fromUTF8 ("\xe2\x88\x92"), S::signCap, x,
                           baselineCentredOn (capCentreY (s, 0.0f), S::signCap), Align::right),
                 white);
}

// Text values at evenly spaced steps (index 0 at the bottom); empty strings get a tick only.
void addSteppedScale (SvgDocument& svg, const L::SliderSpot& s, const juce::StringArray& values, float cap,
                      bool rightSide, float horizontalScale = 1.0f)
{
    std::vector<float> pos;
    std::vector<bool> major;
    const int n = values.size();
    for (int i = 0; i < n; ++i)
    {
        // Steps spread evenly from the bottom (index 0) to the top, so four values sit at 0, 1/3,
        // 2/3 and 1. Every list passed here has at least two values, which the division by n - 1
        // needs.
        pos.push_back ((float) i / (float) (n - 1));
        major.push_back (false);
    }
    const auto w = faderWindow (s);
    for (int i = 0; i < n; ++i)
    {
        const float y = capCentreY (s, pos[(size_t) i]);
        Path tick;
        // Stepped ticks are a fixed 4 px long. The value text starts 7 px from the gap, 3 px past
        // the tick's end. FEET's list puts 32 at the bottom and 4 at the top.
        const float tx = rightSide ? w.getRight() + S::tickGap : w.getX() - S::tickGap - 4.0f;
        tick.addRectangle (tx, y - S::tickThickness * 0.5f, 4.0f, S::tickThickness);
        svg.addPath (tick, white);
        if (values[i].isEmpty())
            continue;
        const float x = rightSide ? w.getRight() + S::tickGap + 7.0f : w.getX() - S::tickGap - 7.0f;
        // Values get no tracking. horizontalScale narrows the note fractions, using 0.88 for the
        // synced attack and delay scales.
        svg.addText (textPath (values[i], cap, x, baselineCentredOn (y, cap),
                               rightSide ? Align::left : Align::right, Weight::regular, 0.0f,
                               horizontalScale),
                     white);
    }
}

// Small wave pictures for the wave selectors (index 0..4: PWM or noise, pulse, square, saw, triangle).
Path wavePicture (int index, bool noise, Rectangle<float> r)
{
    // Drawn as open strokes across r. Index 0 is noise or a pulse with a second edge, 1 a narrow
    // pulse that is high for the first 20 %, and 2 a square at 50 %. Index 3 is two saw ramps, and
    // any other index gives a triangle.
    Path p;
    const float x0 = r.getX(), x1 = r.getRight(), top = r.getY(), bot = r.getBottom();
    const float w = r.getWidth();
    switch (index)
    {
        case 0:
            if (noise)
            {
                juce::Random random (11); // fixed seed: the same picture every run
                p.startNewSubPath (x0, r.getCentreY());
                // Nine segments with random heights inside r, starting from its vertical centre.
                for (int i = 1; i <= 9; ++i)
                    p.lineTo (x0 + w * (float) i / 9.0f, top + random.nextFloat() * r.getHeight());
            }
            else
            {
                // a pulse with a doubled edge: the width moves
                p.startNewSubPath (x0, bot);
                p.lineTo (x0, top);
                p.lineTo (x0 + w * 0.3f, top);
                p.lineTo (x0 + w * 0.3f, bot);
                p.lineTo (x1, bot);
                p.lineTo (x1, top);
                // A separate sub-path, so the second edge at 52 % is a line of its own, not joined
                // to the pulse.
                p.startNewSubPath (x0 + w * 0.52f, top);
                p.lineTo (x0 + w * 0.52f, bot);
            }
            break;
        case 1:
            p.startNewSubPath (x0, bot);
            p.lineTo (x0, top);
            p.lineTo (x0 + w * 0.2f, top);
            p.lineTo (x0 + w * 0.2f, bot);
            p.lineTo (x1, bot);
            p.lineTo (x1, top);
            break;
        case 2:
            p.startNewSubPath (x0, bot);
            p.lineTo (x0, top);
            p.lineTo (x0 + w * 0.5f, top);
            p.lineTo (x0 + w * 0.5f, bot);
            p.lineTo (x1, bot);
            p.lineTo (x1, top);
            break;
        case 3:
            p.startNewSubPath (x0, bot);
            p.lineTo (x0 + w * 0.5f, top);
            p.lineTo (x0 + w * 0.5f, bot);
            p.lineTo (x1, top);
            p.lineTo (x1, bot);
            break;
        default:
            p.startNewSubPath (x0, bot);
            p.lineTo (x0 + w * 0.25f, top);
            p.lineTo (x0 + w * 0.75f, bot);
            p.lineTo (x1, top);
            break;
    }
    return p;
}

// Five steps laid out like a stepped scale, with picture index i at position i / 4, so index 0
// sits at the bottom. Each picture is 26 by 13 px, centred on its step.
void addWaveScale (SvgDocument& svg, const L::SliderSpot& s, bool noise, bool rightSide)
{
    const auto win = faderWindow (s);
    constexpr float pw = 26.0f, ph = 13.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float y = capCentreY (s, (float) i / 4.0f);
        Path tick;
        const float tx = rightSide ? win.getRight() + S::tickGap : win.getX() - S::tickGap - 4.0f;
        tick.addRectangle (tx, y - S::tickThickness * 0.5f, 4.0f, S::tickThickness);
        svg.addPath (tick, white);
        // On the left side the picture's width is subtracted as well, so its right edge ends 9 px
        // before the gap.
        const float x = rightSide ? win.getRight() + S::tickGap + 9.0f : win.getX() - S::tickGap - 9.0f - pw;
        // Mitred joins and square ends keep the wave corners sharp. The pictures are fills from
        // addStroke, not text, so the clash check doesn't see them.
        svg.addStroke (wavePicture (i, noise, { x, y - ph * 0.5f, pw, ph }), 2.0f, white,
                       juce::PathStrokeType::mitered, juce::PathStrokeType::square);
    }
}

void addName (SvgDocument& svg, const juce::String& text, float centreX, int rowY)
{
    // Uses the row's top y, so every name in a row shares one baseline.
    svg.addText (textPath (text, S::labelCap, centreX, nameBaseline (rowY), Align::centre), white);
}

// Position names above (value 1) and below (value 0) a vertical switch.
void addSwitchStates (SvgDocument& svg, const char* id, const juce::String& onText,
                      const juce::String& offText)
{
    const auto& sw = switchSpot (id);
    const auto w = switchWindow (sw);
    const float x = w.getCentreX();
    // The upper name's baseline is 9 px above the window. The lower name's baseline is 9 px plus
    // one text size below the window's bottom, so its letters begin about 9 px under it.
    svg.addText (textPath (onText, S::stateCap, x, w.getY() - 9.0f, Align::centre), white);
    svg.addText (textPath (offText, S::stateCap, x, w.getBottom() + 9.0f + S::stateCap, Align::centre),
                 white);
}

// A light: a filled dot when lit, a ring in the inactive grey when not.
void addLight (SvgDocument& svg, juce::Point<float> centre, bool lit)
{
    // A lit light is a filled 10 px white dot. An unlit one is a 2 px ring 8 px across in inactive
    // grey, which the white-to-label colour swap leaves grey.
    Path dot;
    if (lit)
    {
        dot.addEllipse (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f);
        svg.addPath (dot, white);
    }
    else
    {
        dot.addEllipse (centre.x - 4.0f, centre.y - 4.0f, 8.0f, 8.0f);
        svg.addStroke (dot, 2.0f, Colour (S::inactiveGrey));
    }
}

juce::StringArray noteValuesLfo()
{
    return { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32" };
}

juce::StringArray noteValuesDelay()
{
    // Empty entries are tick-only steps. Over these eight steps, 1/8 lands at index 2, which is
    // 2/7 of the travel.
    return { "1/16", "", "1/8", "", "", "1/4", "", "1/2" };
}

juce::StringArray noteValuesAttack()
{
    // Ten steps, from 0 at the bottom to 1/1 at the top.
    return { "0", "1/16", "", "1/8", "", "", "1/4", "", "1/2", "1/1" };
}

SvgDocument labelDocument (bool lfoSync, bool delaySync, bool attackSync)
{
    // Made the same size as the panel, so drawPreview can draw it over the panel face at 0, 0. The
    // three flags choose between the synced and free scales for the LFO rate, the delay time and
    // the attack.
    SvgDocument svg (L::designWidth, L::designHeight);
    const int top = L::topRowY, bottom = L::bottomRowY;

    // Top row: names and scales.
    auto name = [&] (const char* id, const char* text)
    {
        // Names a fader by its own ID. The name sits under that fader's column, on its row's
        // baseline.
        const auto& s = slider (id);
        addName (svg, text, columnCentreX (s), s.y);
    };

    addFreeScale (svg, slider ("GLIDEMOD"));
    name ("GLIDEMOD", "TIME");
    addBipolarScale (svg, slider ("PITCHBEND"));
    name ("PITCHBEND", "PITCH");
    addSteppedScale (svg, slider ("FEET"), { "32", "16", "8", "4" }, S::scaleCap, false);
    name ("FEET", "OCT");
    addFreeScale (svg, slider ("PWMMOD"));
    name ("PWMMOD", "PWM");
    addWaveScale (svg, slider ("OSC1WAVETYPE"), false, true);
    name ("OSC1WAVETYPE", "WAVE");
    {
        // the crossfade runs from oscillator 2 (bottom) to oscillator 1 (top)
        const auto& s = slider ("OSCMIX");
        addFreeScale (svg, s);
        // The numbers go right of the ticks, 2 px past the gap and left-aligned, with 1 at the top
        // end and 2 at the bottom.
        const float x = faderWindow (s).getRight() + S::tickGap + 2.0f;
        svg.addText (
            textPath ("1", S::signCap, x, baselineCentredOn (capCentreY (s, 1.0f), S::signCap), Align::left),
            white);
        svg.addText (
            textPath ("2", S::signCap, x, baselineCentredOn (capCentreY (s, 0.0f), S::signCap), Align::left),
            white);
    }
    name ("OSCMIX", "X-FADE");
    addWaveScale (svg, slider ("OSC2WAVETYPE"), true, false);
    name ("OSC2WAVETYPE", "WAVE");
    addSteppedScale (svg, slider ("FEET2"), { "32", "16", "8", "4" }, S::scaleCap, false);
    name ("FEET2", "OCT");
    addFreeScale (svg, slider ("DETUNE2"));
    name ("DETUNE2", "PITCH");
    // the fine range beside the pitch-2 fader (the octave range is range_overlay.svg)
    {
        const auto& s = slider ("DETUNE2");
        // The fine values sit centred in the range overlay's cut, at the top, middle and bottom of
        // the DETUNE2 fader's travel. range_overlay.svg puts its octave values at the same three
        // heights.
        const auto cut = toFloat (L::rangeOverlayCut);
        const juce::StringArray fine{ "+1", "0", juce::String::fromUTF8 ("\xe2\x88\x92") + "1" };
        const float ps[] = { 1.0f, 0.5f, 0.0f };
        for (int i = 0; i < 3; ++i)
            svg.addText (textPath (fine[i], S::scaleCap, cut.getCentreX(),
                                   baselineCentredOn (capCentreY (s, ps[i]), S::scaleCap), Align::centre),
                         white);
    }
    // OCT names the upper position (value 1), and FINE the lower.
    addSwitchStates (svg, "DETUNERANGE", "OCT", "FINE");
    // Switch names take the row's top y, as fader names do, so they share the row's baseline.
    addName (svg, "RANGE", columnCentreX (switchSpot ("DETUNERANGE")), top);
    addBipolarScale (svg, slider ("FM"));
    name ("FM", "DEPTH");
    addFreeScale (svg, slider ("FILTERFREQ"));
    name ("FILTERFREQ", "CUTOFF");
    addFreeScale (svg, slider ("FILTERRES"));
    name ("FILTERRES", "RES");
    addFreeScale (svg, slider ("FILTEREG"));
    name ("FILTEREG", "ENV");
    addSwitchStates (svg, "SLOPE", "ON", "OFF");
    addName (svg, "KEY", columnCentreX (switchSpot ("SLOPE")), top);
    addSwitchStates (svg, "SNAP", "ON", "OFF");
    addName (svg, "SYNC", columnCentreX (switchSpot ("SNAP")), top);
    // The sync flag chooses both the scale type and the slider whose geometry places it: ATTACKS
    // with note values, or ATTACK with a free scale. Either way, the name is placed from ATTACK.
    if (attackSync)
        addSteppedScale (svg, slider ("ATTACKS"), noteValuesAttack(), S::noteCap, false, 0.88f);
    else
        addFreeScale (svg, slider ("ATTACK"));
    name ("ATTACK", "A");
    addFreeScale (svg, slider ("DECAY"));
    name ("DECAY", "D");
    addFreeScale (svg, slider ("SUSTAIN"));
    name ("SUSTAIN", "S");
    addFreeScale (svg, slider ("RELEASE"));
    name ("RELEASE", "R");

    // Bottom row.
    if (lfoSync)
        addSteppedScale (svg, slider ("RATES"), noteValuesLfo(), S::scaleCap, false);
    else
        addFreeScale (svg, slider ("LFOFREQ"));
    {
        // "RATE" then the sync light and "SYNC" on the toggle's spot.
        const auto& sw = switchSpot ("SYNCLFO");
        // Uses the toggle's full spot rectangle, the same one panelFace sinks a well into. The LFO
        // rate scale just above follows lfoSync in the same way the attack scale follows
        // attackSync.
        const auto area = Rectangle<float> ((float) sw.x, (float) sw.y, (float) sw.w, (float) sw.h);
        const float baseline = baselineCentredOn (area.getCentreY(), S::toggleCap);
        // The light sits 14 px in from the spot's left, centred vertically. The word starts 28 px
        // in and is white only while synced; otherwise it takes the same grey as the unlit ring.
        addLight (svg, { area.getX() + 14.0f, area.getCentreY() }, lfoSync);
        svg.addText (textPath ("SYNC", S::toggleCap, area.getX() + 28.0f, baseline, Align::left),
                     lfoSync ? white : Colour (S::inactiveGrey));
    }
    {
        // the rate fader's name heads its scale (its own name spot is the sync light)
        const auto w = faderWindow (slider ("LFOFREQ"));
        // Right-aligned 2 px left of the window's edge. Its baseline is 4 px plus one text size
        // below the window's top, so it sits beside the top of the scale.
        svg.addText (textPath ("RATE", S::stateCap, w.getX() - S::tickGap - 2.0f,
                               w.getY() + 4.0f + S::stateCap, Align::right),
                     white);
    }
    addFreeScale (svg, slider ("LFOMOD"));
    name ("LFOMOD", "DEPTH");
    addSwitchStates (svg, "MODDEST", "OSC 1", "FILTER");

    addFreeScale (svg, slider ("VCFZ"));
    name ("VCFZ", "DEPTH");
    addSwitchStates (svg, "TIMINGZ", "PRE", "POST");
    {
        // the sidechain source spot, a small framed label
        const auto spot = toFloat (L::sidechainButton);
        Path frame;
        // A pill shape: the corner radius is half the height, less the 1 px the rectangle was
        // shrunk by, so the 1.5 px stroke stays inside the spot.
        frame.addRoundedRectangle (spot.reduced (1.0f), spot.getHeight() * 0.5f - 1.0f);
        svg.addStroke (frame, 1.5f, white);
        svg.addText (textPath ("SOURCE", S::smallLegendCap, spot.getCentreX(),
                               baselineCentredOn (spot.getCentreY(), S::smallLegendCap), Align::centre,
                               Weight::regular, 0.0f),
                     white);
    }

    addFreeScale (svg, slider ("BASSBOOST"));
    name ("BASSBOOST", "LOW");
    addFreeScale (svg, slider ("HIGHBOOST"));
    name ("HIGHBOOST", "HIGH");
    addFreeScale (svg, slider ("DRIVE"));
    name ("DRIVE", "GAIN");
    // CIRCUIT names the upper position, and OD the lower.
    addSwitchStates (svg, "DRIVEONOFF", "CIRCUIT", "OD");

    addFreeScale (svg, slider ("FXAMNT"));
    name ("FXAMNT", "MIX");
    if (delaySync)
        addSteppedScale (svg, slider ("DELAYTIME"), noteValuesDelay(), S::noteCap, false, 0.88f);
    else
        addFreeScale (svg, slider ("DELAYTIMEC"));
    // The delay name is placed from DELAYTIMEC, whichever scale was drawn.
    name ("DELAYTIMEC", "TIME");
    addSwitchStates (svg, "DELAYSYNC", "ON", "OFF");
    addName (svg, "SYNC", columnCentreX (switchSpot ("DELAYSYNC")), bottom);

    addFreeScale (svg, slider ("REVAMNT"));
    name ("REVAMNT", "MIX");
    addFreeScale (svg, slider ("REVTIME"));
    name ("REVTIME", "DECAY");
    addFreeScale (svg, slider ("CHORUS"));
    name ("CHORUS", "AMOUNT");
    // The battery fader gets only a name, with no scale.
    name ("DRIFTAMNT", "CHARGE");

    // Speaker: the name left of the switch, its two positions above its two ends.
    {
        // The speaker switch is laid out wide. OFF sits over its left quarter and ON over its
        // right quarter, both with baselines 9 px above the window. SPEAKER ends 14 px left of the
        // window, centred on its height.
        const auto w = switchWindow (switchSpot ("CONVAMNT"));
        const float baseline = w.getY() - 9.0f;
        svg.addText (textPath ("OFF", S::stateCap, w.getX() + w.getWidth() * 0.25f, baseline, Align::centre),
                     white);
        svg.addText (textPath ("ON", S::stateCap, w.getX() + w.getWidth() * 0.75f, baseline, Align::centre),
                     white);
        svg.addText (textPath ("SPEAKER", S::labelCap, w.getX() - 14.0f,
                               baselineCentredOn (w.getCentreY(), S::labelCap), Align::right),
                     white);
    }

    // The LFO fade and chaos spots: the program draws a dot; the name sits beside it.
    auto spotName = [&] (Rectangle<int> dot, const char* text)
    {
        const auto d = toFloat (dot);
        svg.addText (textPath (text, S::stateCap, d.getRight() + 10.0f,
                               baselineCentredOn (d.getCentreY(), S::stateCap), Align::left),
                     white);
    };
    spotName (L::dotLeft, "LFO FADE");
    spotName (L::dotRight, "CHAOS");

    // Output: under the knob.
    {
        const auto k = toFloat (L::volumeKnob);
        svg.addText (textPath ("OUTPUT", S::stateCap, k.getCentreX(), k.getBottom() + 2.0f, Align::centre),
                     white);
    }
    return svg;
}

// The octave values for DETUNE, at the top, middle and bottom of its travel. They are centred in
// the same cut as the fine values, slightly smaller (0.92) and condensed (0.9). writeAll saves
// this document without a clash check.
SvgDocument rangeOverlay()
{
    SvgDocument svg (L::designWidth, L::designHeight);
    const auto& s = slider ("DETUNE");
    const auto cut = toFloat (L::rangeOverlayCut);
    const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const juce::StringArray oct{ "+12", "0", minus + "12" };
    const float ps[] = { 1.0f, 0.5f, 0.0f };
    for (int i = 0; i < 3; ++i)
        svg.addText (textPath (oct[i], S::scaleCap * 0.92f, cut.getCentreX(),
                               baselineCentredOn (capCentreY (s, ps[i]), S::scaleCap * 0.92f), Align::centre,
                               Weight::regular, 0.0f, 0.9f),
                     white);
    return svg;
}

// ---------------------------------------------------------------------------------------------
// Section names.

void addSectionName (SvgDocument& svg, const char* name, Rectangle<float> area)
{
    // Titles go in with addPath, so they don't join the clash check. The rules' centre line is
    // half a text size above the baseline.
    const float baseline = sectionNameBaseline (area.getY());
    auto text = textPath (name, S::sectionCap, area.getCentreX(), baseline, Align::centre, Weight::heavy,
                          S::sectionTracking);
    svg.addPath (text, white);
    // thin rules either side when there is room
    const auto tb = text.getBounds();
    const float y = baseline - S::sectionCap * 0.5f;
    const float leftStart = area.getX() + 14.0f, leftEnd = tb.getX() - 12.0f;
    const float rightStart = tb.getRight() + 12.0f, rightEnd = area.getRight() - 14.0f;
    // The title is centred in the area, so both gaps are the same width and one test covers both
    // sides. Example: for an area from 0 to 300 and a title from 120 to 180, the rules run from 14
    // to 108 and from 192 to 286.
    if (leftEnd - leftStart > 14.0f)
    {
        Path r;
        r.addRectangle (leftStart, y - 1.0f, leftEnd - leftStart, 2.0f);
        r.addRectangle (rightStart, y - 1.0f, rightEnd - rightStart, 2.0f);
        svg.addPath (r, white);
    }
}

SvgDocument sectionNames()
{
    SvgDocument svg (L::designWidth, L::designHeight);
    // Areas come back in list order, so index i pairs each area with its section's name.
    const auto topAreas = sectionAreas (topSections(), (float) topRowTop, (float) topRowBottom);
    for (size_t i = 0; i < topAreas.size(); ++i)
        addSectionName (svg, topSections()[i].name, topAreas[i]);
    const auto bottomAreas = sectionAreas (bottomSections(), (float) bottomRowTop, (float) bottomRowBottom);
    for (size_t i = 0; i < bottomAreas.size(); ++i)
        addSectionName (svg, bottomSections()[i].name, bottomAreas[i]);
    return svg;
}

// ---------------------------------------------------------------------------------------------
// Logo: a small bird of our own above the wordmark, in the free space under the scope.

Rectangle<float> logoArea()
{
    // The scope's width, from 40 px below the scope to 40 px above the top of the speaker switch.
    const auto scope = toFloat (L::scope);
    return { scope.getX(), scope.getBottom() + 40.0f, scope.getWidth(),
             (float) switchSpot ("CONVAMNT").y - 40.0f - (scope.getBottom() + 40.0f) };
}

// One outline for overlapping shapes: each is flattened to polygons turning the same way, so the
// non-zero fill is their union (drawn through the logo's soft mask, overlaps would otherwise show).
Path unionOf (const std::vector<Path>& shapes)
{
    // Shapes passed here must have no holes. Every polygon is turned the same way, so a hole's
    // polygon would fill in too.
    Path result;
    for (auto& shape : shapes)
    {
        std::vector<std::vector<juce::Point<float>>> polygons;
        // Curves become short straight segments within 0.02 px.
        juce::PathFlatteningIterator it (shape, {}, 0.02f);
        bool start = true;
        while (it.next())
        {
            // Each sub-path becomes one polygon. The first segment of a sub-path also supplies its
            // start point, and a closing segment makes the next segment start a new polygon.
            if (start)
            {
                polygons.push_back ({ { it.x1, it.y1 } });
                start = false;
            }
            polygons.back().push_back ({ it.x2, it.y2 });
            if (it.closesSubPath)
                start = true;
        }
        for (auto& poly : polygons)
        {
            // Computes twice the signed area with the shoelace sum. A polygon with negative area
            // is reversed, so every polygon has the same orientation and the non-zero fill covers
            // each overlap once.
            double area = 0.0;
            for (size_t i = 0; i < poly.size(); ++i)
            {
                const auto& a = poly[i];
                const auto& b = poly[(i + 1) % poly.size()];
                area += (double) a.x * b.y - (double) b.x * a.y;
            }
            if (area < 0.0)
                std::reverse (poly.begin(), poly.end());
            result.startNewSubPath (poly[0]);
            for (size_t i = 1; i < poly.size(); ++i)
                result.lineTo (poly[i]);
            result.closeSubPath();
        }
    }
    result.setUsingNonZeroWinding (true);
    return result;
}

// A small bird in flight, as separate shapes (body, head, beak, tail, two wings) that are filled one
// over the other, so their outlines never have to be merged.
std::vector<Path> birdMark (Rectangle<float> r)
{
    // Shapes are drawn in a unit square and mapped onto r, so (0, 0) lands on r's top-left and (1,
    // 1) on its bottom-right. unit takes its path by value, so each local shape stays in unit
    // coordinates.
    std::vector<Path> shapes;
    auto unit = [&] (Path p)
    {
        p.applyTransform (
            juce::AffineTransform::scale (r.getWidth(), r.getHeight()).translated (r.getX(), r.getY()));
        shapes.push_back (p);
    };
    Path body; // a long drop, rising to the right
    body.startNewSubPath (0.12f, 0.70f);
    body.cubicTo (0.30f, 0.52f, 0.52f, 0.42f, 0.72f, 0.40f);
    body.cubicTo (0.80f, 0.40f, 0.84f, 0.50f, 0.78f, 0.58f);
    body.cubicTo (0.64f, 0.74f, 0.40f, 0.80f, 0.12f, 0.70f);
    body.closeSubPath();
    unit (body);
    Path head;
    head.addEllipse (0.70f, 0.30f, 0.17f, 0.17f);
    unit (head);
    Path beak;
    beak.addTriangle (0.85f, 0.34f, 1.0f, 0.39f, 0.85f, 0.43f);
    unit (beak);
    Path tail; // forked
    tail.startNewSubPath (0.22f, 0.64f);
    tail.lineTo (0.0f, 0.62f);
    tail.lineTo (0.09f, 0.72f);
    tail.lineTo (0.0f, 0.84f);
    tail.lineTo (0.24f, 0.74f);
    tail.closeSubPath();
    unit (tail);
    Path wing; // raised, swept back
    wing.startNewSubPath (0.36f, 0.56f);
    wing.cubicTo (0.38f, 0.30f, 0.46f, 0.10f, 0.62f, 0.0f);
    wing.cubicTo (0.60f, 0.18f, 0.62f, 0.36f, 0.60f, 0.50f);
    wing.closeSubPath();
    unit (wing);
    Path farWing; // the other wing, smaller, behind
    farWing.startNewSubPath (0.46f, 0.50f);
    farWing.cubicTo (0.54f, 0.34f, 0.66f, 0.20f, 0.82f, 0.14f);
    farWing.cubicTo (0.76f, 0.28f, 0.70f, 0.40f, 0.64f, 0.48f);
    farWing.closeSubPath();
    unit (farWing);
    return shapes;
}

SvgDocument logo()
{
    SvgDocument svg (L::designWidth, L::designHeight);
    const auto a = logoArea();
    // The wordmark's baseline sits 26 px below the point that would centre it in the logo area,
    // leaving room above for the bird.
    const float baseline = a.getCentreY() + S::wordmarkCap * 0.5f + 26.0f;
    auto word =
        textPath ("VIREO", S::wordmarkCap, a.getCentreX(), baseline, Align::centre, Weight::heavy, 0.22f);
    svg.addPath (word, white);
    const auto wb = word.getBounds();
    const float birdW = 92.0f, birdH = 62.0f;
    // The bird is 92 by 62 px, centred over the word, and ends 22 px above the word's top. unionOf
    // merges its shapes into one outline.
    svg.addPath (
        unionOf (birdMark ({ a.getCentreX() - birdW * 0.5f, wb.getY() - 22.0f - birdH, birdW, birdH })),
        white);
    Path rule;
    // A 2 px rule as wide as the word, 16 px under it. The tagline's baseline sits 52 px under the
    // word.
    rule.addRectangle (wb.getX(), wb.getBottom() + 16.0f, wb.getWidth(), 2.0f);
    svg.addPath (rule, white);
    svg.addText (textPath ("ANALOG-STYLE SYNTHESIZER", S::labelCap, a.getCentreX(), wb.getBottom() + 52.0f,
                           Align::centre, Weight::regular, 0.1f),
                 white);
    return svg;
}

juce::Image logoMask()
{
    juce::Image mask (juce::Image::ARGB, L::logoMaskWidth, L::logoMaskHeight, true);
    juce::Graphics g (mask);
    // Scale factors from design pixels to mask pixels. drawPreview applies their inverses when it
    // clips the logo with this mask.
    const float sx = (float) L::logoMaskWidth / (float) L::designWidth;
    const float sy = (float) L::logoMaskHeight / (float) L::designHeight;
    const auto a = logoArea();
    const auto r = Rectangle<float> (a.getX() * sx, a.getY() * sy, a.getWidth() * sx, a.getHeight() * sy);
    // Full alpha at the top of the mark fading to two thirds at the bottom: a soft sheen on the logo.
    g.setGradientFill (
        juce::ColourGradient (white, 0.0f, r.getY(), white.withAlpha (0.62f), 0.0f, r.getBottom(), false));
    // The corner radius is in mask pixels.
    g.fillRoundedRectangle (r, 12.0f);
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Panel faces.

using ArtworkDrawing::fillVertical;

// A recessed well: dark fill, shadow along the inner top edge, light along the outer bottom edge.
void drawWell (juce::Graphics& g, Rectangle<float> r, float corner, Colour fill)
{
    // Drawn in this order: a dark halo 2 px around the well, a faint light outline shifted 1.5 px
    // down, the fill, and then an inner shadow.
    Path outer;
    outer.addRoundedRectangle (r.expanded (2.0f), corner + 2.0f);
    g.setColour (black.withAlpha (0.45f));
    g.fillPath (outer);
    Path lip;
    lip.addRoundedRectangle (r.expanded (2.0f).translated (0.0f, 1.5f), corner + 2.0f);
    g.setColour (white.withAlpha (0.07f));
    g.strokePath (lip, juce::PathStrokeType (1.0f));
    Path well;
    well.addRoundedRectangle (r, corner);
    g.setColour (fill);
    g.fillPath (well);
    // The clip limits the shadow to the well's shape, and restoreState removes it so later drawing
    // isn't clipped.
    g.saveState();
    g.reduceClipRegion (well);
    // The shadow fades from 55 % black at the top to nothing at 18 px down or 40 % of the height,
    // whichever is less. A 30 px well fades over 12 px.
    g.setGradientFill (juce::ColourGradient (black.withAlpha (0.55f), 0.0f, r.getY(), black.withAlpha (0.0f),
                                             0.0f, r.getY() + std::min (18.0f, r.getHeight() * 0.4f), false));
    g.fillRect (r);
    g.restoreState();
}

// A raised plate with a light top edge, a dark outline and a short soft shadow.
void drawPlate (juce::Graphics& g, Rectangle<float> r, float corner, Colour top, Colour bottom)
{
    Path p;
    p.addRoundedRectangle (r, corner);
    // Three 10 % black layers, each 1.5 px lower and 0.7 px wider per step than the last. The
    // shadow is therefore darkest close under the plate and softer further out.
    for (int i = 3; i >= 1; --i)
    {
        Path s;
        s.addRoundedRectangle (r.translated (0.0f, (float) i * 1.5f).expanded ((float) i * 0.7f), corner);
        g.setColour (black.withAlpha (0.10f));
        g.fillPath (s);
    }
    // The face goes over the shadows, then a dark 1 px outline, then a faint highlight clipped to
    // the plate's inside.
    fillVertical (g, p, top, bottom);
    g.setColour (black.withAlpha (0.55f));
    g.strokePath (p, juce::PathStrokeType (1.0f));
    g.saveState();
    g.reduceClipRegion (p);
    Path edge;
    edge.addRoundedRectangle (r.reduced (1.0f).translated (0.0f, 0.5f), corner - 1.0f);
    g.setColour (white.withAlpha (0.07f));
    g.strokePath (edge, juce::PathStrokeType (1.0f));
    g.restoreState();
}

juce::Image panelFace (const S::Theme& t)
{
    // The drawing happens in the inner block, so the Graphics context ends before the pixels are
    // cleared directly further down.
    juce::Image img (juce::Image::ARGB, L::designWidth, L::designHeight, true);
    {
        juce::Graphics g (img);
        const auto all = Rectangle<float> (0.0f, 0.0f, (float) L::designWidth, (float) L::designHeight);
        g.setGradientFill (juce::ColourGradient (Colour (t.faceTop), 0.0f, 0.0f, Colour (t.faceBottom), 0.0f,
                                                 all.getBottom(), false));
        g.fillRect (all);

        // Top strip and its recesses.
        const float barH = (float) L::presetOverlay.getY();
        g.setColour (Colour (t.topBar));
        g.fillRect (0.0f, 0.0f, all.getWidth(), barH);
        g.setColour (black.withAlpha (0.6f));
        g.fillRect (0.0f, barH - 1.0f, all.getWidth(), 1.0f);
        g.setColour (white.withAlpha (0.06f));
        g.fillRect (0.0f, barH, all.getWidth(), 1.0f);

        // Returns the smallest rectangle that holds every listed rectangle. This local name
        // shadows the path unionOf defined above.
        auto unionOf = [] (std::initializer_list<Rectangle<int>> rs)
        {
            auto u = *rs.begin();
            for (auto& r : rs)
                u = u.getUnion (r);
            return u.toFloat();
        };
        // Top-strip wells use a colour halfway between the theme's slot and top bar.
        const auto wellFill = Colour (t.slot).interpolatedWith (Colour (t.topBar), 0.5f);
        const auto& tb = L::themeButtons;
        // The five theme buttons share one well, made from the rectangle holding them all and
        // grown by 7 px across and 6 px down.
        drawWell (g, unionOf ({ tb[0], tb[1], tb[2], tb[3], tb[4] }).expanded (7.0f, 6.0f), 8.0f, wellFill);
        drawWell (g, toFloat (L::bypassButtonLeft).expanded (8.0f, 7.0f), 8.0f, wellFill);
        drawWell (g, toFloat (L::bypassButtonRight).expanded (8.0f, 7.0f), 8.0f, wellFill);
        drawWell (g, toFloat (L::presetBar).expanded (4.0f, 2.0f), 10.0f, wellFill);
        // One well holds the arp, MIDI CC and velocity buttons, the mono/poly switch's spot and
        // the reset button.
        drawWell (g,
                  unionOf ({ L::arpButton, L::midiCCButton, L::velocityButton, switchRect ("MONOPOLYSLIDER"),
                             L::resetButton })
                      .expanded (8.0f, 6.0f),
                  8.0f, wellFill);

        // Section areas.
        const auto plateTop = Colour (t.plateTop), plateBottom = Colour (t.plateBottom);
        // Plates are drawn before the wells further down, so the fader and switch wells are sunk
        // into them.
        drawPlate (g, consoleArea(), 12.0f, plateTop, plateBottom);
        for (auto& a : sectionAreas (topSections(), (float) topRowTop, (float) topRowBottom))
            drawPlate (g, a, 12.0f, plateTop, plateBottom);
        for (auto& a : sectionAreas (bottomSections(), (float) bottomRowTop, (float) bottomRowBottom))
            drawPlate (g, a, 12.0f, plateTop, plateBottom);

        // Scope bezel: a dark frame with a fine accent glint along its top.
        {
            const auto s = toFloat (L::scope);
            // The bezel well is 6 px larger than the screen. The glint sits in that margin, 6 px
            // above the screen and inset 20 px at each end.
            drawWell (g, s.expanded (6.0f), 10.0f, Colour (t.slot));
            g.setColour (black);
            g.fillRoundedRectangle (s, 4.0f);
            g.setColour (Colour (t.accent).withAlpha (0.35f));
            g.fillRect (s.getX() + 20.0f, s.getY() - 6.0f, s.getWidth() - 40.0f, 1.0f);
        }

        // Fader and switch wells, with a centre groove in the faders.
        const auto slot = Colour (t.slot);
        for (auto& s : L::sliders)
        {
            const auto w = faderWindow (s);
            drawWell (g, w, S::windowCorner, slot);
            g.setColour (black.withAlpha (0.7f));
            // The groove is 4 px wide, inset 12 px at top and bottom, and a faint line marks its
            // lower end.
            g.fillRoundedRectangle (w.getCentreX() - 2.0f, w.getY() + 12.0f, 4.0f, w.getHeight() - 24.0f,
                                    2.0f);
            g.setColour (white.withAlpha (0.05f));
            g.fillRect (w.getCentreX() - 2.0f, w.getBottom() - 12.0f, 4.0f, 1.0f);
        }
        // Only vertical and horizontal switches get a window well here.
        for (auto& s : L::switches)
            if (s.kind == L::SwitchKind::vertical || s.kind == L::SwitchKind::horizontal)
                drawWell (g, switchWindow (s), S::windowCorner, slot);

        // Small recessed spots: the sync light, the sidechain source, the regenerate button.
        {
            const auto& sw = switchSpot ("SYNCLFO");
            // The sync spot is sunk 1 px short of its top and bottom, in a colour 35 % of the way
            // from plate to slot.
            drawWell (g,
                      Rectangle<float> ((float) sw.x, (float) sw.y, (float) sw.w, (float) sw.h)
                          .reduced (0.0f, 1.0f),
                      10.0f, plateBottom.interpolatedWith (slot, 0.35f));
        }
        drawWell (g, toFloat (L::regenerateButton), 10.0f, plateBottom.interpolatedWith (slot, 0.5f));

        // LED seats for the two indicator dots.
        for (auto d : { L::dotLeft, L::dotRight })
        {
            const auto c = toFloat (d).getCentre();
            g.setColour (black.withAlpha (0.6f));
            g.fillEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f);
            g.setColour (white.withAlpha (0.08f));
            // The light ring sits 1 px lower than the seat, forming a lit lower lip.
            g.drawEllipse (c.x - 8.0f, c.y - 7.0f, 16.0f, 16.0f, 1.0f);
        }

        // Volume knob: a recess and the dial marks (270 degrees from the 7:30 position).
        {
            const auto k = toFloat (L::volumeKnob);
            const auto c = k.getCentre();
            // Scales the knob image's body radius to the knob's size on the panel. For example, a
            // 60 px radius in a 200 px image, on a 100 px spot, gives 30.
            const float knobR = S::knobBodyRadius * k.getWidth() / (float) S::knobSize;
            g.setColour (black.withAlpha (0.5f));
            // A dark recess 5 px wider all round than the scaled knob body.
            g.fillEllipse (Rectangle<float> (knobR * 2.0f + 10.0f, knobR * 2.0f + 10.0f).withCentre (c));
            for (int i = 0; i <= 10; ++i)
            {
                // Angles run clockwise from straight up, because x uses sin and y subtracts cos.
                // The first tick is at 225°, and each step adds 27°, ending at 495°, which is
                // 135°.
                const float angle = pi * 1.25f + (float) i / 10.0f * pi * 1.5f; // clockwise from up
                // Ticks start 11 px past the body. The ticks at both ends and in the middle (i =
                // 0, 5 and 10) are longer and brighter.
                const float r0 = knobR + 11.0f, r1 = knobR + ((i % 5 == 0) ? 22.0f : 17.0f);
                Path tick;
                tick.startNewSubPath (c.x + r0 * std::sin (angle), c.y - r0 * std::cos (angle));
                tick.lineTo (c.x + r1 * std::sin (angle), c.y - r1 * std::cos (angle));
                g.setColour (white.withAlpha (i % 5 == 0 ? 0.6f : 0.36f));
                g.strokePath (tick, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::rounded));
            }
        }

        // Battery gauge windows (the gauge shows through where this image is transparent).
        {
            const auto b = toFloat (L::batteryGauge);
            // The two windows start at 2.5 % and 78.1 % of the gauge width and are 17.3 % wide.
            // The same fractions are cleared further down and filled in drawPreview.
            for (float fx : { 0.025f, 0.781f })
            {
                const auto bar = Rectangle<float> (b.getX() + fx * b.getWidth(), b.getY(),
                                                   0.173f * b.getWidth(), b.getHeight());
                drawWell (g, bar.expanded (2.0f, 2.0f), 4.0f, Colour (t.slot));
            }
        }
    }
    // Clear the windows to alpha 0 (done on the pixels: drawing cannot make them transparent).
    {
        const auto b = toFloat (L::batteryGauge);
        for (float fx : { 0.025f, 0.781f })
        {
            const auto bar = Rectangle<float> (b.getX() + fx * b.getWidth(), b.getY(), 0.173f * b.getWidth(),
                                               b.getHeight())
                                 .getSmallestIntegerContainer();
            img.clear (bar, juce::Colours::transparentBlack);
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Moving parts.

juce::Image faderCap (const S::Theme& t)
{
    return ArtworkDrawing::faderCap (S::capWidth, S::capHeight, 4, 10.0f, Colour (t.capTop),
                                     Colour (t.capBottom), Colour (t.accent));
}

juce::Image switchHandle (const S::Theme& t, bool horizontal)
{
    const ArtworkDrawing::HandleShape shape{ horizontal ? S::switchHHandleWidth : S::switchHandleWidth,
                                             horizontal ? S::switchHHandleHeight : S::switchHandleHeight,
                                             9.0f, horizontal ? 7.0f : 6.0f, 7.0f };
    return ArtworkDrawing::switchHandle (shape, horizontal, Colour (t.handleTop), Colour (t.handleBottom),
                                         Colour (t.accent));
}

juce::Image knob (const S::Theme& t)
{
    juce::Image img (juce::Image::ARGB, S::knobSize, S::knobSize, true);
    juce::Graphics g (img);
    // c is the image centre and R the body radius, both in image pixels.
    const float c = S::knobSize * 0.5f, R = S::knobBodyRadius;
    // shadow
    for (int i = 4; i >= 1; --i)
    {
        g.setColour (black.withAlpha (0.12f));
        // Each disc grows by i px in radius and its centre drops by 2.2 i px, so the shadow
        // spreads below the knob.
        g.fillEllipse (c - R - (float) i, c - R + (float) i * 1.2f, 2.0f * (R + (float) i),
                       2.0f * (R + (float) i));
    }
    // skirt with knurling
    Path skirt;
    skirt.addEllipse (c - R, c - R, 2.0f * R, 2.0f * R);
    fillVertical (g, skirt, Colour (t.knobTop).brighter (0.15f), Colour (t.knobBottom));
    // Sixty ridges, 6° apart, running from 9 px to 1 px inside the rim. The top face has radius R
    // - 11, so the ridges stay on the skirt.
    for (int i = 0; i < 60; ++i)
    {
        const float a = (float) i / 60.0f * 2.0f * pi;
        Path ridge;
        ridge.startNewSubPath (c + (R - 9.0f) * std::sin (a), c - (R - 9.0f) * std::cos (a));
        ridge.lineTo (c + (R - 1.0f) * std::sin (a), c - (R - 1.0f) * std::cos (a));
        g.setColour (black.withAlpha (0.35f));
        g.strokePath (ridge, juce::PathStrokeType (1.2f));
    }
    g.setColour (black.withAlpha (0.7f));
    g.strokePath (skirt, juce::PathStrokeType (1.5f));
    // top face
    const float r2 = R - 11.0f;
    Path face;
    face.addEllipse (c - r2, c - r2, 2.0f * r2, 2.0f * r2);
    g.setGradientFill (juce::ColourGradient (Colour (t.knobTop).brighter (0.25f), c, c - r2,
                                             Colour (t.knobBottom), c, c + r2, false));
    g.fillPath (face);
    g.setColour (white.withAlpha (0.14f));
    g.drawEllipse (c - r2 + 1.0f, c - r2 + 1.0f, 2.0f * r2 - 2.0f, 2.0f * r2 - 2.0f, 1.5f);
    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (c - r2, c - r2, 2.0f * r2, 2.0f * r2, 1.0f);
    // pointer at the minimum position: 225 degrees clockwise from up (7:30)
    const float a = pi * 1.25f;
    Path pointer;
    // The pointer runs from 14 px out to 4 px inside the rim. A 7 px dark stroke under a 4 px
    // accent stroke leaves a dark edge around it. drawPreview rotates the whole image by the value
    // times 270°.
    pointer.startNewSubPath (c + 14.0f * std::sin (a), c - 14.0f * std::cos (a));
    pointer.lineTo (c + (R - 4.0f) * std::sin (a), c - (R - 4.0f) * std::cos (a));
    g.setColour (black.withAlpha (0.5f));
    g.strokePath (pointer,
                  juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colour (t.accent));
    g.strokePath (pointer,
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return img;
}

juce::Image vignette()
{
    juce::Image img (juce::Image::ARGB, S::vignetteWidth, S::vignetteHeight, true);
    const float w = (float) S::vignetteWidth, h = (float) S::vignetteHeight;
    for (int y = 0; y < S::vignetteHeight; ++y)
    {
        for (int x = 0; x < S::vignetteWidth; ++x)
        {
            // Each pixel is measured at its centre.
            const float px = (float) x + 0.5f, py = (float) y + 0.5f;
            // distance to the nearest edge, rounded at the corners
            const float dx = std::min (px, w - px), dy = std::min (py, h - py);
            constexpr float corner = 14.0f;
            float d = std::min (dx, dy);
            // Inside the 14 px corner squares, the distance is measured to a rounded corner. At dx
            // = dy = 4 it is 14 - √200, about -0.1, so that pixel is opaque.
            if (dx < corner && dy < corner)
                d = corner - std::hypot (corner - dx, corner - dy);
            float a;
            // Opaque black within 2 px of the edge, then falling with the square of the distance
            // to nothing at 48 px. At 25 px, t is 0.5 and alpha is 0.85 × 0.25, about 0.21.
            if (d <= 2.0f)
                a = 1.0f;
            else
            {
                const float t = std::min (1.0f, (d - 2.0f) / 46.0f);
                a = 0.85f * (1.0f - t) * (1.0f - t);
            }
            // Only alpha varies; every pixel is black.
            img.setPixelAt (x, y, Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, a));
        }
    }
    return img;
}

juce::Image bypassCover()
{
    // A dark radial cover, dithered so the slow gradient shows no bands.
    juce::Image img (juce::Image::ARGB, L::designWidth, L::designHeight, true);
    const float w = (float) L::designWidth, h = (float) L::designHeight;
    static constexpr int bayer[4][4] = {
        { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 }
    };
    const auto inner = Colour (S::bypassInner), outer = Colour (S::bypassOuter);
    for (int y = 0; y < L::designHeight; ++y)
    {
        for (int x = 0; x < L::designWidth; ++x)
        {
            // Elliptical distance from a centre at half the width and 42 % of the height, with
            // radii of 0.55 of the width and 0.9 of the height. t reaches 1 at the ellipse and
            // stays at 1 outside it.
            const float dx = ((float) x - w * 0.5f) / (w * 0.55f), dy = ((float) y - h * 0.42f) / (h * 0.9f);
            const float t = std::min (1.0f, std::sqrt (dx * dx + dy * dy));
            // A 4 × 4 ordered dither with offsets from about -0.47 to +0.47 of a level.
            // Neighbouring pixels round a fractional level up or down in a fixed pattern, so the
            // output is the same on every run.
            const float dither = ((float) bayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
            auto c = [&] (juce::uint8 a, juce::uint8 b)
            {
                // Example: levels 10 and 20 at t 0.33 give 13.3, and with the half for rounding
                // plus the dither, pixels land on 13 or 14. Alpha is dithered like the colour
                // channels.
                return (juce::uint8) juce::jlimit (
                    0, 255, (int) std::floor ((float) a + t * (float) (b - a) + 0.5f + dither));
            };
            img.setPixelAt (x, y,
                            Colour::fromRGBA (c (inner.getRed(), outer.getRed()),
                                              c (inner.getGreen(), outer.getGreen()),
                                              c (inner.getBlue(), outer.getBlue()),
                                              c (inner.getAlpha(), outer.getAlpha())));
        }
    }
    // The Graphics context is made only after the per-pixel loop, so the mark and text draw over
    // the dithered cover.
    juce::Graphics g (img);
    auto word =
        textPath ("VIREO", S::bypassWordmarkCap, w * 0.5f, h * 0.40f, Align::centre, Weight::heavy, 0.22f);
    const auto wb = word.getBounds();
    // The word and bird are filled in full white in one layer that is blended at 85 %. Where bird
    // shapes overlap, they therefore don't stack into brighter patches.
    g.beginTransparencyLayer (0.85f);
    g.setColour (white);
    g.fillPath (word);
    // The bird is 140 by 94 px, centred on the word, with its top 130 px above the word's top.
    for (auto& shape : birdMark ({ wb.getCentreX() - 70.0f, wb.getY() - 130.0f, 140.0f, 94.0f }))
        g.fillPath (shape);
    g.endTransparencyLayer();
    // BYPASSED is 6 px larger than the label text, with its baseline 60 px below the word.
    auto sub = textPath ("BYPASSED", S::labelCap + 6.0f, w * 0.5f, wb.getBottom() + 60.0f, Align::centre,
                         Weight::regular, 0.3f);
    g.setColour (white.withAlpha (0.7f));
    g.fillPath (sub);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Icons: black, so the editor's light-icon recolouring turns them white.

SvgDocument iconBypass()
{
    // a power symbol and the word, centred as one group, as large as the button's height allows
    const float w = (float) L::bypassButtonLeft.getWidth(), h = (float) L::bypassButtonLeft.getHeight();
    // Made the same size as the bypass button, so stretching it onto the button keeps its
    // proportions.
    SvgDocument svg (L::bypassButtonLeft.getWidth(), L::bypassButtonLeft.getHeight());
    auto word = textPath ("BYPASS", S::iconTextCap, 0.0f, baselineCentredOn (h * 0.5f, S::iconTextCap),
                          Align::left, Weight::heavy, 0.12f);
    // The symbol takes 70 % of the height and the space after it 30 %, and the symbol, space and
    // word are centred as one group. With h 40, the symbol is 28 px, the space 12 px and the
    // ring's radius 11.2 px.
    const float symbol = h * 0.7f, space = h * 0.3f;
    const float groupWidth = symbol + space + word.getBounds().getWidth();
    const float x0 = (w - groupWidth) * 0.5f;
    const float cx = x0 + symbol * 0.5f, cy = h * 0.5f + 1.0f, radius = symbol * 0.4f;
    Path ring;
    // JUCE arc angles run clockwise from 12 o'clock, so the arc from 0.75 to 2π - 0.75 leaves a
    // gap at the top for the bar.
    ring.addCentredArc (cx, cy, radius, radius, 0.0f, 0.75f, 2.0f * pi - 0.75f, true);
    svg.addStroke (ring, 2.5f, black);
    Path bar;
    // The bar starts 2.5 px above the ring's top and stops a fifth of the radius above the centre.
    bar.startNewSubPath (cx, cy - radius - 2.5f);
    bar.lineTo (cx, cy - radius * 0.2f);
    svg.addStroke (bar, 2.5f, black);
    // The word was laid out at x 0 to learn its width. Here it moves so its outline starts right
    // after the symbol and space.
    word.applyTransform (
        juce::AffineTransform::translation (x0 + symbol + space - word.getBounds().getX(), 0.0f));
    svg.addText (word, black);
    return svg;
}

SvgDocument iconMonoPoly (bool poly)
{
    // mono: one eighth note; poly: three notes on one beam
    SvgDocument svg (29, 29);
    // Each note head is an ellipse tilted 0.4 rad about its centre, with a 1.7 px stem rising 14
    // px from its right side.
    auto head = [&] (float x, float y)
    {
        Path h;
        h.addEllipse (x - 3.6f, y - 2.7f, 7.2f, 5.4f);
        h.applyTransform (juce::AffineTransform::rotation (-0.4f, x, y));
        svg.addPath (h, black);
        Path stem;
        stem.addRectangle (x + 2.0f, y - 14.0f, 1.7f, 14.0f);
        svg.addPath (stem, black);
    };
    if (poly)
    {
        // Three notes, each 8 px right of and 3 px higher than the last. The beam is 3.5 px deep
        // and joins the stem tops, from the first stem's left edge to the last stem's right edge.
        const float xs[] = { 5.5f, 13.5f, 21.5f };
        const float ys[] = { 24.0f, 21.0f, 18.0f };
        for (int i = 0; i < 3; ++i)
            head (xs[i], ys[i]);
        Path beam;
        beam.startNewSubPath (xs[0] + 2.0f, ys[0] - 14.0f);
        beam.lineTo (xs[2] + 3.7f, ys[2] - 14.0f);
        beam.lineTo (xs[2] + 3.7f, ys[2] - 10.5f);
        beam.lineTo (xs[0] + 2.0f, ys[0] - 10.5f);
        beam.closeSubPath();
        svg.addPath (beam, black);
    }
    else
    {
        head (12.0f, 23.0f);
        Path flag;
        // The mono note's flag curves from near the stem's top down to the right.
        flag.startNewSubPath (15.0f, 9.5f);
        flag.cubicTo (15.5f, 13.0f, 21.0f, 14.0f, 20.0f, 19.5f);
        svg.addStroke (flag, 1.8f, black);
    }
    return svg;
}

SvgDocument iconReset()
{
    SvgDocument svg (29, 29);
    Path arc;
    // The arc is centred at (14.5, 15) with radius 9. It runs from 0.6 rad to 0.3 rad short of a
    // full turn, leaving a gap near the top.
    arc.addCentredArc (14.5f, 15.0f, 9.0f, 9.0f, 0.0f, 0.6f, 2.0f * pi - 0.3f, true);
    svg.addStroke (arc, 2.2f, black);
    // arrowhead at the start of the arc (top right), pointing clockwise
    const float a = 0.6f;
    // The tip uses the same clockwise-from-up angle as the arc, so it sits on the arc's start.
    const juce::Point<float> tip (14.5f + 9.0f * std::sin (a), 15.0f - 9.0f * std::cos (a));
    Path head;
    head.addTriangle (tip.x - 6.5f, tip.y - 4.5f, tip.x + 3.0f, tip.y - 6.0f, tip.x - 1.0f, tip.y + 3.5f);
    svg.addPath (head, black);
    return svg;
}

SvgDocument iconVelocity()
{
    SvgDocument svg (29, 29);
    Path bars;
    for (int i = 0; i < 5; ++i)
    {
        // Five bars, 5 px apart, growing by 4 px from 5 to 21 px tall, all ending at y 25. They
        // form one path, so the document has a single element.
        const float hgt = 5.0f + (float) i * 4.0f;
        bars.addRoundedRectangle (3.0f + (float) i * 5.0f, 25.0f - hgt, 3.2f, hgt, 1.0f);
    }
    svg.addPath (bars, black);
    return svg;
}

SvgDocument iconArp()
{
    // a rising arpeggio as note blocks on a roll
    SvgDocument svg (38, 29);
    Path blocks;
    for (int i = 0; i < 4; ++i)
        blocks.addRoundedRectangle (4.0f + (float) i * 7.8f, 21.0f - (float) i * 5.2f, 6.4f, 4.0f, 1.2f);
    svg.addPath (blocks, black);
    Path base;
    base.addRectangle (3.0f, 26.0f, 32.0f, 1.5f);
    svg.addPath (base, black);
    return svg;
}

SvgDocument iconMidiCC()
{
    SvgDocument svg (38, 29);
    Path ring;
    // The ring is centred at (18.5, 14.5) with radius 13, in a 38 px wide document.
    ring.addEllipse (5.5f, 1.5f, 26.0f, 26.0f);
    svg.addStroke (ring, 2.2f, black);
    Path pins;
    for (int i = 0; i < 5; ++i)
    {
        // Subtracting a quarter turn in the calls below gives screen angles from 0 to 180° in 45°
        // steps. Each 3.6 px pin sits 7.5 px from the ring's centre.
        const float a = pi * (0.5f + (float) i * 0.25f); // from 3 o'clock round the bottom to 9 o'clock
        pins.addEllipse (18.5f + 7.5f * std::cos (a - pi * 0.5f) - 1.8f,
                         14.5f + 7.5f * std::sin (a - pi * 0.5f) - 1.8f, 3.6f, 3.6f);
    }
    svg.addPath (pins, black);
    Path notch;
    // The notch is centred on x 18.5 at the ring's top.
    notch.addRectangle (16.5f, 3.5f, 4.0f, 3.0f);
    svg.addPath (notch, black);
    return svg;
}

SvgDocument iconRegen (bool busy)
{
    // The die in a 38 px square at the left, the word after it; centred in the button's height.
    SvgDocument svg (L::regenerateButton.getWidth(), L::regenerateButton.getHeight());
    // Moves the 38 px icon square to the middle of the button's height; a 50 px button gives 6.
    const float dy = ((float) L::regenerateButton.getHeight() - 38.0f) * 0.5f;
    // a die, tilted while busy
    Path die;
    die.addRoundedRectangle (6.0f, 7.0f, 24.0f, 24.0f, 5.0f);
    Path pips;
    // Five pips: the four corners and the centre.
    const float px[] = { 12.0f, 24.0f, 18.0f, 12.0f, 24.0f };
    const float py[] = { 13.0f, 13.0f, 19.0f, 25.0f, 25.0f };
    for (int i = 0; i < 5; ++i)
        pips.addEllipse (px[i] - 2.2f, py[i] - 2.2f, 4.4f, 4.4f);
    if (busy)
    {
        // The pivot (18, 19) is the die's centre. Rotating before the shift further down keeps
        // that pivot in unshifted coordinates.
        const auto rot = juce::AffineTransform::rotation (0.35f, 18.0f, 19.0f);
        die.applyTransform (rot);
        pips.applyTransform (rot);
    }
    die.applyTransform (juce::AffineTransform::translation (0.0f, dy));
    pips.applyTransform (juce::AffineTransform::translation (0.0f, dy));
    svg.addStroke (die, 2.2f, black);
    svg.addPath (pips, black);
    if (busy)
    {
        Path spark;
        // Two small plus signs, at the top right and bottom left of the die, shown only while
        // busy.
        for (auto c : { juce::Point<float> (34.0f, 7.0f), juce::Point<float> (4.0f, 33.0f) })
        {
            spark.startNewSubPath (c.x - 3.5f, c.y);
            spark.lineTo (c.x + 3.5f, c.y);
            spark.startNewSubPath (c.x, c.y - 3.5f);
            spark.lineTo (c.x, c.y + 3.5f);
        }
        spark.applyTransform (juce::AffineTransform::translation (0.0f, dy));
        svg.addStroke (spark, 1.6f, black);
    }
    // The word starts at x 42, just past the 38 px square.
    svg.addText (textPath ("REGEN", S::iconTextCap, 42.0f,
                           baselineCentredOn ((float) L::regenerateButton.getHeight() * 0.5f, S::iconTextCap),
                           Align::left, Weight::heavy, 0.08f),
                 black);
    return svg;
}

// ---------------------------------------------------------------------------------------------
// Output.

void writePng (const juce::File& file, const juce::Image& image)
{
    // Deleted first because JUCE's FileOutputStream writes at the end of an existing file. Without
    // this, old bytes would stay in front of the new image.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // A stream that failed to open or a failed encode ends the run.
    if (out.failedToOpen() || !png.writeImageToStream (image, out))
        fail ("could not write " + file.getFullPathName());
}

void writeSvg (const juce::File& file, const SvgDocument& svg)
{
    if (!svg.writeTo (file))
        fail ("could not write " + file.getFullPathName());
}

juce::String labelFileName (bool l, bool d, bool s)
{
    // Example: LFO sync on, delay sync off and attack sync on gives labels_l1_d0_s1.svg.
    return "labels_l" + juce::String ((int) l) + "_d" + juce::String ((int) d) + "_s" +
           juce::String ((int) s) + ".svg";
}

void checkContrast()
{
    // Prints each theme's three contrast ratios with two decimals. It ends the run at the first
    // theme below any minimum, before the fonts are loaded or any artwork is written.
    for (int i = 0; i < S::numThemes; ++i)
    {
        const double label = S::labelContrast (i), inactive = S::inactiveContrast (i),
                     section = S::sectionNameContrast (i);
        const auto* name = S::themes[(size_t) i].name;
        std::cout << "theme " << name << ": labels " << juce::String (label, 2) << ":1, inactive "
                  << juce::String (inactive, 2) << ":1, section names " << juce::String (section, 2) << ":1"
                  << std::endl;
        if (label < S::minLabelContrast || inactive < S::minInactiveContrast ||
            section < S::minSectionNameContrast)
            fail (juce::String ("contrast too low in theme ") + name);
    }
}

// ---------------------------------------------------------------------------------------------
// Preview: the panel as the editor composes it, at the design size and at the smallest window.

void drawPreview (juce::Graphics& g, int theme, const juce::File& images)
{
    const auto& t = S::themes[(size_t) theme];
    auto load = [&] (const juce::String& name)
    { return juce::ImageFileFormat::loadFrom (images.getChildFile (name)); };
    auto loadSvg = [&] (const juce::String& name)
    { return juce::Drawable::createFromImageFile (images.getChildFile (name)); };

    // what shows through the gauge windows: the gauge at 70 %
    {
        // A picture of the gauge at 70 %, painted before the panel so it only shows through the
        // two windows panelFace cleared. With p 0.7, the fill starts 0.261 of the height from the
        // top.
        const auto b = toFloat (L::batteryGauge);
        g.setColour (black);
        g.fillRect (b);
        const float p = 0.7f;
        g.setGradientFill (juce::ColourGradient (Colour (0xffcacf4f), b.getX(), b.getY(), Colour (0xff8e231d),
                                                 b.getX() + 0.25f * b.getWidth(), b.getBottom(), false));
        for (float fx : { 0.025f, 0.781f })
            g.fillRect (b.getX() + fx * b.getWidth(), b.getY() + (1.0f - p) * 0.87f * b.getHeight(),
                        0.173f * b.getWidth(), b.getHeight() - (1.0f - p) * 0.87f * b.getHeight());
    }
    g.drawImageAt (load ("panel_theme" + juce::String (theme) + ".png"), 0, 0);

    // Each theme previews one label variant. Themes 0 to 4 give l0 d0 s0, l1 d0 s0, l0 d0 s1, l1
    // d1 s0 and l0 d1 s1.
    auto labels = loadSvg (labelFileName (theme % 2 == 1, theme >= 3, theme == 2 || theme == 4));
    const auto& look = S::editorTheme (theme);
    // White is swapped for the theme's label colour, so the grey unlit light and SYNC word stay
    // grey.
    labels->replaceColour (white, Colour (look.labelColour));
    labels->drawAt (g, 0.0f, 0.0f, look.labelOpacity);
    auto names = loadSvg ("section_names.svg");
    // Section names take the theme's first accent colour and its opacity.
    names->replaceColour (white, Colour (look.accentA));
    names->drawAt (g, 0.0f, 0.0f, look.accentAOpacity);
    {
        auto logoArt = loadSvg ("logo.svg");
        logoArt->replaceColour (white, Colour (look.accentB));
        g.saveState();
        // Clips the logo to the mask scaled back up to design size, so the mask's fading alpha
        // fades the logo.
        g.reduceClipRegion (load ("logo_mask.png"), juce::AffineTransform::scale (
                                                        (float) L::designWidth / (float) L::logoMaskWidth,
                                                        (float) L::designHeight / (float) L::logoMaskHeight));
        logoArt->drawAt (g, 0.0f, 0.0f, look.accentBOpacity);
        g.restoreState();
    }

    // caps at assorted positions (one of each alternating pair)
    const auto cap = load ("fader_cap_theme" + juce::String (theme) + ".png");
    int i = 0;
    for (auto& s : L::sliders)
    {
        const juce::String id (s.parameterId);
        if (id == "DETUNE" || id == "ATTACKS" || id == "RATES" || id == "DELAYTIME")
            continue;
        // Positions spread between 0.05 and 0.95: i 0 gives 0.5, and i 1 gives about 0.95.
        const float p = 0.5f + 0.45f * std::sin ((float) i++ * 1.7f);
        g.saveState();
        Path clip;
        clip.addRoundedRectangle (faderWindow (s), S::windowCorner);
        g.reduceClipRegion (clip);
        // The cap is drawn at the fader's left edge, with its top (1 - p) of the way down the
        // cap's travel, clipped to the window.
        g.drawImageAt (cap, s.x, s.y + (int) ((1.0f - p) * (float) (L::sliderHeight - S::capHeight)));
        g.restoreState();
    }
    const auto hv = load ("switch_v_theme" + juce::String (theme) + ".png");
    const auto hh = load ("switch_h_theme" + juce::String (theme) + ".png");
    int k = 0;
    for (auto& s : L::switches)
    {
        // Alternate switches show on and off. A vertical switch is on at the top, and a horizontal
        // one at the right.
        const bool on = (k++ % 2) == 0;
        Path clip;
        clip.addRoundedRectangle (switchWindow (s), S::windowCorner);
        if (s.kind == L::SwitchKind::vertical)
        {
            g.saveState();
            g.reduceClipRegion (clip);
            g.drawImageAt (hv, s.x, s.y + (on ? 0 : s.h - S::switchHandleHeight));
            g.restoreState();
        }
        else if (s.kind == L::SwitchKind::horizontal)
        {
            g.saveState();
            g.reduceClipRegion (clip);
            g.drawImageAt (hh, s.x + (on ? s.w - S::switchHHandleWidth : 0), s.y);
            g.restoreState();
        }
    }
    // knob at 70 %
    {
        const auto kn = load ("knob_theme" + juce::String (theme) + ".png");
        const auto r = toFloat (L::volumeKnob);
        // Rotated about the image centre by 70 % of 270°, then scaled to the knob spot and moved
        // onto it. This order of transforms keeps the pivot in image pixels.
        g.drawImageTransformed (
            kn, juce::AffineTransform::rotation (0.7f * 1.5f * pi, S::knobSize * 0.5f, S::knobSize * 0.5f)
                    .scaled (r.getWidth() / (float) S::knobSize)
                    .translated (r.getX(), r.getY()));
    }
    // dots
    g.setColour (Colour (look.dotColour));
    g.fillEllipse (toFloat (L::dotLeft));
    g.fillEllipse (toFloat (L::dotRight));
    // theme buttons, in their order on the panel
    const char* buttonOrder[] = { "DARK", "PURPLE", "ORANGE", "BLUE", "BLACK" };
    Colour themeColours[5];
    // Each button's colour is looked up through ThemePalette by the name at its place in the
    // panel's order.
    for (int b = 0; b < 5; ++b)
        themeColours[b] =
            Colour (ThemePalette::get (ThemePalette::indexOfButton (buttonOrder[b])).buttonColour);
    for (int b = 0; b < 5; ++b)
    {
        g.setColour (themeColours[b]);
        g.fillRoundedRectangle (toFloat (L::themeButtons[(size_t) b]), 4.0f);
    }
    // icons, drawn light as the editor does
    auto icon = [&] (const juce::String& name, Rectangle<int> where)
    {
        // Black is swapped for white, and the icon is stretched to the button at 65 % opacity.
        // Every document carries an unpainted frame of its full size, so the whole document maps
        // onto the rectangle.
        auto d = loadSvg (name);
        d->replaceColour (black, white);
        d->drawWithin (g, where.toFloat(), juce::RectanglePlacement::stretchToFit, 0.65f);
    };
    icon ("icon_bypass.svg", L::bypassButtonLeft);
    icon ("icon_bypass.svg", L::bypassButtonRight);
    icon ("icon_reset.svg", L::resetButton);
    icon ("icon_velocity.svg", L::velocityButton);
    icon ("icon_arp.svg", L::arpButton);
    icon ("icon_midicc.svg", L::midiCCButton);
    icon ("icon_monopoly_on.svg", switchRect ("MONOPOLYSLIDER"));
    icon ("icon_regen_idle.svg", L::regenerateButton);
    // preset bar stand-in and scope screen with vignette
    g.setColour (Colour (0xff101010));
    g.fillRoundedRectangle (toFloat (L::presetBar), 8.0f);
    const auto sc = toFloat (L::scope);
    g.setColour (Colour (0xff050807));
    g.fillRect (sc);
    Path wave;
    // A sample trace, drawn every 2 px: the product of two sines, up to 50 px from the screen's
    // centre line.
    for (int x = 0; x <= (int) sc.getWidth(); x += 2)
    {
        const float y =
            sc.getCentreY() + 50.0f * std::sin ((float) x * 0.05f) * std::sin ((float) x * 0.011f);
        if (x == 0)
            wave.startNewSubPath (sc.getX(), y);
        else
            wave.lineTo (sc.getX() + (float) x, y);
    }
    g.setColour (Colour (t.accent));
    g.strokePath (wave, juce::PathStrokeType (2.0f));
    // The vignette is stretched to the scope's size.
    g.drawImage (load ("vignette.png"), sc);
}

// The icons at four times their size, dark and light, and the caps, handles and knob of every theme.
void writeSheet (const juce::File& images, const juce::String& prefix)
{
    const juce::StringArray icons{ "icon_bypass.svg", "icon_monopoly_on.svg", "icon_monopoly_off.svg",
                                   "icon_reset.svg",  "icon_velocity.svg",    "icon_arp.svg",
                                   "icon_midicc.svg", "icon_regen_idle.svg",  "icon_regen_busy.svg" };
    // The sheet is a fixed 1600 by 1000 px image.
    juce::Image img (juce::Image::RGB, 1600, 1000, true);
    juce::Graphics g (img);
    g.fillAll (Colour (0xff2c2e31));
    float x = 10.0f, y = 10.0f;
    for (auto& name : icons)
    {
        auto d = juce::Drawable::createFromImageFile (images.getChildFile (name));
        const auto b = d->getDrawableBounds();
        // Icons are drawn at four times their document size. Their bounds equal the whole document
        // because of the unpainted frame toString writes. A row wraps when the next icon would
        // pass x 1590, and rows are 170 px apart.
        const float w = b.getWidth() * 4.0f, h = b.getHeight() * 4.0f;
        if (x + w > 1590.0f)
        {
            x = 10.0f;
            y += 170.0f;
        }
        g.setColour (Colour (0xff808080));
        g.drawRect (Rectangle<float> (x, y, w, h), 1.0f);
        d->replaceColour (black, white);
        d->drawWithin (g, { x, y, w, h }, juce::RectanglePlacement::stretchToFit, 1.0f);
        x += w + 20.0f;
    }
    y += 180.0f;
    for (int t = 0; t < S::numThemes; ++t)
    {
        const juce::String n (t);
        // Each theme gets a 310 px column holding the cap and both handles, with the knob below
        // them.
        float cx = 10.0f + (float) t * 310.0f;
        g.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("fader_cap_theme" + n + ".png")),
                     { cx, y, 68.0f, 164.0f });
        g.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("switch_v_theme" + n + ".png")),
                     { cx + 80.0f, y, 68.0f, 120.0f });
        g.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("switch_h_theme" + n + ".png")),
                     { cx + 160.0f, y, 108.0f, 72.0f });
        g.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("knob_theme" + n + ".png")),
                     { cx, y + 180.0f, 170.0f, 170.0f });
    }
    g.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("vignette.png")),
                 { 1000.0f, y + 180.0f, 354.0f, 256.0f });
    writePng (juce::File (prefix + "-sheet.png"), img);
    // The bypass cover is shown at half size over mid grey so its transparency is visible.
    juce::Image cover (juce::Image::RGB, L::designWidth / 2, L::designHeight / 2, true);
    {
        juce::Graphics gc (cover);
        gc.fillAll (Colour (0xff808080));
        gc.drawImage (juce::ImageFileFormat::loadFrom (images.getChildFile ("bypass_overlay.png")),
                      cover.getBounds().toFloat());
    }
    writePng (juce::File (prefix + "-bypass.png"), cover);
}

void writePreviews (const juce::File& images, const juce::String& prefix)
{
    writeSheet (images, prefix);
    for (int theme = 0; theme < S::numThemes; ++theme)
    {
        // Each theme is drawn at the design size and at the smallest window's scale, minWidth over
        // designWidth, and the heights follow the same scale.
        for (float scale : { 1.0f, (float) L::minWidth / (float) L::designWidth })
        {
            const int w = juce::roundToInt ((float) L::designWidth * scale);
            const int h = juce::roundToInt ((float) L::designHeight * scale);
            juce::Image img (juce::Image::RGB, w, h, true);
            {
                juce::Graphics g (img);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                // drawPreview works in design pixels, and this transform shrinks everything for
                // the small preview.
                g.addTransform (juce::AffineTransform::scale (scale));
                drawPreview (g, theme, images);
            }
            const auto file = juce::File (prefix + "-theme" + juce::String (theme) +
                                          (scale < 1.0f ? "-small" : "") + ".png");
            writePng (file, img);
            std::cout << "preview " << file.getFullPathName() << std::endl;
            if (scale == 1.0f)
            {
                // two halves at full size, for a closer look
                const int half = L::designWidth / 2;
                // For an odd design width, the right half gets the extra column.
                writePng (juce::File (prefix + "-theme" + juce::String (theme) + "-left.png"),
                          img.getClippedImage ({ 0, 0, half, L::designHeight }));
                writePng (juce::File (prefix + "-theme" + juce::String (theme) + "-right.png"),
                          img.getClippedImage ({ half, 0, L::designWidth - half, L::designHeight }));
            }
        }
    }
}

// Text must keep clear of other text and of every control's window; returns the number of clashes.
int reportClashes (const juce::String& document, const SvgDocument& svg)
{
    // Fader and switch windows are grown by 2 px, the scope is used as is, and the knob is shrunk
    // by 10 px on every side.
    juce::Array<Rectangle<float>> windows;
    for (auto& s : L::sliders)
        windows.add (faderWindow (s).expanded (2.0f));
    for (auto& s : L::switches)
        if (s.kind == L::SwitchKind::vertical || s.kind == L::SwitchKind::horizontal)
            windows.add (switchWindow (s).expanded (2.0f));
    windows.add (toFloat (L::scope));
    windows.add (toFloat (L::volumeKnob).reduced (10.0f));
    int clashes = 0;
    const auto& texts = svg.textBounds();
    // Only paths added with addText take part, so ticks, wave pictures, lights and frames aren't
    // checked. Each pair of texts is tested once and clashes when the two come within 2 px. Each
    // overlap between a text and a window counts separately.
    for (int i = 0; i < texts.size(); ++i)
    {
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

// Returns the number of places where text meets text or a control.
int writeAll (const juce::File& images)
{
    int clashes = 0;
    images.createDirectory();
    // Per-theme images come first: the panel face, cap, both handles and knob.
    for (int t = 0; t < S::numThemes; ++t)
    {
        const auto& theme = S::themes[(size_t) t];
        const juce::String n (t);
        writePng (images.getChildFile ("panel_theme" + n + ".png"), panelFace (theme));
        writePng (images.getChildFile ("fader_cap_theme" + n + ".png"), faderCap (theme));
        writePng (images.getChildFile ("switch_v_theme" + n + ".png"), switchHandle (theme, false));
        writePng (images.getChildFile ("switch_h_theme" + n + ".png"), switchHandle (theme, true));
        writePng (images.getChildFile ("knob_theme" + n + ".png"), knob (theme));
    }
    // Eight label documents, one per combination of the three sync flags. Each is checked and then
    // written even when it clashes, so the returned total covers all eight.
    for (int l = 0; l < 2; ++l)
        for (int d = 0; d < 2; ++d)
            for (int s = 0; s < 2; ++s)
            {
                const auto doc = labelDocument (l, d, s);
                clashes += reportClashes (labelFileName (l, d, s), doc);
                writeSvg (images.getChildFile (labelFileName (l, d, s)), doc);
            }
    // The remaining documents and images are written without a clash check, so the returned count
    // covers only the label documents.
    writeSvg (images.getChildFile ("range_overlay.svg"), rangeOverlay());
    writeSvg (images.getChildFile ("section_names.svg"), sectionNames());
    writeSvg (images.getChildFile ("logo.svg"), logo());
    writePng (images.getChildFile ("logo_mask.png"), logoMask());
    writePng (images.getChildFile ("vignette.png"), vignette());
    writePng (images.getChildFile ("bypass_overlay.png"), bypassCover());
    writeSvg (images.getChildFile ("icon_bypass.svg"), iconBypass());
    writeSvg (images.getChildFile ("icon_monopoly_on.svg"), iconMonoPoly (true));
    writeSvg (images.getChildFile ("icon_monopoly_off.svg"), iconMonoPoly (false));
    writeSvg (images.getChildFile ("icon_reset.svg"), iconReset());
    writeSvg (images.getChildFile ("icon_velocity.svg"), iconVelocity());
    writeSvg (images.getChildFile ("icon_arp.svg"), iconArp());
    writeSvg (images.getChildFile ("icon_midicc.svg"), iconMidiCC());
    writeSvg (images.getChildFile ("icon_regen_idle.svg"), iconRegen (false));
    writeSvg (images.getChildFile ("icon_regen_busy.svg"), iconRegen (true));
    return clashes;
}
} // namespace

int main (int argc, char** argv)
{
    // Accepts exactly the repository root, optionally followed by --preview and a file prefix.
    // Anything else prints the usage line and exits with 2.
    if (argc != 2 && !(argc == 4 && juce::String (argv[2]) == "--preview"))
    {
        std::cerr << "usage: make_artwork <repository root> [--preview <file prefix>]" << std::endl;
        return 2;
    }
    // Sets up JUCE's GUI side for the fonts, images and drawables the run uses.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // The root is taken relative to the current directory, as is the preview prefix.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Contrast is checked first, so a failing theme stops the run before anything is written.
    checkContrast();
    loadTypefaces (root);
    const auto images = root.getChildFile ("resources/images");
    // All of the synthesizer's art is already on disk if a clash stops the run here.
    if (writeAll (images) > 0)
        fail ("text meets text or a control in the synthesizer's art");
    // The effect strip's pictures, drawn with the same helpers.
    FxStripArtwork::Tools fx;
    // Adapts the effect strip's integer alignment: negative means left, positive right and zero
    // centre. The horizontal scale stays at 1.
    fx.text = [] (const juce::String& text, float cap, float x, float baseline, int align, bool heavy,
                  float tracking)
    {
        return textPath (text, cap, x, baseline,
                         align < 0   ? Align::left
                         : align > 0 ? Align::right
                                     : Align::centre,
                         heavy ? Weight::heavy : Weight::regular, tracking);
    };
    fx.well = drawWell;
    fx.plate = drawPlate;
    fx.writePng = writePng;
    fx.writeSvg = writeSvg;
    // Runs after the synthesizer's art and shares its images folder and helpers.
    if (FxStripArtwork::writeAll (images, fx) > 0)
        fail ("text meets text or a control in the effect strip's art");
    std::cout << "artwork written to " << images.getFullPathName() << std::endl;
    // Previews come last because they read back the files just written.
    if (argc == 4)
        writePreviews (images,
                       juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).getFullPathName());
    return 0;
}
