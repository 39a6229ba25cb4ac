// Pack archives: export then import gives back the pack with its image; hostile and damaged
// archives are refused or stripped without writing anything outside the data folder or leaving
// half a pack behind.
#include "synth/presets/PackArchive.h"

#include "helpers/HandMadeZip.h"
#include "helpers/PresetTree.h"
#include "synth/presets/PresetLibrary.h"

#include <gtest/gtest.h>

namespace
{
class PackArchiveTest : public ::testing::Test
{
protected:
    // Created up front because exporting into a folder that does not exist fails.
    PackArchiveTest() { exports.createDirectory(); }

    // Names are sorted so the comparison does not depend on the order of entries in the archive.
    juce::StringArray entryNames (const juce::File& archive) const
    {
        juce::ZipFile zip (archive);
        juce::StringArray result;
        for (int i = 0; i < zip.getNumEntries(); ++i)
            result.add (zip.getEntry (i)->filename);
        result.sort (true);
        return result;
    }

    // Expects the import to be refused and nothing at all to change on disk.
    void expectRefusedWithoutTrace (const juce::File& archive)
    {
        // Any difference between the tree's snapshots before and after the import, whether a new,
        // changed or removed file, fails the test.
        const auto before = tree.snapshot();
        const auto result = archives.importArchive (archive);
        EXPECT_TRUE (result.failed()) << archive.getFileName();
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (testhelpers::PresetTree::changes (before, tree.snapshot()), juce::StringArray())
            << archive.getFileName();
    }

