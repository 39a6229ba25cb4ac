/*
 * Moves packs in and out of single ZIP archives. exportPack lists a pack's presets through
 * PresetLibrary, adds the pack's own image, and writes the archive through a hidden temporary file
 * that replaces the target only once it is complete. importArchive checks the archive's name, size
 * and entry count, reads each acceptable entry into memory and validates it with PresetReader or
 * PackImageFile, then writes the presets into a hidden staging folder that is renamed into the
 * pack, tags them, and stores the image among the custom images last. Problems come back as a
 * failed juce::Result with a readable message.
 */
#include "synth/presets/PackArchive.h"

#include "common/AtomicFileWriter.h"
#include "synth/presets/PackImageFile.h"
#include "synth/presets/PackManager.h"
#include "synth/presets/PackNames.h"
#include "synth/presets/PresetLibrary.h"
#include "synth/presets/PresetReader.h"

#include <map>

namespace
{
juce::Result fail (const juce::String& message)
{
    return juce::Result::fail (message);
}

// Callers pass the extension already lower-cased; ".PNG" is recognised only after lowering.
bool isImageExtension (const juce::String& lowerCaseExtension)
{
    return lowerCaseExtension == ".png" || lowerCaseExtension == ".jpg" || lowerCaseExtension == ".jpeg";
}

// Why an entry name that PackNames::isPlainName refuses is left out.
juce::String whyNotPlain (const juce::String& name)
{
    if (name.contains ("..") || name.startsWithChar ('/') || name.startsWithChar ('\\') ||
        juce::File::isAbsolutePath (name))
        return "outside the pack folder";
    if (name.containsAnyOf ("/\\"))
        return "in a sub-folder";
    if (name.startsWithChar ('.'))
        return "a hidden file";
    return "not a usable file name";
}

// Reads exactly `size` bytes of an entry; false when the entry cannot be opened or is cut short.
bool readEntry (juce::ZipFile& zip, int index, juce::int64 size, juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return false;

    // The block is sized from the declared uncompressed size, which importArchive has already
    // bounded, and filled in chunks of at most 64 KiB; e.g. 150000 bytes arrive as 65536, 65536
    // and 18928. A stream that ends early reads zero or less, and the entry counts as unreadable.
    bytes.setSize ((size_t) size, false);
    juce::int64 done = 0;
    while (done < size)
    {
        const int chunk = (int) juce::jmin<juce::int64> (size - done, 1 << 16);
        const int got = in->read (static_cast<char*> (bytes.getData()) + done, chunk);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
} // namespace

PackArchive::PackArchive (DataFolders dataFolders)
    : folders (std::move (dataFolders))
{
}

//==================================================================================================
juce::Result PackArchive::exportPack (const juce::File& pack, const juce::File& destinationFolder,
                                      juce::File* written) const
{
    // The pack is checked again here, so one removed since it was listed gives a message instead
    // of an empty archive.
    if (!PresetLibrary (folders).isPack (pack))
        return fail ("the pack " + pack.getFileName() + " does not exist any more");
    if (!destinationFolder.isDirectory())
        return fail ("the folder " + destinationFolder.getFullPathName() + " does not exist");

    const auto presets = PresetLibrary::findPresetsIn (pack);
    if (presets.isEmpty())
        return fail ("pack " + pack.getFileName() + " holds no preset to export");

    juce::ZipFile::Builder builder;
    for (const auto& preset : presets)
        builder.addFile (preset, compressionLevel, preset.getFileName());

    const auto image = folders.findPackImage (pack);
    // Only an image whose name without extension is the pack's own name goes in; any other file
    // that findPackImage returns is left out.
    if (image.existsAsFile() && image.getFileNameWithoutExtension() == pack.getFileName())
        builder.addFile (image, compressionLevel, image.getFileName());

    const auto target = destinationFolder.getChildFile (pack.getFileName() + extension);
    // The archive is written to a hidden temporary file beside the target. Any early return below
    // lets the TemporaryFile delete it, so an earlier archive of the same name stays untouched
    // until the write has succeeded.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return fail ("the archive cannot be written to " + destinationFolder.getFullPathName());
        if (!builder.writeToStream (out, nullptr))
            return fail ("the archive could not be written completely");
        // Flushing and checking the status inside this block makes late write errors surface here,
        // and the stream is closed before the rename below.
        out.flush();
        if (out.getStatus().failed())
            return fail ("the archive could not be written completely");
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return fail ("the archive could not be written to " + target.getFullPathName());

    if (written != nullptr)
        *written = target;
    return juce::Result::ok();
}

//==================================================================================================
juce::Result PackArchive::importArchive (const juce::File& archive, juce::File* imported,
                                         juce::StringArray* leftOut) const
{
    const auto archiveName = archive.getFileName();
    if (leftOut != nullptr)
        leftOut->clear();
    if (!archive.existsAsFile())
        return fail (archiveName + " is not a file");

    const auto name = archive.getFileNameWithoutExtension();
    // The archive's name without extension becomes the pack folder's name, so a name PackNames
    // refuses stops the import before the archive is even opened.
    if (auto problem = PackNames::problemWithPackName (name, folders.getPresetRoot()); problem.isNotEmpty())
        return fail ("cannot import " + archiveName + ": " + problem);
    if (archive.getSize() > maxArchiveBytes)
        return fail (archiveName + " is too large for a pack archive");

    juce::ZipFile zip (archive);
    const int numEntries = zip.getNumEntries();
    if (numEntries == 0)
        return fail (archiveName + " is damaged or not a pack archive");
    if (numEntries > maxEntries)
        return fail (archiveName + " holds too many files");

    // declaredTotal sums the declared uncompressed sizes. Each entry is checked alone first and
    // the sum after each addition, so e.g. two 40 MB entries fail at the second, where the sum
    // reaches 80 MB. A negative size also fails.
    juce::int64 declaredTotal = 0;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto size = zip.getEntry (i)->uncompressedSize;
        if (size < 0 || size > maxTotalBytes || (declaredTotal += size) > maxTotalBytes)
            return fail (archiveName + " would unpack to more than " + juce::String (maxTotalBytes >> 20) +
                         " MB");
    }

    // Everything is read and checked before anything is written. What is left out is said.
    std::map<juce::String, juce::MemoryBlock> presets;
    juce::String imageExtension;
    juce::MemoryBlock image;
    juce::StringArray dropped;
    // Each dropped entry yields one "name (reason)" line, in archive order; an entry without a
    // name is listed as "(no name)".
    const auto leaveOut = [&dropped] (const juce::String& entryName, const juce::String& why)
    { dropped.add ((entryName.isEmpty() ? juce::String ("(no name)") : entryName) + " (" + why + ")"); };
    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);
        if (entry.isSymbolicLink)
        {
            leaveOut (entry.filename, "a link");
            continue;
        }
        if (entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
        {
            leaveOut (entry.filename, "a folder");
            continue;
        }
        if (!PackNames::isPlainName (entry.filename))
        {
            // Entries in sub-folders, climbing names and absolute names are never written.
            leaveOut (entry.filename, whyNotPlain (entry.filename));
            continue;
        }

        const auto fileExtension =
            juce::File::createFileWithoutCheckingPath (entry.filename).getFileExtension();
        const auto lower = fileExtension.toLowerCase();
        // Preset entries must carry PresetLibrary::presetExtension in exactly its letter case,
        // while images match in any case.
        const bool isPreset = fileExtension == PresetLibrary::presetExtension;
        const bool isImage = isImageExtension (lower);
        if (!isPreset && !isImage)
        {
            leaveOut (entry.filename, "not a preset or image");
            continue;
        }
        // Only the first image that passes every check is kept. A damaged image earlier in the
        // archive leaves imageExtension empty, so a later one can still be taken.
        if (isImage && imageExtension.isNotEmpty())
        {
            leaveOut (entry.filename, "a pack has one image");
            continue;
        }

        const auto limit = isPreset ? PresetReader::maxFileBytes : PackManager::maxImageBytes;
        if (entry.uncompressedSize > limit)
        {
            // An oversized preset fails the whole import, while an oversized image is only left
            // out.
            if (isPreset)
                return fail (archiveName + ": " + entry.filename + " is too large");
            leaveOut (entry.filename, "too big");
            continue;
        }

        juce::MemoryBlock bytes;
        // A short or unreadable entry means the archive itself is damaged and the import stops;
        // nothing has been written yet.
        if (!readEntry (zip, i, entry.uncompressedSize, bytes))
            return fail (archiveName + " is damaged (" + entry.filename + " cannot be read)");

        if (isPreset)
        {
            // The map orders the presets by name, and a repeated entry name replaces the earlier
            // bytes under the same key.
            if (PresetReader::parseEntries (bytes.toString()).has_value())
                presets[entry.filename] = std::move (bytes);
            else
                leaveOut (entry.filename, "not a readable preset");
        }
        else if (const auto problem = PackImageFile::problemWith (bytes, entry.filename);
                 problem.isNotEmpty())
        {
            // Never stored: a damaged image would be drawn at every start.
            auto why = problem.fromFirstOccurrenceOf (entry.filename + " ", false, false);
            // problemWith phrases its reasons as "<name> is ...", so the name and a leading "is "
            // are cut off: "logo.png is empty" becomes "empty", and "logo.png is damaged: ..."
            // becomes "damaged: ...".
            leaveOut (entry.filename, why.startsWith ("is ") ? why.substring (3) : why);
        }
        else
        {
            imageExtension = lower;
            image = std::move (bytes);
        }
    }
    // The list is handed over before the preset check, so the caller learns why each entry was
    // dropped even when the import then fails.
    if (leftOut != nullptr)
        *leftOut = dropped;

