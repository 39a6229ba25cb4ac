/*
 * Checks the text the strip shows for a control. A numeric format turns a fader position from 0 to
 * 1 into a short number, clamped to its range. A division index from 1 to 8 becomes a note-length
 * name. A switch state becomes a word that depends on the format.
 */
#include "fxstrip/TooltipText.h"

#include <gtest/gtest.h>

using F = FXStripLayout::ValueFormat;

TEST (TooltipText, NumericFormatsFromTheFaderPosition)
{
    struct Case
    {
        F format;
        double proportion;
        const char* expected;
    };
    // The signedDigits rows fit a scale from 0 to 198 centred on 99: 0.55 gives 108.9, which
    // rounds to 109 and shows as +10.
    const Case cases[] = {
        { F::twoDigits, 0.0, "00" },
        { F::twoDigits, 0.07, "07" },
        { F::twoDigits, 0.424, "42" },
        { F::twoDigits, 1.0, "99" },
        { F::twoDigitsTo100, 0.0, "00" },
        { F::twoDigitsTo100, 0.5, "50" },
        { F::twoDigitsTo100, 1.0, "100" },
        { F::plusTwoDigits, 0.0, "+00" },
        { F::plusTwoDigits, 0.07, "+07" },
        { F::plusTwoDigits, 1.0, "+99" },
        { F::signedDigits, 0.5, "00" },
        { F::signedDigits, 1.0, "+99" },
        { F::signedDigits, 0.0, "-99" },
        { F::signedDigits, 0.55, "+10" },
        { F::signedDigits, 0.45, "-10" },
        { F::signedDigits, 0.4975, "00" }, // 98.5 rounds to 99, the centre
        { F::twoDigits, -0.5, "00" },
        { F::twoDigits, 1.5, "99" }, // out-of-range positions stay in range
    };
    for (const auto& c : cases)
    {
        // The trace gives the format's enum number and the position, so a failing row can be
        // found.
        SCOPED_TRACE (juce::String (static_cast<int> (c.format)) + " at " + juce::String (c.proportion));
        EXPECT_EQ (TooltipText::forProportion (c.format, c.proportion), juce::String (c.expected));
    }
}

TEST (TooltipText, DivisionNamesAndSwitchWords)
{
    const char* names[] = { "1/16", "1/8t", "1/8", "1/8D", "1/4t", "1/4", "1/4D", "1/2" };
    for (int v = 1; v <= 8; ++v)
        EXPECT_EQ (TooltipText::divisionName (v), juce::String (names[v - 1]));
    // Only indices 1 to 8 have names; both neighbours, 0 and 9, give empty text.
    EXPECT_TRUE (TooltipText::divisionName (0).isEmpty());
    EXPECT_TRUE (TooltipText::divisionName (9).isEmpty());

    // The same true or false gives different words, depending on the format.
    EXPECT_EQ (TooltipText::forSwitch (F::driveMode, true), "circuit");
    EXPECT_EQ (TooltipText::forSwitch (F::driveMode, false), "od");
    EXPECT_EQ (TooltipText::forSwitch (F::onOff, true), "on");
    EXPECT_EQ (TooltipText::forSwitch (F::onOff, false), "off");
}
