// The small files next to the presets: colour tags, the stock-image counter, the migration flag,
// pack images, the selected-pack list, and the one-step file replacement they are written with.
#include "synth/presets/DataFolders.h"
#include "common/Global.h"
#include "synth/PluginProcessor.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that roots a DataFolders in a fresh temporary folder rather than the installed tree, so
// every tag, counter and flag file a test writes lands in scratch space.
class DataFoldersTest : public ::testing::Test
{
protected:
    // Both roots are created up front because the counter and flag calls write nothing when the
    // settings folder is absent, as NothingIsWrittenIntoAMissingSettingsFolder checks.
    DataFoldersTest()
        : folders (temp / "presets/Vireo", temp / "settings/Vireo")
    {
        folders.getPresetRoot().createDirectory();
        folders.getSettingsFolder().createDirectory();
    }

    // Tag calls refuse presets that do not exist as files, so the tests need real ones; the body
    // is only placeholder text.
    juce::File makePreset (const juce::String& pack, const juce::String& name)
    {
        auto file = folders.getPackFolder (pack).getChildFile (name);
        // getPackFolder only names a path, so create() is what makes the pack folder along with
        // the file.
        file.create();
        file.replaceWithText ("<VRSY01/>");
        return file;
    }

    // Declared before folders on purpose: members are initialised in declaration order, and the
    // constructor's initialiser reads temp.
    testhelpers::TempFolder temp;
    DataFolders folders;
};

TEST_F (DataFoldersTest, InstalledTreeFollowsTheDataRoot)
{
    // A default-constructed DataFolders points into Global::dataRoot(); each getter below is
    // pinned to its Global path constant, so changing only one side breaks this test.
    const DataFolders installed;
    const auto root = Global::dataRoot().getChildFile ("TOVU Audio");
    EXPECT_EQ (installed.getPresetRoot(), root.getChildFile ("presets/Vireo"));
    EXPECT_EQ (installed.getSettingsFolder(), root.getChildFile ("settings/Vireo"));
    EXPECT_EQ (installed.getInitPreset().getFullPathName(), Global::initPathBase);
    EXPECT_EQ (installed.getImageCounterFile().getFullPathName(), Global::seqImgPathBase);
    EXPECT_EQ (installed.getMigrationFlagFile().getFullPathName(), Global::migrFlagPathBase);
    EXPECT_EQ (installed.getCustomTagsFolder().getFullPathName(), Global::customTagsPathBase);
    EXPECT_EQ (installed.getDefaultPreset(),
               root.getChildFile ("presets/Vireo/01 BRASS + STRINGS/Analog Brass Tovu.tovu"));
    // Other tests pick packs by position in stockPacks, so both the count and the order matter.
    EXPECT_EQ (Global::stockPacks.size(), 12);
    EXPECT_EQ (Global::stockPacks[7], "08 SFX + PERC");
}

// A tag file mirrors the preset's path below the preset root under settings/tags, including
// subfolders. The init preset lies outside that root and gets its tag under tags/.other instead.
TEST_F (DataFoldersTest, TagFilesLieAtThePresetsPathSoNoTwoPresetsShareOne)
{
    const auto pad = makePreset ("02 BASS", "Pad.tovu");
    EXPECT_EQ (folders.getTagFile (pad), folders.getSettingsFolder().getChildFile ("tags/02 BASS/Pad.tovu"));
    EXPECT_EQ (folders.getLegacyTagFile (pad),
               folders.getSettingsFolder().getChildFile ("custom_tags/02 BASS Pad.tovu"));
    EXPECT_EQ (folders.getTagFile (folders.getPackFolder ("02 BASS").getChildFile ("sub/Deep.tovu")),
               folders.getSettingsFolder().getChildFile ("tags/02 BASS/sub/Deep.tovu"));
    EXPECT_EQ (folders.getTagFile (folders.getInitPreset()),
               folders.getSettingsFolder().getChildFile ("tags/.other/Vireo/00 INIT.tovu"));

    // Names that joined into one file in the old layout.
    const auto first = makePreset ("Tag", "X Y.tovu");
    // The old layout joins pack and file name with a space, so pack "Tag" with "X Y.tovu" and pack
    // "Tag X" with "Y.tovu" both map to "Tag X Y.tovu". The new layout keeps them apart.
    const auto second = makePreset ("Tag X", "Y.tovu");
    EXPECT_EQ (folders.getLegacyTagFile (first), folders.getLegacyTagFile (second));
    EXPECT_NE (folders.getTagFile (first), folders.getTagFile (second));
    ASSERT_TRUE (folders.writeTag (first, "r"));
    ASSERT_TRUE (folders.writeTag (second, "y"));
    EXPECT_EQ (folders.readTag (first), "r");
    EXPECT_EQ (folders.readTag (second), "y");
}

