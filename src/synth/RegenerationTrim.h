#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The level trim of a regenerated sound belongs to that sound only. The regenerator turns a loud new
// sound down on the output level (VOLUME); this remembers the output level the user chose and the
// level the trim left, in the parameter tree's root properties, so the memory outlives the window
// and travels with the host state. While VOLUME still holds the trim, the user's level is the one
// remembered; a preset loaded afterwards gives that level back (presets do not set the output).
// Message thread.
class RegenerationTrim
{
public:
    // state: the synthesizer's parameter tree (with "VOLUME"); it must outlive this object.
    explicit RegenerationTrim (juce::AudioProcessorValueTreeState& state);

    // Root properties holding the user's output level and the trimmed one, in dB.
    static constexpr const char* userLevelProperty = "REGEN_USER_OUTPUT_DB";
    static constexpr const char* trimmedLevelProperty = "REGEN_TRIMMED_OUTPUT_DB";

    // The output level the user chose, in dB: VOLUME now, unless it still holds the last trim.
    float userOutputDb() const;
    // Remembers a regeneration's result: the user's level and, when the sound was trimmed, the
    // output level the trim left (dB). Without a trim nothing stays remembered.
    void remember (float userDb, std::optional<float> trimmedDb);
    // The sound is replaced (a preset was loaded): VOLUME returns to the user's level when it still
    // holds the trim (as a host gesture), and the trim is forgotten.
    void withdraw();

private:
    float volumeDb() const;
    std::optional<float> remembered (const char* property) const;
    bool volumeHoldsTrim() const;
    void forget();

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* volume = nullptr;
};
