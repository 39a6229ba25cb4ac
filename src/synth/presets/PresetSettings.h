#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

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
    float arpSpeedSync = 4.0f; // synced division index 0..9 (0 = dotted quarter)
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

    // What the controls of these settings allow.
    static constexpr float maxChaos = 0.65f; // upper end of the chaos control
    // The division control's steps: 0 (dotted quarter, the arpeggiator's 1.5-beat fallback) to 9.
    static constexpr float minSpeedSync = 0.0f, maxSpeedSync = 9.0f;
    static constexpr float maxPattern = 4.0f; // Random
    static constexpr float maxRange = 3.0f;   // octaves

    // A value limited to what its control can show: continuous controls clamp, the switches read
    // nonzero as on, the stepped controls (division, pattern, range) take the nearest step. A value
    // that is not a finite number gives the fallback.
    static float limitContinuous (float value, float lowest, float highest, float fallback) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (lowest, highest, value) : fallback;
    }
    static float limitSwitch (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? (value != 0.0f ? 1.0f : 0.0f) : fallback;
    }
    static float limitStep (float value, float lowest, float highest, float fallback) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (lowest, highest, std::round (value)) : fallback;
    }

    // These settings with every value limited to its control (values that are not numbers become
    // the defaults). Restored states and presets go through this, so a damaged or hostile file can
    // neither push the effects past their design range nor leave the arpeggiator on a step that
    // plays nothing.
    PresetSettings limitedToControls() const noexcept
    {
        const PresetSettings defaults;
        PresetSettings limited;
        limited.chorus = limitContinuous (chorus, 0.0f, 1.0f, defaults.chorus);
        limited.lfoFade = limitContinuous (lfoFade, 0.0f, 1.0f, defaults.lfoFade);
        limited.chaos = limitContinuous (chaos, 0.0f, maxChaos, defaults.chaos);
        limited.arpOn = limitSwitch (arpOn, defaults.arpOn);
        limited.arpSync = limitSwitch (arpSync, defaults.arpSync);
        limited.arpSpeed = limitContinuous (arpSpeed, 0.0f, 1.0f, defaults.arpSpeed);
        limited.arpSpeedSync = limitStep (arpSpeedSync, minSpeedSync, maxSpeedSync, defaults.arpSpeedSync);
        limited.arpPattern = limitStep (arpPattern, 0.0f, maxPattern, defaults.arpPattern);
        limited.arpRange = limitStep (arpRange, 0.0f, maxRange, defaults.arpRange);
        return limited;
    }

    // True for one of the nine entry names (exact, case-sensitive).
    static bool isEntryName (const juce::String& name)
    {
        for (const char* entry : entryNames)
            if (name == entry)
                return true;
        return false;
    }
};
