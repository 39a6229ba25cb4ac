#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The nine settings a preset carries besides the host parameters: the chorus level, the LFO fade,
// the chaos amount and the arpeggiator's six values. The host state carries the same values.
struct PresetSettings
{
    float chorus = 1.0f;       // chorus level 0..1
    float lfoFade = 0.0f;      // LFO fade-in after a note, 0..1 (the fade control's value)
    float chaos = 0.0f;        // chorus width and reverb modulation 0..1
    float arpOn = 0.0f;        // 0 off, nonzero on
    float arpSync = 1.0f;      // 0 free rate, nonzero host-synced
    float arpSpeed = 0.5f;     // free rate 0..1
    float arpSpeedSync = 4.0f; // synced division index 1..9
    float arpPattern = 0.0f;   // 0 Up, 1 Down, 2 Up-Down, 3 Down-Up, 4 Random
    float arpRange = 0.0f;     // added octaves 0..3

    // Entry names in a preset file, in the order they follow the parameter lines. The synced speed
    // is stored divided by 9, the pattern and the range halved, so that every entry sits in 0..1.
    static constexpr std::array<const char*, 9> entryNames{
        "Chorus",    "LFO Fade Speed",  "Chaos",       "Arp On/Off", "Arp Sync",
        "Arp Speed", "Arp Speed Sync'", "Arp Pattern", "Arp Range"
    };
    static constexpr float speedSyncScale = 9.0f; // file value = index / 9
    static constexpr float patternScale = 2.0f;   // file value = pattern / 2
    static constexpr float rangeScale = 2.0f;     // file value = range / 2

    // True for one of the nine entry names (exact, case-sensitive).
    static bool isEntryName (const juce::String& name)
    {
        for (const char* entry : entryNames)
            if (name == entry)
                return true;
        return false;
    }
};
