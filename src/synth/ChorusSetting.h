#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The synthesizer's chorus as the player meets it: the "CHORUS" parameter (fader, host automation,
// MIDI CC) switches it on and off, and a level (0..1) says how much of it plays while it is on.
// Presets and host states store one number, the chorus that plays (the preset entry "Chorus", the
// state attribute "CHORUSSLIDER"): a level above 0 with the switch on, or 0 with it off. So the
// fader, the sound and the files always say the same thing, with or without a window.
//
// The level belongs to the message thread (presets, states and the regenerator set it); the audio
// thread only reads the switch and the level, both atomics.
class ChorusSetting
{
public:
    // state: the synthesizer's parameter tree (it has the "CHORUS" parameter) and must outlive this.
    explicit ChorusSetting (juce::AudioProcessorValueTreeState& state);

    // The level the switch brings when nothing else gave one.
    static constexpr float defaultLevel = 1.0f;
    // Property of the parameter tree's root (saved with the host state) holding the level, so that a
    // state saved with the chorus switched off still knows the level its switch brings back.
    static constexpr const char* levelProperty = "CHORUSLEVEL";

    // The chorus that plays: the level while the switch is on, else 0. Any thread.
    float amount() const noexcept;
    // The level the switch brings, above 0 and at most 1. Any thread.
    float levelWhenOn() const noexcept { return level.load(); }

    // Sets the chorus from one stored number (a preset's entry, a restored state, a regenerated
    // sound): above 0 it becomes the level and the switch goes on; 0 or below switches it off and
    // the switch then brings the default level. Values above 1 count as 1; a value that is not a
    // number changes nothing. The switch moves as a host gesture. Message thread.
    void set (float storedAmount);

    // After a host state: as set(), and with the chorus off, the level the switch brings back is
    // the state's levelProperty when it holds one (older states do not). Message thread.
    void restore (float storedAmount, const juce::var& storedLevel);

    // Sets the level the switch brings (above 0, at most 1; other values change nothing) and leaves
    // the switch as it is: the level of a sound taken back or compared. Message thread.
    void setLevelWhenOn (float newLevel);

private:
    void setLevel (float newLevel);
    void setSwitch (bool on);

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* switchParameter = nullptr;
    std::atomic<float>* switchValue = nullptr;
    std::atomic<float> level{ defaultLevel };

    JUCE_DECLARE_NON_COPYABLE (ChorusSetting)
};
