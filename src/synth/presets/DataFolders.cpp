/*
 * Maps the synthesizer's data tree onto concrete paths and reads and writes the small text files
 * in it. Every path is built from the two roots given at construction, so the methods share no
 * other state and need no call order. Tags go through getTagFile for the current layout and
 * readLegacyTag for the old one, with ensureTag carrying an old letter over once. Pack images, the
 * image counter, the migration flag and the stored pack list are separate helpers over the same
 * roots.
 */
#include "synth/presets/DataFolders.h"

#include "common/AtomicFileWriter.h"
#include "common/BoundedXml.h"
#include "common/Global.h"

namespace
{
// Tag colours of the preset rows (ARGB).
const juce::String greyTagColour{ "FF404040" };
const juce::String yellowTagColour{ "FFDFE648" };
const juce::String orangeTagColour{ "FFF2822E" };
const juce::String redTagColour{ "FFEB3535" };

// The small settings files hold a few characters; anything larger is not ours.
constexpr juce::int64 maxSmallFileBytes = 64;

// Only regular files (a pipe would block the caller); anything larger than the cap reads as missing.
juce::String readSmallFile (const juce::File& file)
{
    return BoundedXml::readTextFile (file, maxSmallFileBytes).value_or (juce::String());
}
} // namespace

DataFolders::DataFolders()
    : DataFolders (juce::File (Global::presetPathBase), juce::File (Global::settingsPathBase))
{
}

DataFolders::DataFolders (const juce::File& presetRootFolder, const juce::File& settings)
    : presetRoot (presetRootFolder)
    , settingsFolder (settings)
{
}

juce::File DataFolders::getCustomTagsFolder() const
{
    return settingsFolder.getChildFile ("custom_tags");
}
juce::File DataFolders::getTagsFolder() const
{
    return settingsFolder.getChildFile ("tags");
}
juce::File DataFolders::getCustomImagesFolder() const
{
    return settingsFolder.getChildFile ("custom");
}
juce::File DataFolders::getGenericImagesFolder() const
{
    return settingsFolder.getChildFile ("generic");
}
juce::File DataFolders::getThumbnailsFolder() const
{
    return settingsFolder.getChildFile ("thumbnails");
}
juce::File DataFolders::getImageCounterFile() const
{
    return settingsFolder.getChildFile ("img.tovu");
}
juce::File DataFolders::getMigrationFlagFile() const
{
    return settingsFolder.getChildFile ("migr.tovu");
}
juce::File DataFolders::getInitPreset() const
{
    return settingsFolder.getChildFile ("00 INIT.tovu");
}

juce::File DataFolders::getDefaultPreset() const
{
    return getPackFolder (Global::defaultPresetPack).getChildFile (Global::defaultPresetName);
}

juce::File DataFolders::getPackFolder (const juce::String& packName) const
{
    return presetRoot.getChildFile (packName);
}

//==================================================================================================
juce::File DataFolders::getTagFile (const juce::File& preset) const
{
    // isAChildOf holds at any depth and the relative path keeps every folder: with root /p, the
    // preset /p/01 PACK/Sub/A.tovu gives tags/01 PACK/Sub/A.tovu.
    if (preset.isAChildOf (presetRoot))
        return getTagsFolder().getChildFile (preset.getRelativePathFrom (presetRoot));
    // Outside the root only the preset's immediate folder name is kept, so /s/00 INIT.tovu gives
    // tags/.other/s/00 INIT.tovu.
    return getTagsFolder()
        .getChildFile (".other")
        .getChildFile (preset.getParentDirectory().getFileName())
        .getChildFile (preset.getFileName());
}

juce::File DataFolders::getLegacyTagFile (const juce::File& preset) const
{
    return getCustomTagsFolder().getChildFile (preset.getParentDirectory().getFileName() + " " +
                                               preset.getFileName());
}

bool DataFolders::isTagLetter (const juce::String& letter)
{
    return letter == "g" || letter == "w" || letter == "y" || letter == "o" || letter == "r";
}

juce::String DataFolders::readTag (const juce::File& preset) const
{
    // A preset file that no longer exists reads as untagged even if its tag file remains, so its
    // row shows grey.
    if (!preset.existsAsFile())
        return {};
    // The content comes back as stored without an isTagLetter check; getTagColour turns anything
    // other than "y", "o" or "r" into grey.
    return readSmallFile (getTagFile (preset));
}

juce::Colour DataFolders::colourForTag (const juce::String& letter)
{
    if (letter == "y")
        return juce::Colour::fromString (yellowTagColour);
    if (letter == "o")
        return juce::Colour::fromString (orangeTagColour);
    if (letter == "r")
        return juce::Colour::fromString (redTagColour);
    return juce::Colour::fromString (greyTagColour);
}

juce::Colour DataFolders::getTagColour (const juce::File& preset) const
{
    return colourForTag (readTag (preset));
}

