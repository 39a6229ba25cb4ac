/*
 * Carries out the browser's pack actions on one DataFolders layout. Rename, delete and
 * setPackImage first confirm through PresetLibrary that the pack is still a pack. They then change
 * the folder under the preset root, and only after that the files named after the pack in the
 * settings folders. Renaming tries one move and falls back to copyFolderVerified, deleting the old
 * folder only once the copy matched; moveSettingsFiles then carries thumbnails, custom images, tag
 * folders and legacy tag letters over to the new name. Images go through readImage, so the bytes
 * PackImageFile validated are the bytes setPackImage writes.
 */
#include "synth/presets/PackManager.h"

#include "common/AtomicFileWriter.h"
#include "synth/presets/PackImageFile.h"
#include "synth/presets/PackNames.h"
#include "synth/presets/PresetLibrary.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::Result fail (const juce::String& message)
{
    return juce::Result::fail (message);
}

// Relative path and size of every file under a folder, sorted, for comparing two copies.
juce::StringArray describeFiles (const juce::File& folder)
{
    // Symbolic links are not followed, so a link inside the pack adds no lines from another
    // folder; sorting makes the comparison independent of the order findChildFiles returns files
    // in.
    juce::StringArray lines;
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        lines.add (file.getRelativePathFrom (folder) + "\t" + juce::String (file.getSize()));
    lines.sort (false);
    return lines;
}
} // namespace

PackManager::PackManager (DataFolders dataFolders)
    : folders (std::move (dataFolders))
{
}

const juce::StringArray& PackManager::imageExtensions()
{
    // The order fixes the order of findOwnImages' result; ".bmp" stays listed so a .bmp left in a
    // settings folder is still moved and deleted, even though readImage refuses that extension.
    static const juce::StringArray extensions{ ".jpg", ".jpeg", ".png", ".bmp" };
    return extensions;
}

juce::Array<juce::File> PackManager::findOwnImages (const juce::File& folder, const juce::String& packName)
{
    juce::Array<juce::File> images;
    for (const auto& extension : imageExtensions())
    {
        // The match is exact: for pack "Bass" only "Bass.png" and the like, built with the
        // lowercase extensions above.
        const auto file = folder.getChildFile (packName + extension);
        if (file.existsAsFile())
            images.add (file);
    }
    return images;
}

juce::Result PackManager::checkPack (const juce::File& pack) const
{
    // A fresh PresetLibrary looks at the disk now, so a pack removed or renamed since the browser
    // listed it is refused before anything is touched.
    if (!PresetLibrary (folders).isPack (pack))
        return fail ("the pack " + pack.getFileName() + " does not exist any more");
    return juce::Result::ok();
}

//==================================================================================================
juce::Result PackManager::createPack (const juce::String& name, juce::File* created) const
{
    if (auto problem = PackNames::problemWithPackName (name, folders.getPresetRoot()); problem.isNotEmpty())
        return fail (problem);

    const auto pack = folders.getPackFolder (name);
    // createDirectory also reports success for a folder that already exists, so isDirectory
    // confirms a folder really stands there.
    if (!pack.createDirectory() || !pack.isDirectory())
        return fail ("the folder for pack " + name + " could not be created");
    if (created != nullptr)
        *created = pack;

    // The thumbnail is a courtesy: without it the pack shows the default image.
    auto stock = folders.getGenericImagesFolder().findChildFiles (juce::File::findFiles, false, "*");
    PresetLibrary::sortByPath (stock);
    if (!stock.isEmpty())
    {
        // Example: with 3 stock images and a counter of 2, stock[2] is copied and the counter
        // becomes 0; if the folder shrank and the counter reads 5, stock[5] is an empty File,
        // nothing is copied and the counter becomes 6 % 3 = 0.
        const int next = folders.readImageCounter();
        const auto image = stock[next];
        // Only PNG stock images are copied, since the thumbnail is always stored as name + ".png";
        // a non-PNG at the index still advances the counter.
        if (next < stock.size() && image.getFileExtension().equalsIgnoreCase (".png"))
        {
            const auto thumbnails = folders.getThumbnailsFolder();
            if (thumbnails.createDirectory())
                image.copyFileTo (thumbnails.getChildFile (name + ".png"));
        }
        folders.writeImageCounter ((next + 1) % stock.size());
    }
    return juce::Result::ok();
}

//==================================================================================================
bool PackManager::copyFolderVerified (const juce::File& source, const juce::File& destination,
                                      const FolderCopier& copier)
{
    // An existing destination is refused, so a copy never merges into another folder and the
    // cleanup below deletes only what this call created.
    if (!source.isDirectory() || destination.exists())
        return false;

    const bool copied = copier ? copier (source, destination) : source.copyDirectoryTo (destination);
    // Only relative paths and sizes are compared, not contents.
    if (copied && describeFiles (source) == describeFiles (destination))
        return true;

    destination.deleteRecursively();
    return false;
}

