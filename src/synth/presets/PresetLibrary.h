#pragma once

#include "synth/presets/DataFolders.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <vector>

// What the preset browser lists, read straight from the data folder at every call: the packs (the
// folders under the preset root), the presets of the selected packs grouped under one header row
// per pack, searched by name and filtered by colour tag, the packs a preset can be saved into, and
// the steps from one preset to the next. Paths are compared and sorted ignoring letter case.
// Folders are read at every call (one directory read per pack, no file status calls per preset,
// so a library of thousands of presets lists in a few milliseconds); only the colour tags are kept
// between calls (see getTag). One thread at a time.
class PresetLibrary
{
public:
    explicit PresetLibrary (DataFolders folders = {});

    const DataFolders& getFolders() const noexcept { return folders; }

    static constexpr const char* presetExtension = ".tovu";
    static constexpr int destinationColumns = 4; // packs per row of the save-destination grid

    //==============================================================================================
    // The pack list: the factory packs that exist in factory order, then every other pack sorted by
    // path. Hidden folders are never packs.
    juce::Array<juce::File> findPacks() const;
    // The packs a preset can be saved into: every pack that is not a factory pack, sorted by path.
    juce::Array<juce::File> findUserPacks() const;
    // Packs laid out left to right in rows of `columns`; the last row may be short.
    static std::vector<std::vector<juce::File>> arrangeInRows (const juce::Array<juce::File>& packs,
                                                               int columns = destinationColumns);

    bool isFactoryPack (const juce::File& folder) const;
    // True for a folder directly under the preset root (the only folders pack actions touch).
    bool isPack (const juce::File& folder) const;

    // The presets of one pack: its ".tovu" files (not in sub-folders, hidden files left out), sorted.
    static juce::Array<juce::File> findPresetsIn (const juce::File& pack);

    //==============================================================================================
    // A search text (empty: none) and a colour filter letter ("g", "w", "y", "o", "r"; empty or
    // "e": off).
    struct Query
    {
        juce::String search;
        juce::String colour;

        bool hasColourFilter() const { return colour.isNotEmpty() && colour != "e"; }
    };

    // One row of the preset list: a pack folder (a header row) or a preset file.
    struct Row
    {
        juce::File file;
        bool isHeader = false;
    };
    using Rows = std::vector<Row>;

    // The rows of the preset list for the packs in the given order: the init preset first (when it
    // exists), then for each pack its folder (a header row) followed by its presets. With a search
    // text only presets whose name holds the text (any letter case) are listed, and with a colour
    // filter only presets tagged with that letter (the init preset included); header rows always
    // stay.
    Rows listRows (const juce::Array<juce::File>& packs, const Query& query) const;

    // The packs holding at least one preset that matches the query (with no search and no filter:
    // every pack holding a preset), in pack-list order.
    juce::Array<juce::File> findPacksMatching (const Query& query) const;

    static bool nameMatches (const juce::File& preset, const juce::String& search);

    //==============================================================================================
    // Colour tags as the lists see them (stored as DataFolders describes). The tags of one pack are
    // read once and kept until their folder changes on disk; tags written through writeTag are seen
    // at once.

    // The stored letter of a preset, or an empty string when it has no tag.
    juce::String getTag (const juce::File& preset) const;
    // Stores the letter for an existing preset. Returns false when that failed.
    bool writeTag (const juce::File& preset, const juce::String& letter) const;
    // Gives an existing preset without a tag the letter of its old-layout tag file, or grey (see
    // DataFolders::ensureTag).
    bool ensureTag (const juce::File& preset) const;

    //==============================================================================================
    // Stepping through the preset rows (header rows left out). Previous stops at the first preset;
    // next wraps from the last to the first; both start at the first preset when the current one is
    // not listed. An empty result means there is nothing to step to.
    static juce::File previousPreset (const Rows& rows, const juce::File& current);
    static juce::File nextPreset (const Rows& rows, const juce::File& current);
    // Position of the preset among the preset rows (headers not counted), or -1.
    static int presetIndexOf (const Rows& rows, const juce::File& preset);
    static std::vector<juce::File> presetsOf (const Rows& rows);
    // Position of the file among all rows, or -1.
    static int rowIndexOf (const Rows& rows, const juce::File& file);

    // The file a save of the typed name into a pack writes after the file-name character rule
    // ("&" becomes "and", "#", "$" and double quotes dropped). A typed ".tovu" is not doubled.
    static juce::File saveTarget (const juce::File& pack, const juce::String& typedName);

    // Gives every preset under the preset root (sub-folders included) that has no tag file its tag
    // as ensureTag does (the old layout's letter, once, or grey). Returns the number of tags written.
    int ensureTags() const;

    static bool samePath (const juce::File& a, const juce::File& b);
    static void sortByPath (juce::Array<juce::File>& files);

private:
    juce::Array<juce::File> findPackFolders() const;
    bool accepts (const juce::File& preset, const Query& query) const;

    // The letters stored in one folder of tag files, by file name.
    struct TagFolder
    {
        std::map<juce::String, juce::String> letters;
        std::filesystem::file_time_type stamp; // nanoseconds where the file system has them
        unsigned pass = 0;                     // the pass that last checked the stamp
    };
    // The folder's letters, re-read when its modification time changed since it was last read;
    // the time is looked at once per pass (one listing, one look-up).
    TagFolder& tagFolder (const juce::File& folder) const;
    juce::String keptTag (const juce::File& preset) const;
    void startPass() const { ++pass; }

    DataFolders folders;

    mutable std::map<juce::String, TagFolder> tagFolders; // by folder path
    mutable unsigned pass = 0;
};