// ensureTag seeds a preset that has no tag file of its own. A legacy file holding a recognised
// letter is copied, so Pad gets "o". No legacy file, as for Lead, or unrecognised text such as
// "purple" for Odd, gives the default "g".
TEST_F (DataFoldersTest, AnUntaggedPresetTakesItsOldLayoutLetterOnce)
{
    const auto pad = makePreset ("02 BASS", "Pad.tovu");
    const auto lead = makePreset ("02 BASS", "Lead.tovu");
    const auto odd = makePreset ("02 BASS", "Odd.tovu");
    folders.getLegacyTagFile (pad).create();
    folders.getLegacyTagFile (pad).replaceWithText ("o");
    folders.getLegacyTagFile (odd).create();
    folders.getLegacyTagFile (odd).replaceWithText ("purple"); // not a letter we wrote

    ASSERT_TRUE (folders.ensureTag (pad));
    ASSERT_TRUE (folders.ensureTag (lead));
    ASSERT_TRUE (folders.ensureTag (odd));
    EXPECT_EQ (folders.readTag (pad), "o");
    EXPECT_EQ (folders.readTag (lead), "g");
    EXPECT_EQ (folders.readTag (odd), "g");

    // Once it has its own tag, the old file no longer counts.
    ASSERT_TRUE (folders.writeTag (pad, "y"));
    // Once Pad has its own tag, rewriting its legacy file to "r" changes nothing. The legacy file
    // is only read, never updated.
    folders.getLegacyTagFile (pad).replaceWithText ("r");
    ASSERT_TRUE (folders.ensureTag (pad));
    EXPECT_EQ (folders.readTag (pad), "y");
    EXPECT_EQ (folders.getLegacyTagFile (pad).loadFileAsString(), "r"); // never written
}

// Only "y", "o" and "r" get colours of their own. "g", "w", an empty or unknown letter, and a
// missing tag file all fall back to the same grey.
TEST_F (DataFoldersTest, TagLettersMapToRowColours)
{
    const auto preset = makePreset ("03 PADS", "Glass.tovu");
    EXPECT_EQ (folders.getTagColour (preset), juce::Colour (0xFF404040)) << "no tag file";

    const struct
    {
        const char* letter;
        juce::uint32 argb;
    } cases[] = { { "g", 0xFF404040 }, { "w", 0xFF404040 }, { "y", 0xFFDFE648 }, { "o", 0xFFF2822E },
                  { "r", 0xFFEB3535 }, { "", 0xFF404040 },  { "x", 0xFF404040 } };
    for (const auto& c : cases)
    {
        // writeTag stores the text verbatim, even when it is empty or unknown, as the next check
        // shows; only the colour lookup falls back.
        ASSERT_TRUE (folders.writeTag (preset, c.letter)) << c.letter;
        EXPECT_EQ (folders.getTagFile (preset).loadFileAsString(), c.letter);
        EXPECT_EQ (folders.getTagColour (preset), juce::Colour (c.argb)) << c.letter;
    }
}

