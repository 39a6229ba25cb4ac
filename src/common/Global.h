#pragma once

#include <juce_core/juce_core.h>

// Product-wide names and the data folder tree shared by the synthesizer and the preset browser.
namespace Global
{
// The folder that holds the "TOVU Audio" tree. On Linux it is the user's XDG data folder
// ($XDG_DATA_HOME, else ~/.local/share) so presets are writable without privileges; elsewhere it is
// the system-wide application-data folder ("Application Support" on macOS).
juce::File dataRoot();

inline const juce::String pluginName { "Vireo" };
inline const juce::String version { juce::String (1.5) };
inline const juce::String companyName { "TOVU Audio" };
// The products have no web pages yet: the "check for updates" link and the browser's shop link
// show these notices in the window instead of opening a page.
inline const juce::String updatesNoticeTitle { "Updates" };
inline const juce::String updatesNoticeText {
    "There is no download page yet: new versions come as new source releases of the repository "
    "this program is built from. The version you have is shown on this cover."
};
inline const juce::String shopNoticeTitle { "Presets and packs" };
inline const juce::String shopNoticeText {
    "There is no online shop yet. The factory packs come with the program; packs are exchanged as "
    ".ztovu archives through the browser's pack menu (import and export)."
};

inline const juce::String presetPathBase {
    dataRoot().getChildFile (companyName).getChildFile ("presets").getChildFile (pluginName).getFullPathName()
};
inline const juce::String settingsPathBase {
    dataRoot().getChildFile (companyName).getChildFile ("settings").getChildFile (pluginName).getFullPathName()
};
inline const juce::String customTagsPathBase { juce::File (settingsPathBase).getChildFile ("custom_tags").getFullPathName() };
inline const juce::String customPacksPathBase { juce::File (settingsPathBase).getChildFile ("custom").getFullPathName() };
inline const juce::String genericPacksPathBase { juce::File (settingsPathBase).getChildFile ("generic").getFullPathName() };
inline const juce::String thumbNailsPathBase { juce::File (settingsPathBase).getChildFile ("thumbnails").getFullPathName() };
inline const juce::String seqImgPathBase { juce::File (settingsPathBase).getChildFile ("img.tovu").getFullPathName() };
inline const juce::String migrFlagPathBase { juce::File (settingsPathBase).getChildFile ("migr.tovu").getFullPathName() };
inline const juce::String initPathBase { juce::File (settingsPathBase).getChildFile ("00 INIT.tovu").getFullPathName() };
inline const juce::String midiConfigPathBase { juce::File (settingsPathBase).getChildFile ("midiConfig.tovu").getFullPathName() };

// Factory pack folders under the preset root, in display order; 09 to 12 are the expansion packs.
inline const juce::StringArray stockPacks { "01 BRASS + STRINGS", "02 BASS",          "03 PADS",
                                            "04 LEADS",           "05 PLUCKS + ARPS", "06 KEYS + ORGANS",
                                            "07 SYNTH + DRONES",  "08 SFX + PERC",    "09 NIGHT DRIVE",
                                            "10 GLASS + METAL",   "11 TAPE MEMORIES", "12 MODULAR VOLTAGE" };

// The preset loaded on the very first start.
inline const juce::String defaultPresetPack { "01 BRASS + STRINGS" };
inline const juce::String defaultPresetName { "Analog Brass Tovu.tovu" };
} // namespace Global
