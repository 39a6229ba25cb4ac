#pragma once

#include "synth/presets/DataFolders.h"
#include "synth/presets/PackImageFile.h"

#include <juce_core/juce_core.h>

#include <functional>

// The pack actions of the browser: create, rename, delete, and the image of a pack. Every action
// checks its input first (names typed by the user, the image file chosen), works only on folders
// directly under the preset root and on the pack's own files in the settings folder (named exactly
// after the pack), and reports what went wrong as a short message for the browser's panel.
// Nothing is reported as done unless it was done. Any thread, one action at a time.
class PackManager
{
public:
    explicit PackManager (DataFolders folders = {});

    static constexpr juce::int64 maxImageBytes = PackImageFile::maxFileBytes; // larger images are refused

    // The extensions of pack images, in the order they are looked up.
    static const juce::StringArray& imageExtensions();

    // Creates preset root / name and gives it the next stock image of settings / "generic" as its
    // thumbnail (stock images are handed out in turn; settings / "img.tovu" holds the next index).
    juce::Result createPack (const juce::String& name, juce::File* created = nullptr) const;

    // Renames a pack to the typed text without its "." and "'" characters. The pack's thumbnail,
    // custom image and colour tags follow it. When the folder cannot simply be renamed it is copied,
    // and the old folder is removed only after every file arrived intact.
    juce::Result renamePack (const juce::File& pack, const juce::String& typedName,
                             juce::File* renamed = nullptr) const;

    // Deletes the pack folder and its thumbnail (the files named exactly after the pack).
    juce::Result deletePack (const juce::File& pack) const;

    // Whether the file can become a pack image: an existing PNG or JPEG file of at most
    // maxImageBytes whose content is of the format its extension names, passes the checks of
    // PackImageFile and decodes. The message names the file and what is wrong with it.
    static juce::Result checkImage (const juce::File& image);
    // checkImage, keeping the bytes that were checked.
    static juce::Result readImage (const juce::File& image, juce::MemoryBlock& bytes);

    // Stores a copy of the image as settings / "custom" / (pack name + its extension), replacing
    // the pack's earlier custom image.
    juce::Result setPackImage (const juce::File& pack, const juce::File& image) const;

    // The files of a settings folder named exactly pack name + one of the image extensions.
    static juce::Array<juce::File> findOwnImages (const juce::File& folder, const juce::String& packName);

    // Copies a folder with everything in it and checks that every file arrived with its size. On
    // any failure the partial copy is removed and false returned; the source is never touched.
    // `copier` does the copying (default: juce::File::copyDirectoryTo).
    using FolderCopier = std::function<bool (const juce::File& source, const juce::File& destination)>;
    static bool copyFolderVerified (const juce::File& source, const juce::File& destination,
                                    const FolderCopier& copier = {});

private:
    juce::Result checkPack (const juce::File& pack) const;
    void moveSettingsFiles (const juce::String& oldName, const juce::File& renamedPack) const;

    DataFolders folders;
};
