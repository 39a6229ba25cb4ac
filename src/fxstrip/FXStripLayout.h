#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything sits on the effect strip's panel, in design pixels of its 1700 x 414 canvas. The
// editor places its controls and value bubbles from this table and the artwork generator draws the
// slots, scales and labels from the same numbers.
namespace FXStripLayout
{
static constexpr int designWidth = 1700;
static constexpr int designHeight = 414;
static constexpr int minWidth = 850, minHeight = 207; // half the design size
static constexpr float aspectRatio = 1700.0f / 414.0f;

static constexpr int sliderWidth = 30, sliderHeight = 262;
static constexpr int capWidth = 30, capHeight = 68;
static constexpr int switchWidth = 28, switchHeight = 66;
static constexpr int switchHandleWidth = 30, switchHandleHeight = 46;
static constexpr int switchHWidth = 70, switchHHeight = 28;
static constexpr int switchHHandleWidth = 54, switchHHandleHeight = 28;

enum class Kind
{
    slider,
    verticalSwitch,
    horizontalSwitch
};

// How the value bubble shows a control's value.
enum class ValueFormat
{
    twoDigits,      // 00..99
    twoDigitsTo100, // 00..100
    plusTwoDigits,  // +00..+99
    signedDigits,   // -99..00..+99
    division,       // a note value (the synced echo length)
    driveMode,      // "od" / "circuit"
    onOff           // "off" / "on"
};

// Which delay-sync state shows a control (the two echo lengths share one column).
enum class Shown
{
    always,
    whenSyncOff,
    whenSyncOn
};

struct ControlSpot
{
    const char* parameterId; // also the component ID
    Kind kind;
    int x, y, w, h;
    int tipX, tipY, tipW, tipH; // the value bubble
    ValueFormat format;
    Shown shown;

    juce::Rectangle<int> bounds() const { return { x, y, w, h }; }
    juce::Rectangle<int> tooltipBounds() const { return { tipX, tipY, tipW, tipH }; }
};

// Every control of the panel, left to right (also the z-order).
static constexpr std::array<ControlSpot, 16> controls{ {
    { "SPEAKER", Kind::horizontalSwitch, 320, 342, 70, 28, 245, 340, 65, 26, ValueFormat::onOff,
      Shown::always },
    { "DRIVEAMT", Kind::slider, 471, 90, 30, 262, 458, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
    { "DRIVEMODE", Kind::verticalSwitch, 538, 180, 28, 66, 521, 340, 60, 26, ValueFormat::driveMode,
      Shown::always },
    { "CUTOFF", Kind::slider, 625, 90, 30, 262, 612, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
    { "RESONANCE", Kind::slider, 693, 90, 30, 262, 680, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
    { "DARK", Kind::slider, 806, 90, 30, 262, 792, 340, 60, 26, ValueFormat::signedDigits, Shown::always },
    { "BRIGHT", Kind::slider, 873, 90, 30, 262, 859, 340, 60, 26, ValueFormat::signedDigits, Shown::always },
    { "DELAYAMT", Kind::slider, 976, 90, 30, 262, 963, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
    { "DELAYLENGTH", Kind::slider, 1042, 90, 30, 262, 1029, 340, 60, 26, ValueFormat::twoDigits,
      Shown::whenSyncOff },
    { "DELAYLENGTHS", Kind::slider, 1042, 90, 30, 262, 1031, 340, 60, 26, ValueFormat::division,
      Shown::whenSyncOn },
    { "DELAYSYNC", Kind::verticalSwitch, 1110, 180, 28, 66, 1097, 340, 60, 26, ValueFormat::onOff,
      Shown::always },
    { "REVAMT", Kind::slider, 1188, 90, 30, 262, 1175, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
    { "REVLENGTH", Kind::slider, 1256, 90, 30, 262, 1243, 340, 60, 26, ValueFormat::twoDigits,
      Shown::always },
    { "CHORUS", Kind::slider, 1370, 90, 30, 262, 1357, 340, 60, 26, ValueFormat::plusTwoDigits,
      Shown::always },
    { "MIX", Kind::slider, 1484, 90, 30, 262, 1470, 340, 60, 26, ValueFormat::twoDigitsTo100, Shown::always },
    { "VOL", Kind::slider, 1552, 90, 30, 262, 1539, 340, 60, 26, ValueFormat::twoDigits, Shown::always },
} };

// The two bypass hit areas, at the panel's left and right edges.
inline const juce::Rectangle<int> bypassButtonLeft{ 35, 152, 13, 105 };
inline const juce::Rectangle<int> bypassButtonRight{ 1655, 152, 13, 105 };

// The value bubble before any control is hovered (hidden).
inline const juce::Rectangle<int> initialTooltip{ 0, 0, 300, 300 };
} // namespace FXStripLayout