    testhelpers::PresetTree tree;
    // Built on the tree's folders, so every export and import works inside the test's temporary
    // tree.
    PackArchive archives{ tree.folders };
    juce::File exports = tree.temp / "exports";
};

TEST_F (PackArchiveTest, ExportThenImportGivesBackThePresetsAndImage)
{
    const auto a = tree.preset ("Dusty Keys", "Alpha", "y");
    const auto b = tree.preset ("Dusty Keys", "Beta");
    const auto pack = a.getParentDirectory();
    // Neither the text file nor the preset in a sub-folder is exported: the archive holds only the
    // two top-level presets and the image.
    pack.getChildFile ("readme.txt").replaceWithText ("not a preset");
    pack.getChildFile ("sub/Nested.tovu").create();
    const auto image = testhelpers::PresetTree::writeImage (
        tree.folders.getCustomImagesFolder().getChildFile ("Dusty Keys.png"), juce::Colours::green);
    // An image whose name only begins with the pack name is not taken.
    testhelpers::PresetTree::writeImage (
        tree.folders.getCustomImagesFolder().getChildFile ("Dusty Keys 2.png"));

    juce::File archive;
    ASSERT_TRUE (archives.exportPack (pack, exports, &archive).wasOk());
    EXPECT_EQ (archive, exports.getChildFile ("Dusty Keys.ztovu"));
    EXPECT_EQ (entryNames (archive), juce::StringArray ("Alpha.tovu", "Beta.tovu", "Dusty Keys.png"));

    const auto alphaText = a.loadFileAsString();
    const auto betaText = b.loadFileAsString();
    juce::MemoryBlock imageBytes;
    image.loadFileAsData (imageBytes);

    // Exporting again replaces the archive.
    ASSERT_TRUE (archives.exportPack (pack, exports).wasOk());
    // A single file after the second export shows that the archive was replaced and no copy was
    // added beside it.
    EXPECT_EQ (exports.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    // The pack, its image and the tag file are deleted so the import has to recreate them from the
    // archive.
    pack.deleteRecursively();
    image.deleteFile();
    tree.folders.getTagFile (a).deleteFile();

    juce::File imported;
    ASSERT_TRUE (archives.importArchive (archive, &imported).wasOk());
    EXPECT_EQ (imported, tree.folders.getPackFolder ("Dusty Keys"));
    EXPECT_EQ (imported.getChildFile ("Alpha.tovu").loadFileAsString(), alphaText);
    EXPECT_EQ (imported.getChildFile ("Beta.tovu").loadFileAsString(), betaText);
    EXPECT_EQ (PresetLibrary::findPresetsIn (imported).size(), 2);
    EXPECT_EQ (tree.folders.readTag (imported.getChildFile ("Alpha.tovu")), "g");

    juce::MemoryBlock importedImage;
    tree.folders.findPackImage (imported).loadFileAsData (importedImage);
    // The image is restored at the path it was exported from, with the same bytes.
    EXPECT_EQ (tree.folders.findPackImage (imported), image);
    EXPECT_EQ (importedImage, imageBytes);

    // The pack exists now: a second import never merges into it.
    const auto before = tree.snapshot();
    // The pack folder now exists, so the import fails and no file changes.
    EXPECT_TRUE (archives.importArchive (archive).failed());
    EXPECT_TRUE (testhelpers::PresetTree::changes (before, tree.snapshot()).isEmpty());
}

TEST_F (PackArchiveTest, ExportTakesTheThumbnailWhenThereIsNoCustomImageAndRefusesEmptyPacks)
{
    const auto pack = tree.preset ("Lead", "One").getParentDirectory();
    // With no custom image, the pack's thumbnail Lead.jpg is exported; _DEFAULT.png is not.
    testhelpers::PresetTree::writeImage (tree.folders.getThumbnailsFolder().getChildFile ("Lead.jpg"));
    testhelpers::PresetTree::writeImage (tree.folders.getThumbnailsFolder().getChildFile ("_DEFAULT.png"));
    juce::File archive;
    ASSERT_TRUE (archives.exportPack (pack, exports, &archive).wasOk());
    EXPECT_EQ (entryNames (archive), juce::StringArray ("Lead.jpg", "One.tovu"));

    // An empty pack and a missing destination folder both fail, and no archive is written for the
    // empty pack.
    EXPECT_TRUE (archives.exportPack (tree.pack ("Empty"), exports).failed());
    EXPECT_TRUE (archives.exportPack (pack, tree.temp / "missing").failed());
    EXPECT_FALSE (exports.getChildFile ("Empty.ztovu").exists());
}

TEST_F (PackArchiveTest, PackNameComesFromTheArchiveFileAndImageFromItsContentUnderThatName)
{
    // An existing custom image for another pack, whose bytes must not change.
    testhelpers::PresetTree::writeImage (tree.folders.getCustomImagesFolder().getChildFile ("Other Pack.png"),
                                         juce::Colours::red);
    const auto otherBefore =
        tree.folders.getCustomImagesFolder().getChildFile ("Other Pack.png").loadFileAsString();

    juce::MemoryBlock png;
    testhelpers::PresetTree::writeImage (tree.temp / "img.png", juce::Colours::blue).loadFileAsData (png);
    juce::ZipFile::Builder builder;
    const auto text = testhelpers::PresetTree::presetText();
    // The preset keeps its entry name, Whatever.tovu, inside the imported pack.
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9,
                      "Whatever.tovu", {});
    // The image's entry name matches the other pack's image, but it is stored under the archive's
    // name.
    builder.addEntry (new juce::MemoryInputStream (png, true), 9, "Other Pack.png", {});
    const auto archive = tree.temp / "Bass Vol 2.ztovu";
    {
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    juce::File imported;
    ASSERT_TRUE (archives.importArchive (archive, &imported).wasOk());
    // The pack name is the archive's file name without its extension.
    EXPECT_EQ (imported.getFileName(), "Bass Vol 2");
    EXPECT_TRUE (imported.getChildFile ("Whatever.tovu").existsAsFile());
    EXPECT_TRUE (tree.folders.getCustomImagesFolder().getChildFile ("Bass Vol 2.png").existsAsFile());
    EXPECT_EQ (tree.folders.getCustomImagesFolder().getChildFile ("Other Pack.png").loadFileAsString(),
               otherBefore);
}

TEST_F (PackArchiveTest, EntriesThatClimbOutOrAreLinksAreNeverWritten)
{
    const auto preset = testhelpers::PresetTree::presetText();
    // A hand-made zip can hold climbing names, absolute paths and link entries that the library's
    // zip builder would not write.
    testhelpers::HandMadeZip zip;
    zip.add ("Good.tovu", preset);
    zip.add ("../Climb.tovu", preset);
    zip.add ("../../../Climb2.tovu", preset);
    zip.add ("sub/../../Climb3.tovu", preset);
    zip.add ("..\\Back.tovu", preset);
    zip.add ((tree.temp / "Absolute.tovu").getFullPathName(), preset);
    zip.add ("sub/Nested.tovu", preset);
    // The true flag marks the entry as a link whose content is the target path.
    zip.add ("Link.tovu", (tree.temp / "outside.tovu").getFullPathName(), true);
    zip.add ("LinkImage.png", "/etc/passwd", true);
    zip.add (".hidden.tovu", preset);
    zip.add ("notes.txt", "text");
    zip.add ("Garbage.tovu", "not a preset at all");
    const auto archive = tree.temp / "Hostile.ztovu";
    ASSERT_TRUE (zip.writeTo (archive));

    const auto before = tree.snapshot();
    juce::File imported;
    juce::StringArray leftOut;
    // leftOut collects each entry that is not taken, with its reason, in the order of the archive.
    ASSERT_TRUE (archives.importArchive (archive, &imported, &leftOut).wasOk());
    EXPECT_EQ (PresetLibrary::findPresetsIn (imported),
               juce::Array<juce::File> (imported.getChildFile ("Good.tovu")));

    // Every entry not taken is named, with why.
    const juce::StringArray expected{ "../Climb.tovu (outside the pack folder)",
                                      "../../../Climb2.tovu (outside the pack folder)",
                                      "sub/../../Climb3.tovu (outside the pack folder)",
                                      "..\\Back.tovu (outside the pack folder)",
                                      (tree.temp / "Absolute.tovu").getFullPathName() +
                                          " (outside the pack folder)",
                                      "sub/Nested.tovu (in a sub-folder)",
                                      "Link.tovu (a link)",
                                      "LinkImage.png (a link)",
                                      ".hidden.tovu (a hidden file)",
                                      "notes.txt (not a preset or image)",
                                      "Garbage.tovu (not a readable preset)" };
    EXPECT_EQ (leftOut, expected);
    // A recursive search finding exactly one item shows that no sub-folder was created either.
    EXPECT_EQ (imported.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);

    // Everything that changed lies inside the data folder: the pack and its tag.
    const auto changed = testhelpers::PresetTree::changes (before, tree.snapshot());
    for (const auto& path : changed)
        EXPECT_TRUE (path.startsWith ("data/")) << path;
    EXPECT_EQ (changed.size(), 5) << changed.joinIntoString (", "); // pack, preset, tag folders, tag
    // No image entry was taken, so the custom images folder is not even created.
    EXPECT_FALSE (tree.folders.getCustomImagesFolder().exists());
}

TEST_F (PackArchiveTest, DamagedImagesAreLeftOutAndOnlyTheFirstSoundImageIsTaken)
{
    juce::MemoryBlock png, jpeg;
    testhelpers::PresetTree::writeImage (tree.temp / "a.png", juce::Colours::blue).loadFileAsData (png);
    testhelpers::PresetTree::writeImage (tree.temp / "a.jpg", juce::Colours::red).loadFileAsData (jpeg);
    auto badCrc = png;
    // Byte 20 lies in the IHDR chunk's data (after the 8-byte signature and the chunk's 4-byte
    // length and 4-byte type), so flipping its low bit breaks that chunk's CRC.
    badCrc[20] = (char) (badCrc[20] ^ 1);

    testhelpers::HandMadeZip zip;
    zip.add ("Good.tovu", testhelpers::PresetTree::presetText());
    zip.addBytes ("Broken.png", badCrc);
    zip.addBytes ("Empty.jpg", {});
    zip.addBytes ("Truncated.jpg", juce::MemoryBlock (jpeg.getData(), jpeg.getSize() / 2));
    // The first valid image in entry order; it is stored under the archive's name, as
    // Pictures.jpg, while the later valid Second.png is left out.
    zip.addBytes ("Cover.jpg", jpeg);
    zip.addBytes ("Second.png", png);
    ASSERT_TRUE (zip.writeTo (tree.temp / "Pictures.ztovu"));

    juce::File imported;
    juce::StringArray leftOut;
    ASSERT_TRUE (archives.importArchive (tree.temp / "Pictures.ztovu", &imported, &leftOut).wasOk());
    ASSERT_EQ (leftOut.size(), 4) << leftOut.joinIntoString ("\n");
    EXPECT_EQ (leftOut[0], "Broken.png (not a valid png image: CRC error in its IHDR chunk)");
    EXPECT_EQ (leftOut[1], "Empty.jpg (empty)");
    EXPECT_TRUE (leftOut[2].startsWith ("Truncated.jpg (not a valid jpeg image: it is cut short"))
        << leftOut[2];
    EXPECT_EQ (leftOut[3], "Second.png (a pack has one image)");
    EXPECT_EQ (tree.folders.findPackImage (imported),
               tree.folders.getCustomImagesFolder().getChildFile ("Pictures.jpg"));
}

TEST_F (PackArchiveTest, HostileAndDamagedArchivesAreRefusedWithoutTrace)
{
    const auto preset = testhelpers::PresetTree::presetText();
    // An existing pack gives the name collision cases something to collide with, and its one
    // preset must survive every refused import.
    tree.preset ("Existing", "Keep");

    // Declared sizes beyond the limits (a zip bomb announces itself in its directory).
    testhelpers::HandMadeZip huge;
    huge.add ("Good.tovu", preset);
    // Declares one byte more than maxTotalBytes for a single entry.
    huge.add ("Bomb.tovu", preset, false, PackArchive::maxTotalBytes + 1);
    ASSERT_TRUE (huge.writeTo (tree.temp / "Huge.ztovu"));

    testhelpers::HandMadeZip many;
    for (int i = 0; i < 40; ++i)
        many.add ("P" + juce::String (i) + ".tovu", preset, false, PackArchive::maxTotalBytes / 32);
    ASSERT_TRUE (many.writeTo (tree.temp / "ManyLarge.ztovu"));

    testhelpers::HandMadeZip tooMany;
    // The loop runs from 0 to maxEntries inclusive, one entry more than allowed.
    for (int i = 0; i <= PackArchive::maxEntries; ++i)
        tooMany.add ("P" + juce::String (i) + ".tovu", preset);
    ASSERT_TRUE (tooMany.writeTo (tree.temp / "TooMany.ztovu"));

    // An entry that claims more bytes than it holds is damaged; so is one cut short.
    testhelpers::HandMadeZip lying;
    lying.add ("Good.tovu", preset);
    // Claims 100 bytes more than its data holds.
    lying.add ("Short.tovu", preset, false, preset.length() + 100);
    ASSERT_TRUE (lying.writeTo (tree.temp / "Lying.ztovu"));

    juce::ZipFile::Builder builder;
    // 20 entries with 3000 padding bytes each make an archive large enough that cutting it in half
    // loses part of it.
    const auto padded = preset + juce::String::repeatedString ("x", 3000);
    for (int i = 0; i < 20; ++i)
        builder.addEntry (new juce::MemoryInputStream (padded.toRawUTF8(), padded.getNumBytesAsUTF8(), true),
                          9, "P" + juce::String (i) + ".tovu", {});
    juce::MemoryOutputStream good;
    ASSERT_TRUE (builder.writeToStream (good, nullptr));
    const auto goodBytes = good.getMemoryBlock();
    (tree.temp / "Truncated.ztovu").replaceWithData (goodBytes.getData(), goodBytes.getSize() / 2);
    auto corruptBytes = goodBytes;
    // Overwrites 1000 bytes starting at offset 200 with a repeating pattern.
    for (size_t i = 200; i < 1200; ++i)
        static_cast<char*> (corruptBytes.getData())[i] = (char) (i * 7);
    (tree.temp / "Corrupt.ztovu").replaceWithData (corruptBytes.getData(), corruptBytes.getSize());

    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    (tree.temp / "Noise.ztovu").replaceWithData (noise.getData(), noise.getSize());
    (tree.temp / "Empty.ztovu").create();

    testhelpers::HandMadeZip onlyJunk;
    // Every entry is left out, so nothing remains to import and the archive is refused.
    onlyJunk.add ("../Climb.tovu", preset);
    onlyJunk.add ("notes.txt", "x");
    ASSERT_TRUE (onlyJunk.writeTo (tree.temp / "NoPresets.ztovu"));

    // Names that are no pack name: taken, reserved, empty, dots.
    testhelpers::HandMadeZip plain;
    plain.add ("Good.tovu", preset);
    // One good archive saved under each name; "existing.ztovu" differs from the existing pack only
    // in case and must be refused as well.
    for (const auto* name : { "Existing.ztovu", "existing.ztovu", "02 BASS.ztovu", ".ztovu", "...ztovu" })
        ASSERT_TRUE (plain.writeTo (tree.temp / name));

    // Missing.ztovu is never written, so the import fails for an archive that is not there.
    for (const auto* name :
         { "Huge.ztovu", "ManyLarge.ztovu", "TooMany.ztovu", "Lying.ztovu", "Truncated.ztovu",
           "Corrupt.ztovu", "Noise.ztovu", "Empty.ztovu", "NoPresets.ztovu", "Existing.ztovu",
           "existing.ztovu", "02 BASS.ztovu", ".ztovu", "...ztovu", "Missing.ztovu" })
        expectRefusedWithoutTrace (tree.temp / name);

    // The existing pack still holds its one preset after all the refused imports.
    EXPECT_EQ (PresetLibrary::findPresetsIn (tree.folders.getPackFolder ("Existing")).size(), 1);
}
} // namespace
