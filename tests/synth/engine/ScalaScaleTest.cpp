// Scala scale files: what is read from them, and every way a bad or hostile file is refused without
// touching the scale already held.
#include "synth/engine/ScalaScale.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Parses into a fresh scale and reports any failure as a non-fatal expectation. The scale is
// returned either way.
ScalaScale parsed (const juce::String& text)
{
    ScalaScale scale;
    const auto result = ScalaScale::parse (text, scale);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return scale;
}
} // namespace

TEST (ScalaScale, ReadsCentsRatiosCommentsAndTrailingText)
{
    // The first non-comment line is the description and the next is the degree count. Lines
    // beginning with ! are skipped anywhere, leading spaces and tabs are allowed, text after a
    // value is ignored, and anything after the seventh degree is not read.
    const auto scale = parsed ("! a comment before the description\n"
                               "Just major, ratios and cents\r\n"
                               "  7   ! seven degrees\n"
                               "!\n"
                               " 9/8 major second\n"
                               "386.3137\n"
                               "4/3\n"
                               "\t3/2\n"
                               "5/3 ! sixth\n"
                               "1088.2687 cents\n"
                               "2\n"
                               "text after the last degree is not part of the scale\n");

    EXPECT_EQ (scale.getDescription(), "Just major, ratios and cents");
    ASSERT_EQ (scale.size(), 7);
    // Degree 0 is an implied 0 cents that the file does not list. A ratio p/q becomes 1200 ×
    // log2(p/q), so 9/8 is about 203.91 cents, and a bare 2 is the ratio 2/1, i.e. 1200.
    const double expected[] = { 0.0,
                                1200.0 * std::log2 (9.0 / 8.0),
                                386.3137,
                                1200.0 * std::log2 (4.0 / 3.0),
                                1200.0 * std::log2 (1.5),
                                1200.0 * std::log2 (5.0 / 3.0),
                                1088.2687,
                                1200.0 };
    for (int degree = 0; degree <= 7; ++degree)
        EXPECT_NEAR (scale.centsOf (degree), expected[degree], 1.0e-9) << "degree " << degree;
    // The period is the cents of the last listed degree.
    EXPECT_DOUBLE_EQ (scale.periodCents(), 1200.0);
}

TEST (ScalaScale, AnEmptyDescriptionAndANonOctavePeriodAreFine)
{
    // An empty first line is an empty description. With 3/1 as the last degree the period is 1200
    // × log2 3 ≈ 1901.96 cents.
    const auto scale = parsed ("\n3\n 100.0\n 200.0\n 3/1\n");
    EXPECT_EQ (scale.getDescription(), "");
    EXPECT_EQ (scale.size(), 3);
    EXPECT_NEAR (scale.periodCents(), 1200.0 * std::log2 (3.0), 1.0e-9);
}

