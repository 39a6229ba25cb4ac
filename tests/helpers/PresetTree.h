#pragma once

#include "helpers/TempFolder.h"
#include "synth/presets/DataFolders.h"

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace testhelpers
{
// A data folder tree in a temporary folder: temp / "data" / presets and settings, with helpers to
// lay down packs, presets, tags and images. Everything else under temp (archives, export folders)
// lies outside the data folder, so tests can check that nothing is ever written there.
class PresetTree
{
public:
    PresetTree()
        : folders (temp / "data/presets/Vireo", temp / "data/settings/Vireo")
    {
        folders.getPresetRoot().createDirectory();
        folders.getSettingsFolder().createDirectory();
        folders.getThumbnailsFolder().createDirectory();
    }

    // A minimal preset file our reader accepts; `marker` makes each file's content distinct.
    static juce::String presetText (const juce::String& marker = "0.5")
    {
        return "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n<VRSY01>\r\n<PARAM id=\"Filter Cutoff\"  "
               "value=\"" +
               marker + "\"/> \r\n</VRSY01>";
    }

    juce::File pack (const juce::String& name) const
    {
        auto folder = folders.getPackFolder (name);
        folder.createDirectory();
        return folder;
    }

    juce::File preset (const juce::String& packName, const juce::String& presetName,
                       const juce::String& tag = {}) const
    {
        auto file = pack (packName).getChildFile (presetName + ".tovu");
        file.replaceWithText (presetText (juce::String (file.getFullPathName().hashCode() & 0xffff)));
        if (tag.isNotEmpty())
            folders.writeTag (file, tag);
        return file;
    }

    juce::File initPreset() const
    {
        auto file = folders.getInitPreset();
        file.replaceWithText (presetText());
        return file;
    }

    // A small real image file (PNG or JPEG by the extension).
    static juce::File writeImage (const juce::File& file, juce::Colour colour = juce::Colours::orange)
    {
        juce::Image image (juce::Image::RGB, 8, 8, true);
        image.clear (image.getBounds(), colour);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (file.getFileExtension().equalsIgnoreCase (".png"))
            juce::PNGImageFormat().writeImageToStream (image, out);
        else
            juce::JPEGImageFormat().writeImageToStream (image, out);
        return file;
    }

    // Every file under the temporary folder with its size and modification time, by relative path.
    std::map<juce::String, juce::String> snapshot() const
    {
        std::map<juce::String, juce::String> files;
        for (const auto& f : temp.get().findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                        juce::File::FollowSymlinks::no))
            files[f.getRelativePathFrom (temp.get())] =
                f.isDirectory() ? juce::String ("dir")
                                : juce::String (f.getSize()) + " " +
                                      juce::String (f.getLastModificationTime().toMilliseconds());
        return files;
    }

    // The paths that differ between two snapshots (added, removed or changed).
    static juce::StringArray changes (const std::map<juce::String, juce::String>& before,
                                      const std::map<juce::String, juce::String>& after)
    {
        juce::StringArray changed;
        for (const auto& [path, info] : after)
            if (auto it = before.find (path); it == before.end() || it->second != info)
                changed.add (path);
        for (const auto& [path, info] : before)
            if (after.find (path) == after.end())
                changed.add (path);
        return changed;
    }

    TempFolder temp;
    DataFolders folders;
};
} // namespace testhelpers
