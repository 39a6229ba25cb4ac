#pragma once

#include "synth/editor/ThemePalette.h"

#include <array>
#include <cmath>
#include <cstdint>

// The one table behind every picture the artwork generator draws: theme colours, the sizes of the
// moving parts and the text sizes. Positions are not here; they come from PanelLayout. How the
// editor colours the white art (label colour, accents, opacities) comes from ThemePalette, so the
// contrast figures below are computed for exactly what the window shows.
namespace ArtworkStyle
{
// Colours are 0xAARRGGBB.
struct Theme
{
    const char* name;
    std::uint32_t faceTop, faceBottom;     // the panel face (a soft vertical gradient)
    std::uint32_t plateTop, plateBottom;   // section areas, a shade off the face
    std::uint32_t topBar;                  // the strip along the top edge
    std::uint32_t slot;                    // fader and switch wells, darker than anything around
    std::uint32_t accent;                  // cap lines, knob pointer, scope bezel glint
    std::uint32_t capTop, capBottom;       // fader cap body
    std::uint32_t handleTop, handleBottom; // switch handles
    std::uint32_t knobTop, knobBottom;     // volume knob body
};

static constexpr int numThemes = 5;

static constexpr std::array<Theme, numThemes> themes{ {
    // 0: grey "DARK"
    { "DARK", 0xff2c2e31, 0xff232528, 0xff34373b, 0xff2c2f33, 0xff18191b, 0xff0d0e0f, 0xff6bd3ff, 0xff4a4e54,
      0xff2b2e32, 0xff5a5e64, 0xff34373b, 0xff3a3d42, 0xff1e2023 },
    // 1: "BLUE"
    { "BLUE", 0xff1e2b35, 0xff18232b, 0xff243542, 0xff1e2c37, 0xff10181e, 0xff080d11, 0xff71cfe6, 0xff3e5566,
      0xff22313c, 0xff4d6677, 0xff2a3b47, 0xff314452, 0xff17222a },
    // 2: "PURPLE"
    { "PURPLE", 0xff2b2334, 0xff221b2a, 0xff342a3f, 0xff2b2234, 0xff18121e, 0xff0d0a11, 0xffd58cdf,
      0xff54455f, 0xff30273a, 0xff64546f, 0xff3b3045, 0xff40344b, 0xff221b2a },
    // 3: "ORANGE"
    { "ORANGE", 0xff31271e, 0xff281f17, 0xff3b2e22, 0xff31261b, 0xff1c1610, 0xff100c08, 0xffea9b52,
      0xff5e4b3a, 0xff372b20, 0xff6e5a47, 0xff43352a, 0xff4a3a2c, 0xff281f17 },
    // 4: "BLACK"
    { "BLACK", 0xff151515, 0xff101010, 0xff1c1c1c, 0xff161616, 0xff0a0a0a, 0xff050505, 0xffdd424b, 0xff363636,
      0xff1a1a1a, 0xff404040, 0xff222222, 0xff262626, 0xff0e0e0e },
} };

// The bypass cover: a near-opaque radial shade, lighter behind the wordmark.
static constexpr std::uint32_t bypassInner = 0xf2141518, bypassOuter = 0xfb060607;

// Art that marks an inactive state (the LFO sync light when off) is drawn in this grey, which the
// editor leaves as it is (it only recolours pure white).
static constexpr std::uint32_t inactiveGrey = 0xffa0a0a0;

// Minimum contrast ratios: labels and scales, the inactive grey, and the large section names.
static constexpr double minLabelContrast = 4.5;
static constexpr double minInactiveContrast = 3.0;
static constexpr double minSectionNameContrast = 3.0;

// Moving parts: image sizes and the windows the editor clips them to (corner radius of the clip).
static constexpr int capWidth = 34, capHeight = 82;
static constexpr int faderWindowWidth = 35, faderWindowHeight = 256;
static constexpr int switchHandleWidth = 34, switchHandleHeight = 60;
static constexpr int switchWindowWidth = 33, switchWindowHeight = 72;
static constexpr int switchHHandleWidth = 54, switchHHandleHeight = 36;
static constexpr int switchHWindowWidth = 68, switchHWindowHeight = 33;
static constexpr float windowCorner = 14.0f;
static constexpr int knobSize = 170;
static constexpr float knobBodyRadius = 66.0f; // inside the 170 px image
static constexpr int vignetteWidth = 354, vignetteHeight = 256;

// Text sizes in design pixels. The text helper sets them as the font's full height (ascent to
// descent); the typeface's capitals are 0.53 of that, so 24 draws capitals 12.6 px high. At the
// smallest window (0.385 of the design size) 24 keeps text near 9 screen pixels: names and scale
// figures have it; states, note values and the sync toggle are as large as their room allows. The
// words inside the bypass and regenerate buttons are larger still: their buttons were drawn for them.
static constexpr float labelCap = 24.0f;   // control names
static constexpr float stateCap = 22.0f;   // switch positions, small toggles
static constexpr float scaleCap = 24.0f;   // scale figures beside the faders
static constexpr float signCap = 24.0f;    // the + and - ends of the centred scales
static constexpr float noteCap = 18.0f;    // note values of the synced scales
static constexpr float toggleCap = 26.0f;  // the name inside the LFO sync toggle, which is no wider
static constexpr float sectionCap = 21.0f; // section names (heavier weight)
static constexpr float sectionTracking = 0.14f;
static constexpr float labelTracking = 0.03f;
static constexpr float wordmarkCap = 64.0f; // "VIREO" on the panel
static constexpr float bypassWordmarkCap = 120.0f;
static constexpr float iconTextCap = 30.0f;    // words inside icons (BYPASS, REGEN)
static constexpr float smallLegendCap = 24.0f; // the sidechain's SOURCE legend, as large as its frame allows

// Scale marks.
static constexpr float tickLength = 7.0f, majorTickLength = 11.0f, tickThickness = 2.0f;
static constexpr float tickGap = 4.0f; // between the well and the first tick

// Contrast helpers (sRGB relative luminance and the usual contrast ratio).
constexpr double channel (std::uint32_t argb, int shift)
{
    return double ((argb >> shift) & 0xffu) / 255.0;
}

inline double linearise (double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

inline double luminance (std::uint32_t argb)
{
    return 0.2126 * linearise (channel (argb, 16)) + 0.7152 * linearise (channel (argb, 8)) +
           0.0722 * linearise (channel (argb, 0));
}

// A colour drawn at an opacity over an opaque background, as the renderer blends it.
inline std::uint32_t over (std::uint32_t colour, double opacity, std::uint32_t background)
{
    std::uint32_t result = 0xff000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const double c = opacity * channel (colour, shift) + (1.0 - opacity) * channel (background, shift);
        result |= std::uint32_t (std::lround (c * 255.0)) << shift;
    }
    return result;
}

inline double contrast (std::uint32_t a, std::uint32_t b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::fmax (la, lb) + 0.05) / (std::fmin (la, lb) + 0.05);
}

// The worst contrast of a text colour at an opacity against every background it can sit on.
inline double worstContrast (const Theme& t, std::uint32_t text, double opacity)
{
    double worst = 1.0e9;
    for (auto bg : { t.faceTop, t.faceBottom, t.plateTop, t.plateBottom })
        worst = std::fmin (worst, contrast (over (text, opacity, bg), bg));
    return worst;
}

// How the editor draws the art of theme i.
inline const ThemePalette::Theme& editorTheme (int i)
{
    return ThemePalette::get (i);
}

inline double labelContrast (int i)
{
    return worstContrast (themes[(size_t) i], editorTheme (i).labelColour, editorTheme (i).labelOpacity);
}

inline double inactiveContrast (int i)
{
    return worstContrast (themes[(size_t) i], inactiveGrey, editorTheme (i).labelOpacity);
}

inline double sectionNameContrast (int i)
{
    return worstContrast (themes[(size_t) i], editorTheme (i).accentA, editorTheme (i).accentAOpacity);
}
} // namespace ArtworkStyle