TEST (ScalaScale, BadAndHostileTextIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        const char* message; // part of the refusal
    };
    // Comment padding keeps the text valid but pushes it past maxFileBytes, so only the size limit
    // can refuse it.
    juce::String hugeScale = "huge\n1\n";
    while (hugeScale.length() <= ScalaScale::maxFileBytes)
        hugeScale << "! padding padding padding padding padding padding padding padding\n";
    hugeScale << "2/1\n";
    // 5000 well-formed cents values from 0.2 to 1000.0, each with a point and rising, so only the
    // 1024-degree cap can refuse them.
    juce::String thousands = "thousands\n5000\n";
    for (int i = 1; i <= 5000; ++i)
        thousands << juce::String (i * 0.2, 1) << "\n";

    // Each message is a fragment that must appear in the error. Blank lines do not count as
    // degrees, and a value without a point such as 1e5 is read as a ratio and refused. A degree
    // beyond 12000 cents is refused, and the last degree must lie above 0 cents, so 0.0, -50.0 and
    // 1/1 all fail.
    const Case cases[] = {
        { "empty", "", "missing" },
        { "no degree count", "description only\n", "missing" },
        { "count is not a number", "d\nseven\n", "number of degrees" },
        { "negative count", "d\n-3\n100.0\n", "number of degrees" },
        { "no degrees", "d\n0\n", "no degrees" },
        { "thousands of degrees", thousands, "more than 1024" },
        { "fewer degrees than promised", "d\n3\n100.0\n200.0\n", "promises 3 degrees but lists 2" },
        { "zero ratio", "d\n2\n0/1\n2/1\n", "zero" },
        { "division by zero", "d\n2\n3/0\n2/1\n", "zero" },
        { "negative ratio", "d\n2\n-3/2\n2/1\n", "negative" },
        { "ratio terms too large", "d\n1\n99999999999999999999/1\n", "too large" },
        { "not a ratio", "d\n1\n3:2\n", "not a ratio" },
        { "exponent without a point", "d\n1\n1e5\n", "not a ratio" },
        { "not cents", "d\n1\nabc.def\n", "not a number of cents" },
        { "two points", "d\n1\n1.2.3\n", "not a number of cents" },
        { "blank lines are no degrees", "d\n2\n100.0\n\n  \n", "promises 2 degrees but lists 1" },
        { "degree beyond ten octaves", "d\n1\n50000.0\n", "ten octaves" },
        { "period of zero", "d\n1\n0.0\n", "must lie above" },
        { "period falling", "d\n2\n100.0\n-50.0\n", "must lie above" },
        { "period of 1/1", "d\n1\n1/1\n", "must lie above" },
        { "too large", hugeScale, "too large" },
    };

    for (const auto& c : cases)
    {
        // Every case starts from a good scale, so each refusal can be shown to leave the
        // description, size and degrees as they were.
        auto scale = parsed ("kept\n2\n600.0\n2/1\n");
        const auto result = ScalaScale::parse (c.text, scale);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.message))
            << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (scale.getDescription(), "kept") << c.what;
        EXPECT_EQ (scale.size(), 2) << c.what;
        EXPECT_DOUBLE_EQ (scale.centsOf (1), 600.0) << c.what;
    }
}

TEST (ScalaScale, FilesThatAreNotSmallTextAreRefusedBeforeParsing)
{
    testhelpers::TempFolder folder;
    const auto dir = folder.get();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* message;
    };
    // Each file would parse but for one fault: a NUL byte, bytes that are not UTF-8, or one byte
    // over the size limit.
    const char binary[] = { 'd', '\n', '1', '\n', '\0', '2', '/', '1', '\n' };
    const unsigned char notUtf8[] = { 'd', '\n', '1', '\n', 0xff, 0xfe, '\n' };
    juce::MemoryBlock large;
    large.setSize ((size_t) ScalaScale::maxFileBytes + 1, true);
    // Every byte is a comment character, so only the size makes this file fail.
    large.fillWith ('!');

    const Case cases[] = {
        { "NUL bytes", juce::MemoryBlock (binary, sizeof (binary)), "not a text file" },
        { "not UTF-8", juce::MemoryBlock (notUtf8, sizeof (notUtf8)), "not a text file" },
        { "too large", large, "too large" },
    };

    for (const auto& c : cases)
    {
        const auto file = dir.getChildFile (juce::String (c.what) + ".scl");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        juce::String text = "untouched";
        // The limit and a label for messages are passed in. On failure the output string keeps its
        // earlier value.
        const auto result = ScalaScale::readTextFile (file, ScalaScale::maxFileBytes, "scale", text);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.message))
            << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (text, "untouched") << c.what;
    }

    juce::String text;
    // A missing path is refused with "does not exist", and a folder is refused as well.
    EXPECT_TRUE (ScalaScale::readTextFile (dir.getChildFile ("missing.scl"), 1000, "scale", text)
                     .getErrorMessage()
                     .contains ("does not exist"));
    EXPECT_TRUE (ScalaScale::readTextFile (dir, 1000, "scale", text).failed()); // a folder
}
