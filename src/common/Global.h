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
// The product has no web pages yet: its links open the matching section of the README that comes
// with the source (for example "updates" or "presets").
juce::URL readmeSection (const juce::String& anchor);
inline const juce::String shopURL { readmeSection ("presets-and-packs").toString (true) };
inline const juce::String downloadsURL { readmeSection ("updates").toString (true) };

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
