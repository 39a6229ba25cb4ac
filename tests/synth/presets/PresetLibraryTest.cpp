// The browser's lists read from a data folder: pack order, the save-destination grid, the preset
// rows with their pack headers, search and colour filter, and stepping through presets.
#include "synth/presets/PresetLibrary.h"

#include "helpers/PresetTree.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray names (const juce::Array<juce::File>& files)
{
    juce::StringArray result;
    for (const auto& f : files)
        result.add (f.isDirectory() ? "[" + f.getFileName() + "]" : f.getFileNameWithoutExtension());
    return result;
}

juce::StringArray names (const PresetLibrary::Rows& rows)
{
    juce::StringArray result;
    for (const auto& row : rows)
        result.add (row.isHeader ? "[" + row.file.getFileName() + "]"
                                 : row.file.getFileNameWithoutExtension());
    return result;
}

class PresetLibraryTest : public ::testing::Test
{
protected:
    PresetLibraryTest()
    {
        tree.initPreset();
        tree.preset ("02 BASS", "Sub Pad", "y");
        tree.preset ("02 BASS", "acid", "r");
        tree.preset ("02 BASS", "Bright Pluck");
        tree.preset ("01 BRASS + STRINGS", "Horn Stabs", "y");
        tree.preset ("01 BRASS + STRINGS", "Warm pad", "o");
        tree.preset ("zed", "Pad Last", "y");
        tree.preset ("Alpha", "Keys");
        tree.pack (".hidden");
        tree.pack ("Empty");
        tree.pack ("02 BASS").getChildFile ("notes.txt").replaceWithText ("x");
        tree.pack ("02 BASS").getChildFile ("sub/Nested.tovu").create();
    }

    testhelpers::PresetTree tree;
    PresetLibrary library{ tree.folders };
};

TEST_F (PresetLibraryTest, PackListHasFactoryPacksInFactoryOrderThenTheRestByPath)
{
    // Factory packs come first in factory order, then user packs by path. The ".hidden" folder
    // never appears. "Empty" does, although it holds no preset.
    EXPECT_EQ (names (library.findPacks()),
               juce::StringArray ("[01 BRASS + STRINGS]", "[02 BASS]", "[Alpha]", "[Empty]", "[zed]"));
    EXPECT_EQ (names (library.findUserPacks()), juce::StringArray ("[Alpha]", "[Empty]", "[zed]"));

    // Once both factory folders are gone the two lists are equal. So findPacks adds no factory
    // entry whose folder is missing.
    tree.folders.getPackFolder ("01 BRASS + STRINGS").deleteRecursively();
    tree.folders.getPackFolder ("02 BASS").deleteRecursively();
    EXPECT_EQ (library.findPacks(), library.findUserPacks());
}

TEST_F (PresetLibraryTest, DestinationGridOffersUserPacksInRowsOfFour)
{
    // With B and C added there are five user packs (Alpha, B, C, Empty, zed). Rows of four
    // therefore come out as 4 then 1. An empty input gives no rows at all, not one empty row.
    tree.pack ("B");
    tree.pack ("C");
    const auto rows = PresetLibrary::arrangeInRows (library.findUserPacks());
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].size(), 4u);
    EXPECT_EQ (rows[1].size(), 1u);
    for (const auto& row : rows)
        for (const auto& pack : row)
            EXPECT_FALSE (library.isFactoryPack (pack)) << pack.getFileName();
    EXPECT_TRUE (PresetLibrary::arrangeInRows ({}).empty());
}

TEST_F (PresetLibraryTest, RowsStartWithInitThenEachPackUnderItsHeader)
{
    // The packs are passed as 02 then 01, and the rows keep that selection order rather than name
    // order. Inside a pack, presets sort without regard to case: "acid", "Bright Pluck", "Sub
    // Pad". The INIT row leads even when no pack is selected. Nested.tovu and notes.txt do not
    // appear under 02 BASS.
    const auto rows = library.listRows (
        { tree.folders.getPackFolder ("02 BASS"), tree.folders.getPackFolder ("01 BRASS + STRINGS") }, {});
    EXPECT_EQ (names (rows), juce::StringArray ("00 INIT", "[02 BASS]", "acid", "Bright Pluck", "Sub Pad",
                                                "[01 BRASS + STRINGS]", "Horn Stabs", "Warm pad"));
    EXPECT_EQ (names (library.listRows ({}, {})), juce::StringArray ("00 INIT"));
}