bool DataFolders::writeTag (const juce::File& preset, const juce::String& letter) const
{
    if (!preset.existsAsFile())
        return false;

    const auto tagFile = getTagFile (preset);
    // File::create also makes missing parent folders, so the first tag of a pack lays down
    // tags/pack. An existing tag file is reused and only its text is replaced.
    if (!tagFile.existsAsFile() && !tagFile.create().wasOk())
        return false;
    return AtomicFileWriter::replaceWithText (tagFile, letter);
}

juce::String DataFolders::readLegacyTag (const juce::String& packName,
                                         const juce::String& presetFileName) const
{
    // Uses the same name formula as getLegacyTagFile, built from plain strings. A letter outside
    // the five becomes an empty string.
    const auto letter = readSmallFile (getCustomTagsFolder().getChildFile (packName + " " + presetFileName));
    return isTagLetter (letter) ? letter : juce::String();
}

juce::String DataFolders::tagForUntagged (const juce::File& preset) const
{
    // The preset's immediate folder name serves as the pack name, so a preset in a sub-folder
    // looks up that sub-folder's name.
    const auto legacy = readLegacyTag (preset.getParentDirectory().getFileName(), preset.getFileName());
    return legacy.isNotEmpty() ? legacy : juce::String (defaultTag);
}

bool DataFolders::ensureTag (const juce::File& preset) const
{
    if (!preset.existsAsFile())
        return false;
    // An existing tag file wins whatever it holds, so the old-layout file is consulted only until
    // the first tag is written.
    if (getTagFile (preset).existsAsFile())
        return true;
    return writeTag (preset, tagForUntagged (preset));
}

//==================================================================================================
int DataFolders::readImageCounter() const
{
    const auto counterFile = getImageCounterFile();
    // A missing counter is created at 0, and 0 is returned even when that write fails.
    if (!counterFile.existsAsFile())
    {
        writeImageCounter (0);
        return 0;
    }

    const auto text = readSmallFile (counterFile).trim();
    // For example, " 12\n" trims to "12" and gives 12, while "-3", "1e3" and the ten-digit
    // "1234567890" all give 0.
    if (!text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 9)
        return 0; // not a count we wrote (9 digits stay well inside int)
    return text.getIntValue();
}

bool DataFolders::writeImageCounter (int nextIndex) const
{
    return AtomicFileWriter::replaceWithText (getImageCounterFile(),
                                              juce::String (juce::jmax (0, nextIndex)));
}

void DataFolders::ensureMigrationFlag() const
{
    const auto flag = getMigrationFlagFile();
    // exists() is also true for a folder of that name, and such a folder is left untouched by both
    // steps; an existing flag file is never rewritten.
    if (!flag.exists())
        AtomicFileWriter::replaceWithText (flag, "0");
    if (flag.existsAsFile() && !flag.hasWriteAccess())
        flag.setReadOnly (false);
}

juce::File DataFolders::findPackImage (const juce::File& packOrPreset) const
{
    // A folder gives its full name, while a preset file drops only its last extension.
    const auto baseName =
        packOrPreset.isDirectory() ? packOrPreset.getFileName() : packOrPreset.getFileNameWithoutExtension();
    // Extension order outranks location: with custom/A.png and thumbnails/A.jpg both present,
    // thumbnails/A.jpg is returned because ".jpg" is tried first.
    for (const char* extension : { ".jpg", ".jpeg", ".png", ".bmp" })
    {
        const auto custom = getCustomImagesFolder().getChildFile (baseName + extension);
        if (custom.existsAsFile())
            return custom;
        const auto factory = getThumbnailsFolder().getChildFile (baseName + extension);
        if (factory.existsAsFile())
            return factory;
    }
    // This fallback is returned without checking that it exists.
    return getThumbnailsFolder().getChildFile ("_DEFAULT.png");
}

//==================================================================================================
juce::String DataFolders::joinSelectedPacks (const juce::Array<juce::File>& packs)
{
    juce::StringArray paths;
    for (const auto& pack : packs)
        paths.add (pack.getFullPathName().substring (0, maxStoredPathLength));
    return paths.joinIntoString (packSeparator);
}

juce::Array<juce::File> DataFolders::splitSelectedPacks (const juce::String& stored)
{
    juce::Array<juce::File> packs;
    auto rest = stored;
    while (rest.isNotEmpty())
    {
        const int cut = rest.indexOf (packSeparator);
        const auto path = cut < 0 ? rest : rest.substring (0, cut);
        // The separator's full length is skipped after each cut. When no separator is left, the
        // remainder is the last entry and the loop ends.
        rest = cut < 0 ? juce::String() : rest.substring (cut + (int) std::strlen (packSeparator));
        // Pieces that are not absolute paths, including empty ones, are dropped, so "/a ,,, x"
        // gives just /a.
        if (juce::File::isAbsolutePath (path))
            packs.add (juce::File (path));
    }
    return packs;
}