// Writing or ensuring a tag for a preset that does not exist fails and creates no tags folder. The
// legacy custom_tags folder is never created at all.
TEST_F (DataFoldersTest, TagsAreCreatedWithTheirFolderOnlyForExistingPresets)
{
    EXPECT_FALSE (folders.getTagsFolder().exists());
    const auto missing = folders.getPackFolder ("02 BASS").getChildFile ("Gone.tovu");
    EXPECT_FALSE (folders.writeTag (missing, "r"));
    EXPECT_FALSE (folders.ensureTag (missing));
    EXPECT_FALSE (folders.getTagsFolder().exists());
    EXPECT_FALSE (folders.getCustomTagsFolder().exists()); // the old layout is never written

    const auto preset = makePreset ("02 BASS", "Sub.tovu");
    ASSERT_TRUE (folders.ensureTag (preset));
    EXPECT_EQ (folders.readTag (preset), "g");
    ASSERT_TRUE (folders.writeTag (preset, "o"));
    ASSERT_TRUE (folders.ensureTag (preset));
    EXPECT_EQ (folders.readTag (preset), "o") << "an existing tag is kept";
}

// readImageCounter creates a missing counter file holding "0". Text that is not a number, is
// negative, is too large for the counter, or is empty reads back as 0.
TEST_F (DataFoldersTest, ImageCounterIsCreatedWithZeroAndReadsBack)
{
    const auto counter = folders.getImageCounterFile();
    EXPECT_EQ (folders.readImageCounter(), 0);
    EXPECT_EQ (counter.loadFileAsString(), "0");

    ASSERT_TRUE (folders.writeImageCounter (7));
    EXPECT_EQ (counter.loadFileAsString(), "7");
    EXPECT_EQ (folders.readImageCounter(), 7);

    for (const char* junk : { "x", "-3", "99999999999999", "" })
    {
        counter.replaceWithText (junk);
        EXPECT_EQ (folders.readImageCounter(), 0) << junk;
    }
}

// ensureMigrationFlag creates the flag holding "0" when it is absent and makes a read-only flag
// writable again. It never rewrites text that is already there.
TEST_F (DataFoldersTest, MigrationFlagIsCreatedAndMadeWritable)
{
    const auto flag = folders.getMigrationFlagFile();
    folders.ensureMigrationFlag();
    EXPECT_EQ (flag.loadFileAsString(), "0");

    flag.replaceWithText ("1");
    flag.setReadOnly (true);
    if (!flag.hasWriteAccess()) // the superuser may write anything, so there is nothing to repair
    {
        folders.ensureMigrationFlag();
        EXPECT_TRUE (flag.hasWriteAccess());
    }
    folders.ensureMigrationFlag();
    EXPECT_EQ (flag.loadFileAsString(), "1") << "an existing flag keeps its text";
}

TEST_F (DataFoldersTest, NothingIsWrittenIntoAMissingSettingsFolder)
{
    // With no settings folder, reading the counter returns 0 and ensuring the flag does nothing;
    // neither call creates folders.
    const DataFolders elsewhere (temp / "nowhere/presets", temp / "nowhere/settings");
    EXPECT_EQ (elsewhere.readImageCounter(), 0);
    elsewhere.ensureMigrationFlag();
    EXPECT_FALSE ((temp / "nowhere").exists());
}

