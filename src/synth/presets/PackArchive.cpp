#include "synth/presets/PackArchive.h"

#include "common/AtomicFileWriter.h"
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

bool isImageExtension (const juce::String& lowerCaseExtension)
{
    return lowerCaseExtension == ".png" || lowerCaseExtension == ".jpg" || lowerCaseExtension == ".jpeg";
}

// Reads exactly `size` bytes of an entry; false when the entry cannot be opened or is cut short.
bool readEntry (juce::ZipFile& zip, int index, juce::int64 size, juce::MemoryBlock& bytes)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return false;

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
    if (image.existsAsFile() && image.getFileNameWithoutExtension() == pack.getFileName())
        builder.addFile (image, compressionLevel, image.getFileName());

    const auto target = destinationFolder.getChildFile (pack.getFileName() + extension);
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return fail ("the archive cannot be written to " + destinationFolder.getFullPathName());
        if (!builder.writeToStream (out, nullptr))
            return fail ("the archive could not be written completely");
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
juce::Result PackArchive::importArchive (const juce::File& archive, juce::File* imported) const
{
    const auto archiveName = archive.getFileName();
    if (!archive.existsAsFile())
        return fail (archiveName + " is not a file");

    const auto name = archive.getFileNameWithoutExtension();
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

    juce::int64 declaredTotal = 0;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto size = zip.getEntry (i)->uncompressedSize;
        if (size < 0 || size > maxTotalBytes || (declaredTotal += size) > maxTotalBytes)
            return fail (archiveName + " would unpack to more than " + juce::String (maxTotalBytes >> 20) +
                         " MB");
    }

    // Everything is read and checked before anything is written.
    std::map<juce::String, juce::MemoryBlock> presets;
    juce::String imageExtension;
    juce::MemoryBlock image;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);
        if (entry.isSymbolicLink || !PackNames::isPlainName (entry.filename))
            continue; // folders, entries in sub-folders, climbing names and links are never written

        const auto fileExtension =
            juce::File::createFileWithoutCheckingPath (entry.filename).getFileExtension();
        const auto lower = fileExtension.toLowerCase();
        const bool isPreset = fileExtension == PresetLibrary::presetExtension;
        const bool isImage = isImageExtension (lower) && imageExtension.isEmpty();
        if (!isPreset && !isImage)
            continue;

        const auto limit = isPreset ? PresetReader::maxFileBytes : PackManager::maxImageBytes;
        if (entry.uncompressedSize > limit)
            return fail (archiveName + ": " + entry.filename + " is too large");

        juce::MemoryBlock bytes;
        if (!readEntry (zip, i, entry.uncompressedSize, bytes))
            return fail (archiveName + " is damaged (" + entry.filename + " cannot be read)");

        if (isPreset)
        {
            if (PresetReader::parseEntries (bytes.toString()).has_value())
                presets[entry.filename] = std::move (bytes);
        }
        else
        {
            imageExtension = lower;
            image = std::move (bytes);
        }
    }

    if (presets.empty())
        return fail (archiveName + " holds no preset");

    // The presets are gathered in a hidden folder next to the packs, which then becomes the pack in
    // one rename.
    const auto root = folders.getPresetRoot();
    const auto staging = root.getNonexistentChildFile (".import", "", false);
    if (!staging.createDirectory())
        return fail ("the pack folder for " + name + " cannot be created");

    for (const auto& [fileName, bytes] : presets)
        if (!AtomicFileWriter::replaceWithData (staging.getChildFile (fileName), bytes.getData(),
                                                bytes.getSize()))
        {
            staging.deleteRecursively();
            return fail ("the presets of " + name + " could not be written");
        }

    const auto pack = folders.getPackFolder (name);
    if (pack.exists() || !staging.moveFileTo (pack))
    {
        staging.deleteRecursively();
        return fail ("the pack folder " + name + " could not be created");
    }

    for (const auto& preset : PresetLibrary::findPresetsIn (pack))
        folders.ensureTag (preset);

    if (imported != nullptr)
        *imported = pack;

    if (image.getSize() > 0)
    {
        const auto custom = folders.getCustomImagesFolder();
        const auto target = custom.getChildFile (name + imageExtension);
        if (!custom.createDirectory() ||
            !AtomicFileWriter::replaceWithData (target, image.getData(), image.getSize()))
            return fail ("pack " + name + " was imported, but its image could not be stored");
        for (const auto& old : PackManager::findOwnImages (custom, name))
            if (old != target)
                old.deleteFile();
    }
    return juce::Result::ok();
}
