// Pack actions on a data folder: names checked before anything is created, stock images handed out
// in turn, rename and delete touching only the pack's own files, the pack image, and copies that
// never lose the original.
#include "synth/presets/PackManager.h"
#include "synth/presets/PackNames.h"

#include "helpers/PresetTree.h"
#include "synth/presets/PresetLibrary.h"

#include <gtest/gtest.h>

namespace
{
// Fixture giving each test a fresh preset tree and a manager working on its folders. tree is
// declared before manager, so it exists when manager is built from it.
class PackManagerTest : public ::testing::Test
{
protected:
    // The file of the given name in the thumbnails folder, whether it exists or not.
    juce::File thumbnail (const juce::String& name) const
    {
        return tree.folders.getThumbnailsFolder().getChildFile (name);
    }

    testhelpers::PresetTree tree;
    PackManager manager{ tree.folders };
};

TEST_F (PackManagerTest, UnusableNamesAreRefusedWithAMessageAndNothingIsCreated)
{
    tree.preset ("Bass", "Sub");
    tree.pack ("02 BASS");
    // A snapshot taken before any attempt, compared at the end to show that no refused name
    // created or changed anything.
    const auto before = tree.snapshot();

    // Refused by both; the rename first drops "." and "'" and trims, so some names only reach create.
    const juce::String refused[] = {
        "",           "   ",
        "../Escaped", "..",
        ".",          "a/b",
        "/abs",       "a\\b",
        "02 bass",    "09 NIGHT DRIVE",
        "Sub/../..",  juce::String::repeatedString ("n", PackNames::maxLength + 1),
        "tab\there",
    };
    for (const auto& name : refused)
    {
        // Each name is tried both as a new pack and as a new name for Bass. Both must fail, and
        // create must also say why.
        const auto created = manager.createPack (name);
        EXPECT_TRUE (created.failed()) << name;
        EXPECT_TRUE (created.getErrorMessage().isNotEmpty()) << name;
        EXPECT_TRUE (manager.renamePack (tree.folders.getPackFolder ("Bass"), name).failed()) << name;
    }
    // bass and BASS differ from the existing Bass pack only in case and are still refused.
    for (const juce::String name : { ".hidden", "x..y", "bass", "BASS", " Bass2" })
        EXPECT_TRUE (manager.createPack (name).failed()) << name;
    // Taken is made after the snapshot and removed again before the comparison, so it leaves no
    // change behind.
    tree.pack ("Taken");
    // Renaming onto another pack's name fails even when only the case differs, and renaming a pack
    // to its own name fails too.
    EXPECT_TRUE (manager.renamePack (tree.folders.getPackFolder ("Bass"), "taken").failed());
    EXPECT_TRUE (manager.renamePack (tree.folders.getPackFolder ("Bass"), "Bass").failed());
    tree.folders.getPackFolder ("Taken").deleteFile();

    EXPECT_TRUE (testhelpers::PresetTree::changes (before, tree.snapshot()).isEmpty());
    // A name with spaces, a dot and parentheses is accepted, so the refusals above do not cover
    // every unusual character.
    EXPECT_TRUE (manager.createPack ("Vol. 2 (Live)").wasOk());
}

TEST_F (PackManagerTest, NewPacksReceiveTheStockPngImagesInTurn)
{
    // Three stock PNGs of different colours, so the files' bytes differ and the comparisons can
    // tell which one each pack received.
    const auto generic = tree.folders.getGenericImagesFolder();
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    for (int i = 0; i < 3; ++i)
        testhelpers::PresetTree::writeImage (generic.getChildFile ("stock " + juce::String (i) + ".png"),
                                             colours[i]);

    for (const auto* name : { "A", "B", "C", "D" })
    {
        juce::File created;
        // The optional out parameter receives the new pack's folder.
        ASSERT_TRUE (manager.createPack (name, &created).wasOk());
        EXPECT_TRUE (created.isDirectory());
        EXPECT_EQ (created, tree.folders.getPackFolder (name));
    }
    // Compares contents and requires the first file to exist, so two missing files, both reading
    // as empty, do not count as equal.
    const auto sameBytes = [] (const juce::File& a, const juce::File& b)
    { return a.loadFileAsString() == b.loadFileAsString() && a.existsAsFile(); };
    // Four packs over three stock images: A, B and C take stock 0, 1 and 2 in turn, and D wraps
    // round to stock 0. The counter then holds 1, the index of the next image to hand out.
    EXPECT_TRUE (sameBytes (thumbnail ("A.png"), generic.getChildFile ("stock 0.png")));
    EXPECT_TRUE (sameBytes (thumbnail ("B.png"), generic.getChildFile ("stock 1.png")));
    EXPECT_TRUE (sameBytes (thumbnail ("C.png"), generic.getChildFile ("stock 2.png")));
    EXPECT_TRUE (sameBytes (thumbnail ("D.png"), generic.getChildFile ("stock 0.png")));
    EXPECT_EQ (tree.folders.getImageCounterFile().loadFileAsString(), "1");

    // Without stock images the counter stays and the pack is still made.
    generic.deleteRecursively();
    EXPECT_TRUE (manager.createPack ("E").wasOk());
    EXPECT_EQ (tree.folders.getImageCounterFile().loadFileAsString(), "1");
}

TEST_F (PackManagerTest, RenameMovesThePackWithItsOwnImagesAndTagsOnly)
{
    // Presets tagged y, r and o. Bass Vol 2 and Sub Bass have names containing Bass, to show that
    // only exact matches move.
    const auto pad = tree.preset ("Bass", "Pad", "y");
    tree.preset ("Bass", "Sub", "r");
    tree.preset ("Bass Vol 2", "Other", "o");
    tree.preset ("Sub Bass", "Low", "y");
    for (const auto* name : { "Bass.png", "Bass Vol 2.png", "Sub Bass.png", "Bass.jpg" })
        testhelpers::PresetTree::writeImage (thumbnail (name));
    testhelpers::PresetTree::writeImage (tree.folders.getCustomImagesFolder().getChildFile ("Bass.png"));
    testhelpers::PresetTree::writeImage (
        tree.folders.getCustomImagesFolder().getChildFile ("Bass Vol 2.png"));

    const auto padText = pad.loadFileAsString();
    juce::File renamed;
    ASSERT_TRUE (
        manager.renamePack (tree.folders.getPackFolder ("Bass"), "Dusty Keys v.2's", &renamed).wasOk());
    EXPECT_EQ (renamed, tree.folders.getPackFolder ("Dusty Keys v2s"));
    EXPECT_FALSE (tree.folders.getPackFolder ("Bass").exists());
    EXPECT_EQ (PresetLibrary::findPresetsIn (renamed).size(), 2);
    // The moved preset's contents are unchanged.
    EXPECT_EQ (renamed.getChildFile ("Pad.tovu").loadFileAsString(), padText);

    // The png and jpg thumbnails and the custom image all take the new name, and each preset keeps
    // its tag.
    EXPECT_TRUE (thumbnail ("Dusty Keys v2s.png").existsAsFile());
    EXPECT_TRUE (thumbnail ("Dusty Keys v2s.jpg").existsAsFile());
    EXPECT_FALSE (thumbnail ("Bass.png").exists());
    EXPECT_TRUE (tree.folders.getCustomImagesFolder().getChildFile ("Dusty Keys v2s.png").existsAsFile());
    EXPECT_EQ (tree.folders.readTag (renamed.getChildFile ("Pad.tovu")), "y");
    EXPECT_EQ (tree.folders.readTag (renamed.getChildFile ("Sub.tovu")), "r");

    // Packs whose names merely contain the old name keep everything.
    EXPECT_TRUE (thumbnail ("Bass Vol 2.png").existsAsFile());
    EXPECT_TRUE (thumbnail ("Sub Bass.png").existsAsFile());
    EXPECT_TRUE (tree.folders.getCustomImagesFolder().getChildFile ("Bass Vol 2.png").existsAsFile());
    EXPECT_EQ (tree.folders.readTag (tree.folders.getPackFolder ("Bass Vol 2").getChildFile ("Other.tovu")),
               "o");

    // A rename onto an existing pack never merges the two.
    const auto taken = manager.renamePack (renamed, "Sub Bass");
    EXPECT_TRUE (taken.failed());
    // Sub Bass still holds just its one preset, so nothing was moved into it.
    EXPECT_EQ (PresetLibrary::findPresetsIn (tree.folders.getPackFolder ("Sub Bass")).size(), 1);
    // Renaming a folder that does not exist fails.
    EXPECT_TRUE (manager.renamePack (tree.folders.getPackFolder ("Gone"), "New").failed());
}

TEST_F (PackManagerTest, DeleteRemovesOnlyThePacksOwnFiles)
{
    tree.preset ("Bass", "Pad");
    tree.preset ("Bass Vol 2", "Other");
    tree.preset ("Sub Bass", "Low");
    // Thumbnails for Bass in two formats, plus ones whose names contain Bass or extend it.
    for (const auto* name : { "Bass.png", "Bass.jpeg", "Bass Vol 2.png", "Sub Bass.png", "Bass2.png" })
        testhelpers::PresetTree::writeImage (thumbnail (name));

    ASSERT_TRUE (manager.deletePack (tree.folders.getPackFolder ("Bass")).wasOk());
    EXPECT_FALSE (tree.folders.getPackFolder ("Bass").exists());
    EXPECT_FALSE (thumbnail ("Bass.png").exists());
    EXPECT_FALSE (thumbnail ("Bass.jpeg").exists());
    // Only the exact-name thumbnails were removed. Neighbours with longer names stay, and so does
    // the other pack's preset.
    for (const auto* name : { "Bass Vol 2.png", "Sub Bass.png", "Bass2.png" })
        EXPECT_TRUE (thumbnail (name).existsAsFile()) << name;
    EXPECT_TRUE (tree.folders.getPackFolder ("Bass Vol 2").getChildFile ("Other.tovu").existsAsFile());

    // Only folders directly under the preset root are packs.
    const auto outside = tree.temp / "outside";
    // A preset file in a folder outside the preset root, which must survive every refused delete.
    outside.getChildFile ("keep.tovu").create();
    // Refused in turn: the outside folder, the preset root itself, a folder nested inside a pack,
    // and the settings folder.
    for (const auto& notAPack :
         { outside, tree.folders.getPresetRoot(), tree.folders.getPackFolder ("Sub Bass/x"),
           tree.folders.getSettingsFolder() })
        EXPECT_TRUE (manager.deletePack (notAPack).failed()) << notAPack.getFullPathName();
    EXPECT_TRUE (outside.getChildFile ("keep.tovu").existsAsFile());
}

TEST_F (PackManagerTest, VerifiedCopyKeepsTheSourceAndLeavesNoPartialCopy)
{
    // The source holds one preset at top level and one in a subfolder, so the copy must recurse.
    const auto source = tree.pack ("Bass");
    tree.preset ("Bass", "Pad");
    source.getChildFile ("sub/deep.tovu").create();
    const auto copy = tree.folders.getPackFolder ("Copy");
    ASSERT_TRUE (PackManager::copyFolderVerified (source, copy));
    EXPECT_TRUE (copy.getChildFile ("sub/deep.tovu").existsAsFile());
    EXPECT_TRUE (source.getChildFile ("Pad.tovu").existsAsFile());

    // A copy that loses or shortens a file, or reports failure, is undone.
    const std::function<void (const juce::File&)> damages[] = {
        [] (const juce::File& copied) { copied.getChildFile ("sub/deep.tovu").deleteFile(); },
        [] (const juce::File& copied) { copied.getChildFile ("Pad.tovu").replaceWithText ("cut"); },
        [] (const juce::File&) {},
    };
    // Three injected copiers: one deletes a file from the copy, one shortens a file, and one
    // leaves the copy whole but reports failure.
    for (size_t i = 0; i < std::size (damages); ++i)
    {
        const auto second = tree.folders.getPackFolder ("Second");
        // The first two report success, so only the verification can catch their damage.
        const bool reportsSuccess = i < 2;
        EXPECT_FALSE (PackManager::copyFolderVerified (source, second,
                                                       [&] (const juce::File& from, const juce::File& to)
                                                       {
                                                           // Copies fully, then applies the damage, then
                                                           // reports.
                                                           from.copyDirectoryTo (to);
                                                           damages[i](to);
                                                           return reportsSuccess;
                                                       }))
            << i;
        // Whatever went wrong, the partial copy is removed and the source is untouched.
        EXPECT_FALSE (second.exists()) << i;
        EXPECT_TRUE (source.getChildFile ("Pad.tovu").existsAsFile());
        EXPECT_TRUE (source.getChildFile ("sub/deep.tovu").existsAsFile());
    }
    EXPECT_FALSE (PackManager::copyFolderVerified (source, copy)); // never over an existing folder
}

TEST_F (PackManagerTest, PackImageIsCheckedThenReplacesOnlyThePacksOwnCustomImage)
{
    const auto pack = tree.pack ("Lead");
    const auto custom = tree.folders.getCustomImagesFolder();
    // An existing custom jpg for Lead, and one for a pack named Lead 2 that must be left alone.
    testhelpers::PresetTree::writeImage (custom.getChildFile ("Lead.jpg"));
    testhelpers::PresetTree::writeImage (custom.getChildFile ("Lead 2.png"));

    const auto big = tree.temp / "big.png";
    // A zeroed file one byte over the limit, refused for its size with this exact message.
    big.replaceWithData (juce::HeapBlock<char> ((size_t) PackManager::maxImageBytes + 1, true).get(),
                         (size_t) PackManager::maxImageBytes + 1);
    const auto text = tree.temp / "fake.png";
    text.replaceWithText ("not an image");
    const auto gif = tree.temp / "picture.gif";
    gif.replaceWithText ("GIF89a");

    EXPECT_EQ (manager.setPackImage (pack, big).getErrorMessage(), "big.png is too big...");
    EXPECT_TRUE (manager.setPackImage (pack, text).failed());
    EXPECT_TRUE (manager.setPackImage (pack, gif).failed());
    EXPECT_TRUE (manager.setPackImage (pack, tree.temp / "none.png").failed());
    // None of the four failures touched the existing custom image.
    EXPECT_TRUE (custom.getChildFile ("Lead.jpg").existsAsFile());

    // An upper-case extension is still accepted, and the stored copy is named Lead.png.
    const auto image = testhelpers::PresetTree::writeImage (tree.temp / "chosen.PNG", juce::Colours::blue);
    ASSERT_TRUE (manager.setPackImage (pack, image).wasOk());
    EXPECT_TRUE (custom.getChildFile ("Lead.png").existsAsFile());
    // The new image replaces the old jpg, so the pack keeps a single custom image, while Lead
    // 2.png is untouched.
    EXPECT_FALSE (custom.getChildFile ("Lead.jpg").exists());
    EXPECT_TRUE (custom.getChildFile ("Lead 2.png").existsAsFile());
    // findPackImage now returns the custom image, and the chosen file remains where it was.
    EXPECT_EQ (tree.folders.findPackImage (pack), custom.getChildFile ("Lead.png"));
    EXPECT_TRUE (image.existsAsFile());
}
} // namespace
