#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// The data folder tree of the synthesizer and the small text files kept in it: colour tags of the
// presets, the stock-image counter, the migration flag and the list of selected packs. The tree is
// laid down by the installer; this class creates only the files the program itself owns (tags,
// counter, flag) and never the preset root, the settings folder or the image folders.
//
// Every instance works on one pair of roots: the default constructor uses the installed tree of
// Global; tests pass folders of their own. Message thread only; all reads fall back quietly.
class DataFolders
{
public:
    // The installed tree (Global::presetPathBase and Global::settingsPathBase).
    DataFolders();
    // Any tree: presetRoot holds the packs, settingsFolder the settings files.
    DataFolders (const juce::File& presetRoot, const juce::File& settingsFolder);

    const juce::File& getPresetRoot() const noexcept { return presetRoot; }
    const juce::File& getSettingsFolder() const noexcept { return settingsFolder; }
    juce::File getCustomTagsFolder() const;    // settings / "custom_tags" (tags of earlier versions)
    juce::File getTagsFolder() const;          // settings / "tags"
    juce::File getCustomImagesFolder() const;  // settings / "custom"
    juce::File getGenericImagesFolder() const; // settings / "generic"
    juce::File getThumbnailsFolder() const;    // settings / "thumbnails"
    juce::File getImageCounterFile() const;    // settings / "img.tovu"
    juce::File getMigrationFlagFile() const;   // settings / "migr.tovu"
    juce::File getInitPreset() const;          // settings / "00 INIT.tovu"
    juce::File getDefaultPreset() const; // preset root / "01 BRASS + STRINGS" / "Analog Brass Tovu.tovu"
    juce::File getPackFolder (const juce::String& packName) const; // preset root / pack name

    //==============================================================================================
    // Colour tags: one letter per preset ("g", "w", "y", "o" or "r") in a file of its own under
    // settings / "tags", at the preset's path inside the preset root: tags / pack / preset file
    // (tags / pack / sub-folder / preset file deeper down). Folder and file names hold no "/", so
    // no two presets share a tag file. Presets outside the preset root (the init preset) have theirs
    // under tags / ".other" / (their folder's name), which no pack can be called.
    //
    // Earlier versions kept a tag in settings / "custom_tags" / (pack folder name, one space,
    // preset file name), where pack "Tag" with preset "X Y" and pack "Tag X" with preset "Y" met in
    // one file. Those files are only read, when a preset is given its tag (ensureTag): a preset
    // without a tag of its own takes the letter its old file holds, once, and keeps it from then on.

    juce::File getTagFile (const juce::File& preset) const;
    // settings / "custom_tags" / (pack folder name + " " + preset file name): the old layout.
    juce::File getLegacyTagFile (const juce::File& preset) const;
    // The letter of the old-layout tag file of pack name + " " + preset file name, or an empty
    // string when there is none or it holds something else.
    juce::String readLegacyTag (const juce::String& packName, const juce::String& presetFileName) const;
    // True for the five letters a tag can hold.
    static bool isTagLetter (const juce::String& letter);
    // The stored letter, or an empty string when the preset or its tag file is missing.
    juce::String readTag (const juce::File& preset) const;
    // The colour a preset row shows: yellow, orange and red for "y", "o", "r", grey otherwise.
    juce::Colour getTagColour (const juce::File& preset) const;
    static juce::Colour colourForTag (const juce::String& letter);
    // Stores the letter for an existing preset file, creating the tag file and its folder. Returns
    // false when the preset does not exist or the write failed.
    bool writeTag (const juce::File& preset, const juce::String& letter) const;
    // Gives a preset without a tag file the letter of its old-layout file when that holds one of
    // the five letters, else the grey tag "g"; an existing tag is left alone.
    bool ensureTag (const juce::File& preset) const;
    // The letter ensureTag gives a preset without a tag file.
    juce::String tagForUntagged (const juce::File& preset) const;

    static constexpr const char* defaultTag = "g";

    //==============================================================================================
    // Stock images handed out to new packs in turn.

    // Index of the next stock image. A missing counter file is created with "0"; unreadable text
    // reads as 0.
    int readImageCounter() const;
    // Stores the index (>= 0) as decimal text. Returns false when the write failed.
    bool writeImageCounter (int nextIndex) const;

    // Creates the migration flag with "0" when it is missing and makes it writable for everyone
    // when it is not writable.
    void ensureMigrationFlag() const;

    // The image shown for a pack (or for the pack a preset file is named after): for each of
    // ".jpg", ".jpeg", ".png", ".bmp" the user's "custom" image wins over the factory "thumbnails"
    // one; the first that exists is returned, else thumbnails / "_DEFAULT.png".
    juce::File findPackImage (const juce::File& packOrPreset) const;

    //==============================================================================================
    // Selected packs, stored in the host state as "LAST_PACKS".

    static constexpr int maxStoredPathLength = 150; // each pack path is cut to this many characters
    static constexpr const char* packSeparator = " ,,, ";

    // The full paths of the folders, each cut to 150 characters, joined by " ,,, ".
    static juce::String joinSelectedPacks (const juce::Array<juce::File>& packs);
    // The folders of a stored list (empty entries dropped).
    static juce::Array<juce::File> splitSelectedPacks (const juce::String& stored);

private:
    juce::File presetRoot, settingsFolder;
};