// For each extension in turn, with .jpg before .png, findPackImage looks in the custom images
// folder and then in thumbnails. If nothing matches it falls back to thumbnails/_DEFAULT.png. So a
// custom Lead.png beats a factory Lead.png, but a factory Lead.jpg beats both.
TEST_F (DataFoldersTest, PackImagePrefersEarlierExtensionsThenCustomOverFactory)
{
    const auto pack = folders.getPackFolder ("Lead");
    pack.createDirectory();
    const auto custom = folders.getCustomImagesFolder(), thumbs = folders.getThumbnailsFolder();
    custom.createDirectory();
    thumbs.createDirectory();

    EXPECT_EQ (folders.findPackImage (pack), thumbs.getChildFile ("_DEFAULT.png"));

    custom.getChildFile ("Lead.png").create();
    EXPECT_EQ (folders.findPackImage (pack), custom.getChildFile ("Lead.png"));

    thumbs.getChildFile ("Lead.png").create();
    EXPECT_EQ (folders.findPackImage (pack), custom.getChildFile ("Lead.png"))
        << "custom wins within one extension";

    thumbs.getChildFile ("Lead.jpg").create();
    EXPECT_EQ (folders.findPackImage (pack), thumbs.getChildFile ("Lead.jpg")) << ".jpg is tried first";

    // For a preset file the image is looked up by the file's own name ("Lead"), not by its pack
    // ("Other").
    const auto preset = makePreset ("Other", "Lead.tovu");
    EXPECT_EQ (folders.findPackImage (preset), thumbs.getChildFile ("Lead.jpg"))
        << "a file row uses its own name";
}

// Entries are joined with " ,,, " and each path is cut to 150 characters on its own. The
// 206-character path keeps only its first 150, while the short path stays whole. An empty list
// joins to "". Splitting reverses a join of short paths.
TEST (SelectedPacks, JoinedWithSeparatorAndCutTo150Characters)
{
    const juce::File a ("/data/presets/Vireo/01 BRASS + STRINGS"), b ("/data/presets/Vireo/02 BASS");
    EXPECT_EQ (DataFolders::joinSelectedPacks ({ a, b }),
               a.getFullPathName() + " ,,, " + b.getFullPathName());
    EXPECT_EQ (DataFolders::joinSelectedPacks ({}), "");

    const juce::File longPack ("/data/" + juce::String::repeatedString ("x", 200));
    const auto joined = DataFolders::joinSelectedPacks ({ longPack, b });
    EXPECT_EQ (joined, longPack.getFullPathName().substring (0, 150) + " ,,, " + b.getFullPathName());

    const auto split = DataFolders::splitSelectedPacks (DataFolders::joinSelectedPacks ({ a, b }));
    ASSERT_EQ (split.size(), 2);
    EXPECT_EQ (split[0], a);
    EXPECT_EQ (split[1], b);
}

// The joined list goes into the LAST_PACKS property of the parameter tree. getStateInformation
// carries it as a root attribute of the saved XML, alongside the 45 parameter child elements.
TEST (SelectedPacks, StoredInTheTreeAndTheHostState)
{
    TestSynthAudioProcessor processor;
    const juce::File a ("/data/presets/Vireo/01 BRASS + STRINGS"), b ("/data/presets/Vireo/02 BASS");
    processor.setLastSelectedPacksAsState ({ a, b });

    const auto expected = a.getFullPathName() + " ,,, " + b.getFullPathName();
    EXPECT_EQ (processor.apvts.state.getProperty ("LAST_PACKS").toString(), expected);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("LAST_PACKS"), expected);
    EXPECT_EQ (xml->getNumChildElements(), 45) << "the parameters are still all there";
}

// getCurrentPreset returns the preset root when pack and path are both empty, uses the path as
// given when there is no pack, and otherwise resolves root/pack/path.
TEST (CurrentPreset, PackAndPathAppliedToThePresetRoot)
{
    TestSynthAudioProcessor processor;
    const juce::File root (Global::presetPathBase);
    EXPECT_EQ (processor.getCurrentPreset(), root) << "no pack, no path";

    processor.currentPresetPath = "/somewhere/else/Lead.tovu";
    EXPECT_EQ (processor.getCurrentPreset(), juce::File ("/somewhere/else/Lead.tovu"));

    processor.currentPresetPack = "02 BASS";
    processor.currentPresetPath = "Sub.tovu";
    EXPECT_EQ (processor.getCurrentPreset(), root.getChildFile ("02 BASS/Sub.tovu"));
}

} // namespace
