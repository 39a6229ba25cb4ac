#pragma once

#include "synth/presets/DataFolders.h"

#include <juce_core/juce_core.h>

// Pack archives (".ztovu"): a ZIP archive of a pack's presets and its image, for passing packs
// between machines. Entries have no folders; each is a plain file name.
//
// Importing never trusts the archive: only plain file names of presets and images are taken
// (entries in sub-folders, names that climb out of a folder, links and anything else are skipped),
// the archive is refused when its entries would unpack beyond a sane count or size, and everything
// is read and checked in memory before the first byte reaches the data folder. The pack then
// appears in one rename, so a damaged archive leaves nothing behind. Any thread, one call at a time.
class PackArchive
{
public:
    explicit PackArchive (DataFolders folders = {});

    static constexpr const char* extension = ".ztovu";
    static constexpr int compressionLevel = 9;
    static constexpr int maxEntries = 5000;                  // a large pack holds a few hundred presets
    static constexpr juce::int64 maxTotalBytes = 64 << 20;   // all entries together, unpacked
    static constexpr juce::int64 maxArchiveBytes = 64 << 20; // the archive file itself

    // Writes destinationFolder / (pack name + ".ztovu") holding the pack's presets (its ".tovu"
    // files, not in sub-folders) and its image (custom or thumbnail, when it has one of its own).
    // An earlier archive of the same name is replaced only once the new one is complete.
    juce::Result exportPack (const juce::File& pack, const juce::File& destinationFolder,
                             juce::File* written = nullptr) const;

    // Creates the pack preset root / (archive name without extension) from the archive: its presets
    // (with grey tags) and its first valid image (see PackImageFile), stored as the new pack's custom
    // image. Refused when the name is not a valid new pack name (see PackNames), when the archive
    // cannot be read, is too large or holds no preset. Entries that are not taken (links, folders,
    // names outside the pack folder, other files, unreadable presets, damaged or extra images) go to
    // leftOut, one "name (reason)" each, in archive order.
    juce::Result importArchive (const juce::File& archive, juce::File* imported = nullptr,
                                juce::StringArray* leftOut = nullptr) const;

private:
    DataFolders folders;
};