TEST_F (PresetLibraryTest, SearchAndColourFilterNarrowPresetsButKeepHeaders)
{
    struct Case
    {
        const char* search;
        const char* colour;
        juce::StringArray rows;
        juce::StringArray packs; // packs holding a match
    };
    // Each case gives the expected rows for the three selected packs, and the packs
    // findPacksMatching reports across all packs. Search is a case-blind substring: "pad" and
    // "PAD" both find "Warm pad", "Sub Pad" and "Pad Last". Search and colour must both hold, so
    // "pad"/"y" drops "Warm pad" (tagged "o") and "Horn Stabs" (no "pad"). Headers of selected
    // packs stay even when nothing under them matches. INIT stays only when it matches.
    const Case cases[] = {
        { "pad",
          "",
          { "[01 BRASS + STRINGS]", "Warm pad", "[02 BASS]", "Sub Pad", "[zed]", "Pad Last" },
          { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" } },
        { "PAD",
          "",
          { "[01 BRASS + STRINGS]", "Warm pad", "[02 BASS]", "Sub Pad", "[zed]", "Pad Last" },
          { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" } },
        { "",
          "y",
          { "[01 BRASS + STRINGS]", "Horn Stabs", "[02 BASS]", "Sub Pad", "[zed]", "Pad Last" },
          { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" } },
        { "pad",
          "y",
          { "[01 BRASS + STRINGS]", "[02 BASS]", "Sub Pad", "[zed]", "Pad Last" },
          { "[02 BASS]", "[zed]" } },
        { "", "g", { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" }, {} }, // untagged presets are not "g"
        { "",
          "e",
          { "00 INIT", "[01 BRASS + STRINGS]", "Horn Stabs", "Warm pad", "[02 BASS]", "acid", "Bright Pluck",
            "Sub Pad", "[zed]", "Pad Last" },
          { "[01 BRASS + STRINGS]", "[02 BASS]", "[Alpha]", "[zed]" } },
        { "init", "", { "00 INIT", "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" }, {} },
        { "nothing", "r", { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" }, {} },
        { "*", "", { "[01 BRASS + STRINGS]", "[02 BASS]", "[zed]" }, {} }, // no wildcards
    };

    // Alpha is left out of the selection. Its "Keys" therefore never shows as a row, yet Alpha can
    // still appear among the packs holding a match, as in the "e" case.
    const juce::Array<juce::File> selected{ tree.folders.getPackFolder ("01 BRASS + STRINGS"),
                                            tree.folders.getPackFolder ("02 BASS"),
                                            tree.folders.getPackFolder ("zed") };
    for (const auto& c : cases)
    {
        const PresetLibrary::Query query{ c.search, c.colour };
        EXPECT_EQ (names (library.listRows (selected, query)), c.rows) << c.search << " / " << c.colour;
        EXPECT_EQ (names (library.findPacksMatching (query)), c.packs) << c.search << " / " << c.colour;
    }
}

TEST_F (PresetLibraryTest, TagsWrittenAreReadBackByTheFilter)
{
    // Keys was created without a tag, so the red filter at first leaves only its pack header.
    const auto keys = tree.folders.getPackFolder ("Alpha").getChildFile ("Keys.tovu");
    const PresetLibrary::Query red{ {}, "r" };
    EXPECT_EQ (names (library.listRows ({ keys.getParentDirectory() }, red)), juce::StringArray ("[Alpha]"));

    // writeTag puts the letter in the tag file and reports success. The very next listing finds
    // Keys under red, and getTagColour follows the letter.
    ASSERT_TRUE (library.writeTag (keys, "r"));
    EXPECT_EQ (tree.folders.getTagFile (keys).loadFileAsString(), "r");
    EXPECT_EQ (names (library.listRows ({ keys.getParentDirectory() }, red)),
               juce::StringArray ("[Alpha]", "Keys"));
    EXPECT_EQ (tree.folders.getTagColour (keys), juce::Colour (0xffeb3535));

    ASSERT_TRUE (library.writeTag (keys, "w"));
    EXPECT_EQ (tree.folders.getTagColour (keys), juce::Colour (0xff404040));
    EXPECT_EQ (library.getTag (keys), "w");

    // A tag changed on disk by someone else is seen at the next listing.
    tree.folders.writeTag (keys, "r");
    EXPECT_EQ (names (library.listRows ({ keys.getParentDirectory() }, red)),
               juce::StringArray ("[Alpha]", "Keys"));
    // With the tag file deleted, getTag no longer reports the "w" written earlier, so it reads the
    // file rather than keeping its own copy.
    tree.folders.getTagFile (keys).deleteFile();
    EXPECT_EQ (library.getTag (keys), "");
}

TEST_F (PresetLibraryTest, PreviousAndNextStepAcrossPacksStopAtTheStartAndWrapAtTheEnd)
{
    // These rows are INIT, [01 BRASS + STRINGS], Horn Stabs, Warm pad, [zed], Pad Last. Stepping
    // passes over the header rows: from Warm pad, next skips [zed] and lands on Pad Last.
    const auto rows = library.listRows (
        { tree.folders.getPackFolder ("01 BRASS + STRINGS"), tree.folders.getPackFolder ("zed") }, {});
    const auto file = [this] (const char* pack, const char* name)
    { return tree.folders.getPackFolder (pack).getChildFile (juce::String (name) + ".tovu"); };
    const auto init = tree.folders.getInitPreset();
    const auto horn = file ("01 BRASS + STRINGS", "Horn Stabs");
    const auto warm = file ("01 BRASS + STRINGS", "Warm pad");
    const auto last = file ("zed", "Pad Last");
    const auto elsewhere = file ("02 BASS", "acid");

    struct Case
    {
        juce::File current, previous, next;
    };
    // At INIT there is nothing before it, so previous stays on INIT. A file not in the rows, or no
    // file at all, sends both directions to INIT, the first preset row.
    const Case cases[] = {
        { init, init, horn },      // first: previous stays
        { warm, horn, last },      // across the pack boundary
        { last, warm, init },      // last: next wraps to the first
        { elsewhere, init, init }, // not listed: both go to the first
        { {}, init, init },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetLibrary::previousPreset (rows, c.current), c.previous)
            << c.current.getFullPathName();
        EXPECT_EQ (PresetLibrary::nextPreset (rows, c.current), c.next) << c.current.getFullPathName();
    }

    // Paths compare ignoring letter case.
    EXPECT_EQ (PresetLibrary::nextPreset (rows, juce::File (horn.getFullPathName().toUpperCase())), warm);
    // With no rows there is nothing to step to, and the result is a default juce::File.
    EXPECT_EQ (PresetLibrary::nextPreset ({}, horn), juce::File());
}

TEST_F (PresetLibraryTest, SaveTargetIsTheFileActuallyWritten)
{
    const auto pack = tree.folders.getPackFolder ("zed");
    // The name is made file-safe before the path is built: "&" becomes "and", "#", "$" and quotes
    // are dropped, giving "RandB" and "Lead 1". A name already ending in ".tovu" is not given the
    // extension twice.
    EXPECT_EQ (PresetLibrary::saveTarget (pack, "R&B"), pack.getChildFile ("RandB.tovu"));
    EXPECT_EQ (PresetLibrary::saveTarget (pack, "#Lead$ \"1\""), pack.getChildFile ("Lead 1.tovu"));
    EXPECT_EQ (PresetLibrary::saveTarget (pack, "Pad.tovu"), pack.getChildFile ("Pad.tovu"));
}

TEST_F (PresetLibraryTest, TagUpkeepGivesUntaggedPresetsGreyAndKeepsOthers)
{
    const auto bright = tree.folders.getPackFolder ("02 BASS").getChildFile ("Bright Pluck.tovu");
    const auto nested = tree.folders.getPackFolder ("02 BASS").getChildFile ("sub/Nested.tovu");
    // ensureTags writes "g" for each preset lacking a tag file, including one in a subfolder, and
    // returns how many it wrote. Existing tags such as acid's "r" are kept, so a second run finds
    // nothing to do and returns 0.
    EXPECT_EQ (library.ensureTags(), 3); // Bright Pluck, Keys, sub/Nested
    EXPECT_EQ (tree.folders.readTag (bright), "g");
    EXPECT_EQ (tree.folders.readTag (nested), "g");
    EXPECT_EQ (tree.folders.readTag (tree.folders.getPackFolder ("02 BASS").getChildFile ("acid.tovu")), "r");
    EXPECT_EQ (library.ensureTags(), 0);
}
} // namespace
