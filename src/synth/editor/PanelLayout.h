#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything sits on the synthesizer's main panel, in design pixels of the 2174 x 836 canvas.
// The editor places its controls from these tables and the artwork generator draws slots, scales and
// labels from the same numbers, so the picture and the controls cannot drift apart.
namespace PanelLayout
{
static constexpr int designWidth = 2174;
static constexpr int designHeight = 836;
static constexpr float aspectRatio = 2174.0f / 836.0f;
static constexpr int minWidth = 838, minHeight = 322;

static constexpr int sliderWidth = 34, sliderHeight = 276;
static constexpr int topRowY = 138, bottomRowY = 517;
static constexpr int switchWidth = 34, switchHeight = 84;

// Which switch decides whether a fader is shown; the fader is shown when the switch's normalised
// value is 0 (showWhenOff) or not 0 (!showWhenOff).
enum class ShownWhen
{
    always,
    whenOff,
    whenOn
};

struct SliderSpot
{
    const char* parameterId; // also the component ID; "" for the PWM placeholder
    const char* readoutLabel;
    int x, y;
    const char* decidingParameter; // "" when always shown
    ShownWhen shown;
};

// Every fader of the panel, left to right, top row then bottom row (also the z-order).
static constexpr std::array<SliderSpot, 33> sliders{ {
    { "GLIDEMOD", "GLISSANDO", 586, topRowY, "", ShownWhen::always },
    { "PITCHBEND", "PITCH", 680, topRowY, "", ShownWhen::always },
    { "FEET", "OCT", 747, topRowY, "", ShownWhen::always },
    { "PWMMOD", "PWM", 814, topRowY, "OSC1WAVETYPE", ShownWhen::whenOff },
    { "OSC1WAVETYPE", "WAVE", 881, topRowY, "", ShownWhen::always },
    { "OSCMIX", "X-FADE", 983, topRowY, "", ShownWhen::always },
    { "OSC2WAVETYPE", "WAVE 2", 1085, topRowY, "", ShownWhen::always },
    { "FEET2", "OCT", 1153, topRowY, "", ShownWhen::always },
    { "DETUNE", "PITCH 2", 1220, topRowY, "DETUNERANGE", ShownWhen::whenOn },
    { "DETUNE2", "PITCH 2", 1220, topRowY, "DETUNERANGE", ShownWhen::whenOff },
    { "FM", "FM", 1402, topRowY, "", ShownWhen::always },
    { "FILTERFREQ", "CUTOFF", 1517, topRowY, "", ShownWhen::always },
    { "FILTERRES", "RESONANCE", 1584, topRowY, "", ShownWhen::always },
    { "FILTEREG", "FILTER ENV", 1652, topRowY, "", ShownWhen::always },
    { "ATTACK", "ATTACK", 1892, topRowY, "SNAP", ShownWhen::whenOff },
    { "ATTACKS", "ATTACK", 1892, topRowY, "SNAP", ShownWhen::whenOn },
    { "DECAY", "DECAY", 1960, topRowY, "", ShownWhen::always },
    { "SUSTAIN", "SUSTAIN", 2026, topRowY, "", ShownWhen::always },
    { "RELEASE", "RELEASE", 2093, topRowY, "", ShownWhen::always },
    { "LFOFREQ", "LFO SPEED", 566, bottomRowY, "SYNCLFO", ShownWhen::whenOff },
    { "RATES", "LFO SPEED", 566, bottomRowY, "SYNCLFO", ShownWhen::whenOn },
    { "LFOMOD", "LFO AMOUNT", 634, bottomRowY, "", ShownWhen::always },
    { "VCFZ", "SC AMOUNT", 809, bottomRowY, "", ShownWhen::always },
    { "BASSBOOST", "DARK", 990, bottomRowY, "", ShownWhen::always },
    { "HIGHBOOST", "BRIGHT", 1058, bottomRowY, "", ShownWhen::always },
    { "DRIVE", "DRIVE", 1159, bottomRowY, "", ShownWhen::always },
    { "FXAMNT", "AMOUNT", 1306, bottomRowY, "", ShownWhen::always },
    { "DELAYTIME", "LENGTH", 1374, bottomRowY, "DELAYSYNC", ShownWhen::whenOn },
    { "DELAYTIMEC", "LENGTH", 1374, bottomRowY, "DELAYSYNC", ShownWhen::whenOff },
    { "REVAMNT", "AMOUNT", 1519, bottomRowY, "", ShownWhen::always },
    { "REVTIME", "LENGTH", 1586, bottomRowY, "", ShownWhen::always },
    { "CHORUS", "CHORUS", 1690, bottomRowY, "", ShownWhen::always },
    { "DRIFTAMNT", "BATTERY", 1847, bottomRowY, "", ShownWhen::always },
} };

// The PWM column's stand-in while oscillator 1 is not on its PWM wave (and the shield over it).
inline const juce::Point<int> pwmPlaceholder{ 814, topRowY };

enum class SwitchKind
{
    vertical,
    horizontal,
    invisibleToggle,
    monoPoly
};

struct SwitchSpot
{
    const char* parameterId;
    const char* readoutLabel; // "" when the control has no label prefix
    SwitchKind kind;
    int x, y, w, h;
};

static constexpr std::array<SwitchSpot, 10> switches{ {
    { "DETUNERANGE", "RANGE", SwitchKind::vertical, 1287, 229, 34, 84 },
    { "SLOPE", "KEY", SwitchKind::vertical, 1720, 229, 34, 84 },
    { "SNAP", "SYNC", SwitchKind::vertical, 1825, 229, 34, 84 },
    { "MODDEST", "TARGET", SwitchKind::vertical, 700, 607, 34, 84 },
    { "TIMINGZ", "ROUTING", SwitchKind::vertical, 875, 607, 34, 84 },
    { "DRIVEONOFF", "DRIVE", SwitchKind::vertical, 1226, 607, 34, 84 },
    { "DELAYSYNC", "SYNC", SwitchKind::vertical, 1441, 607, 34, 84 },
    { "CONVAMNT", "SPEAKER", SwitchKind::horizontal, 410, 764, 76, 32 },
    { "SYNCLFO", "SYNC", SwitchKind::invisibleToggle, 508, 776, 104, 34 },
    { "MONOPOLYSLIDER", "", SwitchKind::monoPoly, 2065, 22, 29, 29 },
} };

// Other children of the panel.
inline const juce::Rectangle<int> batteryGauge{ 1827, 554, 78, 215 };
inline const juce::Rectangle<int> volumeKnob{ 1963, 532, 184, 184 };
inline const juce::Rectangle<int> regenerateButton{ 1980, 734, 140, 44 };
inline const std::array<juce::Rectangle<int>, 5> themeButtons{ {
    { 77, 26, 20, 20 },  // DARK
    { 105, 26, 20, 20 }, // PURPLE
    { 133, 26, 20, 20 }, // ORANGE
    { 161, 26, 20, 20 }, // BLUE
    { 48, 26, 21, 20 },  // BLACK
} };
inline const juce::Rectangle<int> bypassButtonLeft{ 326, 22, 184, 32 };
inline const juce::Rectangle<int> bypassButtonRight{ 1654, 22, 184, 32 };
inline const juce::Rectangle<int> resetButton{ 2103, 22, 29, 29 };
inline const juce::Rectangle<int> midiCCButton{ 1974, 22, 38, 29 };
inline const juce::Rectangle<int> midiCCPanel{ 1472, 12, 500, 200 };
inline const juce::Rectangle<int> velocityButton{ 2024, 22, 29, 29 };
inline const juce::Rectangle<int> sidechainButton{ 848, 730, 92, 36 };
inline const juce::Rectangle<int> arpButton{ 1938, 22, 38, 29 };
inline const juce::Rectangle<int> arpPanel{ 1456, 12, 480, 140 };
inline const juce::Rectangle<int> lfoFadeToggle{ 516, 430, 40, 40 };
inline const juce::Rectangle<int> lfoFadePanel{ 620, 432, 330, 40 };
inline const juce::Rectangle<int> chaosToggle{ 1766, 430, 40, 40 };
inline const juce::Rectangle<int> chaosPanel{ 1862, 432, 300, 40 };
inline const juce::Rectangle<int> dotLeft{ 524, 445, 6, 6 };
inline const juce::Rectangle<int> dotRight{ 1783, 445, 6, 6 };
inline const juce::Rectangle<int> spareToggle{ 612, 780, 70, 24 }; // next to the LFO sync toggle
inline const juce::Rectangle<int> presetBar{ 720, 16, 730, 44 };
inline const juce::Rectangle<int> presetOverlay{ 0, 68, 2174, 768 };
inline const juce::Rectangle<int> scope{ 78, 137, 378, 245 };
// Notices shown in the window: no audio output (standalone, over the logo below the scope) and the
// browser's shop link (over the browser).
inline const juce::Rectangle<int> audioOutputNotice{ 74, 398, 406, 326 };
inline const juce::Rectangle<int> shopNotice{ 587, 302, 1000, 300 };

// Excluded from the label art while the pitch-2 range labels are drawn over it.
inline const juce::Rectangle<int> rangeOverlayCut{ 1252, 146, 26, 248 };

// Size of the logo mask image; the mask is scaled to the whole panel.
static constexpr int logoMaskWidth = 1306, logoMaskHeight = 502;
} // namespace PanelLayout