    if (presets.empty())
        return fail (archiveName + " holds no preset");

    // The presets are gathered in a hidden folder next to the packs, which then becomes the pack in
    // one rename.
    const auto root = folders.getPresetRoot();
    // getNonexistentChildFile yields ".import" or, when that exists, a numbered variant; the
    // leading dot keeps it hidden among the packs until the rename.
    const auto staging = root.getNonexistentChildFile (".import", "", false);
    if (!staging.createDirectory())
        return fail ("the pack folder for " + name + " cannot be created");

    for (const auto& [fileName, bytes] : presets)
        if (!AtomicFileWriter::replaceWithData (staging.getChildFile (fileName), bytes.getData(),
                                                bytes.getSize()))
        {
            // The staging folder and everything written into it is removed, so a failed write
            // leaves no partial pack.
            staging.deleteRecursively();
            return fail ("the presets of " + name + " could not be written");
        }

    const auto pack = folders.getPackFolder (name);
    // An existing folder of the pack's name is never merged into or replaced; the staged files are
    // deleted instead.
    if (pack.exists() || !staging.moveFileTo (pack))
    {
        staging.deleteRecursively();
        return fail ("the pack folder " + name + " could not be created");
    }

    // Tags are given to the presets where they now lie, in the new pack folder.
    for (const auto& preset : PresetLibrary::findPresetsIn (pack))
        folders.ensureTag (preset);

    // imported is set before the image is stored, so a caller that gets the image failure below
    // still learns where the pack is.
    if (imported != nullptr)
        *imported = pack;

    if (image.getSize() > 0)
    {
        const auto custom = folders.getCustomImagesFolder();
        // The image is stored under the pack's name with its entry's lower-cased extension, e.g.
        // pack "Keys" with entry "Cover.JPG" gives "Keys.jpg".
        const auto target = custom.getChildFile (name + imageExtension);
        if (!custom.createDirectory() ||
            !AtomicFileWriter::replaceWithData (target, image.getData(), image.getSize()))
            return fail ("pack " + name + " was imported, but its image could not be stored");
        // Any other image of this pack that findOwnImages reports, such as an earlier "Keys.png",
        // is deleted so the new one is the pack's only image.
        for (const auto& old : PackManager::findOwnImages (custom, name))
            if (old != target)
                old.deleteFile();
    }
    return juce::Result::ok();
}
