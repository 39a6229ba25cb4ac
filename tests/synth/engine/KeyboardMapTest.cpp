// Scala keyboard maps: the header values, the mapping with silent keys, and the refusals.
#include "synth/engine/KeyboardMap.h"

#include <gtest/gtest.h>

// The header is read in a fixed order (map size, first key, last key, middle key, reference key,
// reference frequency, formal octave degree) and only then the entries. A "!" starts a comment
// both on its own line and after a value, and both "x" and "X" read as a silent key, stored as -1.
TEST (KeyboardMap, ReadsHeaderAndMappingWithSilentKeys)
{
    KeyboardMap map;
    const auto result = KeyboardMap::parse ("! white keys only\n"
                                            "12\n"
                                            "48\n"
                                            "84\n"
                                            "60\n"
                                            "69 ! reference key\n"
                                            "440.0\n"
                                            "7\n"
                                            "! mapping\n"
                                            "0\nx\n1\nX\n2\n3\nx\n4\nx\n5\n",
                                            map);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (map.mapSize, 12);
    EXPECT_EQ (map.firstNote, 48);
    EXPECT_EQ (map.lastNote, 84);
    EXPECT_EQ (map.middleNote, 60);
    EXPECT_EQ (map.referenceNote, 69);
    EXPECT_DOUBLE_EQ (map.referenceHz, 440.0);
    EXPECT_EQ (map.formalOctaveDegree, 7);
    // Ten entries given, the last two of the twelve left out: silent.
    const std::vector<int> expected{ 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, -1 };
    // The mapping always holds mapSize entries: a file that gives fewer is padded with -1, so here
    // ten entries become twelve.
    EXPECT_EQ (map.mapping, expected);
    EXPECT_TRUE (map.checkFits (7).wasOk());
    EXPECT_TRUE (map.checkFits (4).failed()); // entry 9 names degree 5, the octave degree 7
}

// With a map size of 0 no entries are read after the header, so the mapping stays empty and keys
// map linearly.
TEST (KeyboardMap, ALinearMapHasNoEntries)
{
    KeyboardMap map;
    ASSERT_TRUE (KeyboardMap::parse ("0\n0\n127\n60\n60\n261.6256\n0\n", map).wasOk());
    EXPECT_EQ (map.mapSize, 0);
    EXPECT_TRUE (map.mapping.empty());
}

// Each case must fail, and its message must contain the listed text. The map must also keep the
// middleNote of 33 set before parsing, so a refused file leaves no partly parsed header behind.
TEST (KeyboardMap, BadAndHostileMapsAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String text;
        const char* message;
    };
    // The padding grows until the text is strictly longer than maxFileBytes. It consists only of
    // comment lines, so the refusal can come only from the size check and never from a parse
    // error.
    juce::String huge;
    while (huge.length() <= KeyboardMap::maxFileBytes)
        huge << "! padding padding padding padding padding padding padding padding\n";

    const Case cases[] = {
        { "empty", "", "map size is missing" },
        { "header cut short", "12\n0\n127\n60\n69\n", "reference frequency is missing" },
        { "size not a number", "twelve\n0\n127\n60\n69\n440\n12\n", "map size" },
        { "negative key", "0\n-1\n127\n60\n69\n440\n0\n", "first key" },
        { "key past 127", "0\n0\n200\n60\n69\n440\n0\n", "MIDI key" },
        { "first above last", "0\n90\n10\n60\n69\n440\n0\n", "first key lies above" },
        { "frequency not a number", "0\n0\n127\n60\n69\nloud\n0\n", "not a number" },
        { "frequency zero", "0\n0\n127\n60\n69\n0\n0\n", "between 1 Hz and 25 kHz" },
        { "frequency negative", "0\n0\n127\n60\n69\n-440\n0\n", "between 1 Hz and 25 kHz" },
        { "frequency huge", "0\n0\n127\n60\n69\n1e30\n0\n", "between 1 Hz and 25 kHz" },
        { "map size of thousands", "5000\n0\n127\n60\n69\n440\n0\n", "at most 1024" },
        { "entry neither degree nor x", "2\n0\n127\n60\n69\n440\n0\n0\ny\n", "scale degree or x" },
        { "negative entry", "2\n0\n127\n60\n69\n440\n0\n0\n-4\n", "scale degree or x" },
        { "too large", huge, "too large" },
    };

    for (const auto& c : cases)
    {
        KeyboardMap map;
        map.middleNote = 33;
        const auto result = KeyboardMap::parse (c.text, map);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.message))
            << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (map.middleNote, 33) << c.what;
    }
}

// A map entry of 25 cannot name a degree of a 19-note scale, and the message names the entry's
// degree.
TEST (KeyboardMap, AMapPointingPastTheScaleDoesNotFit)
{
    KeyboardMap map;
    ASSERT_TRUE (KeyboardMap::parse ("3\n0\n127\n60\n60\n261.6\n0\n0\n1\n25\n", map).wasOk());
    const auto fits = map.checkFits (19);
    EXPECT_TRUE (fits.failed());
    EXPECT_TRUE (fits.getErrorMessage().contains ("degree 25")) << fits.getErrorMessage();

    // The same map object is parsed again, so a successful parse replaces the earlier mapping. A
    // formal octave degree of 31 also exceeds a 19-note scale, with a different message.
    ASSERT_TRUE (KeyboardMap::parse ("0\n0\n127\n60\n60\n261.6\n31\n", map).wasOk());
    EXPECT_TRUE (map.checkFits (19).getErrorMessage().contains ("formal octave"));
}