void PackManager::moveSettingsFiles (const juce::String& oldName, const juce::File& renamedPack) const
{
    const auto newName = renamedPack.getFileName();
    for (const auto& folder : { folders.getThumbnailsFolder(), folders.getCustomImagesFolder() })
    {
        for (const auto& extension : imageExtensions())
        {
            const auto image = folder.getChildFile (oldName + extension);
            if (image.existsAsFile())
                image.moveFileTo (folder.getChildFile (newName + extension));
        }
    }

    // The pack's tags are the folder tags / pack name; they move with it, over whatever tags a
    // deleted pack of the new name left behind.
    const auto oldTags = folders.getTagsFolder().getChildFile (oldName);
    const auto newTags = folders.getTagsFolder().getChildFile (newName);
    // A tags entry that is a symbolic link is neither moved nor deleted through.
    if (oldTags.isDirectory() && !oldTags.isSymbolicLink())
    {
        // When the new name already has tags or the folder rename fails, the files move one by
        // one, keeping their relative paths, and the old folder is removed afterwards.
        if (newTags.exists() || !oldTags.moveFileTo (newTags))
        {
            for (const auto& tag :
                 oldTags.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            {
                const auto target = newTags.getChildFile (tag.getRelativePathFrom (oldTags));
                if (target.getParentDirectory().createDirectory())
                    tag.moveFileTo (target);
            }
            oldTags.deleteRecursively();
        }
    }

    // Presets not given a tag since the old layout (see DataFolders) take their old letter under
    // the old pack name.
    for (const auto& preset : PresetLibrary::findPresetsIn (renamedPack))
    {
        const auto letter = folders.readLegacyTag (oldName, preset.getFileName());
        // A preset that already has a tag file keeps it; the legacy letter fills only the gap.
        if (letter.isNotEmpty() && !folders.getTagFile (preset).existsAsFile())
            folders.writeTag (preset, letter);
    }
}

juce::Result PackManager::renamePack (const juce::File& pack, const juce::String& typedName,
                                      juce::File* renamed) const
{
    if (auto checked = checkPack (pack); checked.failed())
        return checked;

    // Example: " Mr. Bass's " becomes " Mr Basss " and then "Mr Basss".
    const auto newName = PackNames::renameText (typedName);
    if (newName == pack.getFileName())
        return fail ("the pack is already called " + newName);
    // Passing the pack as allowed keeps its own folder from counting as a clash, so a rename that
    // only changes letter case passes.
    if (auto problem = PackNames::problemWithPackName (newName, folders.getPresetRoot(), pack);
        problem.isNotEmpty())
        return fail (problem);

    const auto target = folders.getPackFolder (newName);
    // A target that is the pack's own folder (as on a file system that ignores case) passes this
    // check.
    if (target.exists() && !PresetLibrary::samePath (target, pack))
        return fail ("a pack named " + newName + " already exists");

    const auto oldName = pack.getFileName();
    bool moved = false;
    if (!target.exists())
    {
        // One rename keeps the pack whole: it is either under its old name or under its new one.
        moved = pack.moveFileTo (target) && target.isDirectory() && !pack.exists();
    }

    if (!moved)
    {
        if (!copyFolderVerified (pack, target))
            return fail ("pack " + oldName + " could not be copied to " + newName + "; nothing was changed");
        if (!pack.deleteRecursively())
            return fail ("pack " + newName + " was created, but the old folder " + oldName +
                         " could not be removed completely");
    }

    moveSettingsFiles (oldName, target);
    if (renamed != nullptr)
        *renamed = target;
    return juce::Result::ok();
}

//==================================================================================================
juce::Result PackManager::deletePack (const juce::File& pack) const
{
    if (auto checked = checkPack (pack); checked.failed())
        return checked;

    const auto name = pack.getFileName();
    // exists() catches a deletion that stopped part way.
    if (!pack.deleteRecursively() || pack.exists())
        return fail ("some files of pack " + name + " could not be deleted");

    // Only thumbnails go; custom images and tags under the name stay.
    for (const auto& thumbnail : findOwnImages (folders.getThumbnailsFolder(), name))
        thumbnail.deleteFile();
    return juce::Result::ok();
}

//==================================================================================================
juce::Result PackManager::checkImage (const juce::File& image)
{
    juce::MemoryBlock bytes;
    return readImage (image, bytes);
}

juce::Result PackManager::readImage (const juce::File& image, juce::MemoryBlock& bytes)
{
    if (!image.existsAsFile())
        return fail (image.getFileName() + " is not a file");
    // The extension is checked before any byte is read.
    if (PackImageFile::formatForExtension (image.getFileExtension()) == PackImageFile::Format::unknown)
        return fail (image.getFileName() + " is not a png or jpeg image");
    if (auto read = PackImageFile::read (image, bytes); read.failed())
        return read;
    if (auto problem = PackImageFile::problemWith (bytes, image.getFileName()); problem.isNotEmpty())
        return fail (problem);
    return juce::Result::ok();
}

juce::Result PackManager::setPackImage (const juce::File& pack, const juce::File& image) const
{
    if (auto checked = checkPack (pack); checked.failed())
        return checked;

    // The bytes checked are the bytes stored: the file cannot change in between.
    juce::MemoryBlock bytes;
    if (auto checked = readImage (image, bytes); checked.failed())
        return checked;

    const auto custom = folders.getCustomImagesFolder();
    if (!custom.createDirectory())
        return fail ("the image folder cannot be created");

    const auto name = pack.getFileName();
    // The extension is lowercased, so "Art.JPG" is stored as "Bass.jpg" and findOwnImages, which
    // uses lowercase extensions, finds it.
    const auto target = custom.getChildFile (name + image.getFileExtension().toLowerCase());
    // A failure here returns before any earlier custom image is deleted, so the pack keeps its old
    // image.
    if (!AtomicFileWriter::replaceWithData (target, bytes.getData(), bytes.getSize()))
        return fail ("the image could not be stored");

    // Only now that the new image is in place do the pack's other custom images go.
    for (const auto& old : findOwnImages (custom, name))
        if (old != target)
            old.deleteFile();
    return juce::Result::ok();
}
