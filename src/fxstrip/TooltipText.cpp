/*
 * Turns a fader position or a switch state into the text of the value bubble. A position is
 * clamped to 0..1, rounded onto a fixed number of steps and padded to two digits, with a sign
 * added for the plus and centred formats. forProportion returns empty text for the division,
 * drive-mode and on/off formats, which divisionName and forSwitch cover instead.
 */
#include "fxstrip/TooltipText.h"

#include <array>
#include <cmath>

namespace TooltipText
{
namespace
{
juce::String twoDigits (int value)
{
    // This only pads and never cuts, so a value of 100 stays "100".
    return juce::String (value).paddedLeft ('0', 2);
}

int scaled (double proportion, int steps)
{
    // lround rounds halves away from zero: 0.5 * 99 = 49.5 gives 50. Positions outside the travel
    // show as its ends.
    return static_cast<int> (std::lround (juce::jlimit (0.0, 1.0, proportion) * steps));
}
} // namespace

juce::String forProportion (FXStripLayout::ValueFormat format, double proportion)
{
    using F = FXStripLayout::ValueFormat;
    switch (format)
    {
        case F::twoDigits:
            return twoDigits (scaled (proportion, 99));
        case F::twoDigitsTo100:
            return twoDigits (scaled (proportion, 100));
        case F::plusTwoDigits:
            return "+" + twoDigits (scaled (proportion, 99));
        case F::signedDigits:
        {
            // 198 steps with the centre (99) as zero.
            const int p = scaled (proportion, 198);
            if (p == 99)
                return "00";
            // For example, 0.25 * 198 = 49.5 rounds to 50, which is below the centre, so this
            // gives "-" plus 99 - 50, that is "-49".
            return p > 99 ? "+" + twoDigits (p - 99) : "-" + twoDigits (99 - p);
        }
        case F::division:
        case F::driveMode:
        case F::onOff:
            break;
    }
    return {};
}

juce::String divisionName (int value)
{
    static const std::array<const char*, 8> names{
        "1/16", "1/8t", "1/8", "1/8D", "1/4t", "1/4", "1/4D", "1/2"
    };
    // Values outside 1..8, including 0 and negative ones, give empty text.
    if (value < 1 || value > static_cast<int> (names.size()))
        return {};
    return names[static_cast<size_t> (value - 1)];
}

juce::String forSwitch (FXStripLayout::ValueFormat format, bool on)
{
    if (format == FXStripLayout::ValueFormat::driveMode)
        return on ? "circuit" : "od";
    return on ? "on" : "off";
}
} // namespace TooltipText
