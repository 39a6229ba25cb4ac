#pragma once

#include "synth/ChorusSetting.h"
#include "synth/PatchLevelProbe.h"
#include "synth/RegenerationTrim.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

// Invents a new sound in one go: writes new positions into most of the synthesizer's parameters,
// with distributions and couplings chosen so that the result is usually playable (gentle glide, a
// small pitch offset, a sensible filter, percussive and soft envelopes in turn, effects used
// sparingly). About one call in forty takes a wild path that randomises the oscillator section
// freely. Every value is written as a normalised position (0..1) inside a change gesture, so the
// host, the processor's listener and the editor's attachments all hear about it.
//
// Level: the new values are first drawn aside and the new sound is measured (a short chord on a
// private instance, PatchLevelProbe) before anything is written. A sound whose chord would peak
// above headroomDb at an output level of 0 dB is turned down on the output level (VOLUME) by the
// difference, counted from the output level the user chose; a sound that needs no trim gets the
// user's output level back. The output level is never raised above the user's. The trim belongs to
// the new sound only: RegenerationTrim keeps the user's level with the processor, so a reopened
// window does not take the trim for the user's level and a preset loaded later gives it back.
//
// Message thread only.
class PatchRegenerator
{
public:
    // What a call to regenerate() did.
    enum class Outcome
    {
        skipped, // a regeneration was already running (re-entry from a parameter listener)
        normal,
        wild
    };

    // state: the synthesizer's parameters; chorus: the processor's chorus, which the normal path
    // sets to a tenth of its first draw. Both must outlive the regenerator. The random generator is
    // seeded randomly.
    PatchRegenerator (juce::AudioProcessorValueTreeState& state, ChorusSetting& chorus);
    // As above with a fixed seed (reproducible results, for tests and measurements).
    PatchRegenerator (juce::AudioProcessorValueTreeState& state, ChorusSetting& chorus, juce::int64 seed);

    // Writes a new sound. Does nothing while a regeneration is already running.
    Outcome regenerate();

    bool isBusy() const noexcept { return busy; }

    // Measures a drawn sound: the peak of its test chord at an output level of 0 dB (infinity when
    // the sound does not stay finite). PatchLevelProbe::measurePeak unless replaced.
    using PeakMeter = std::function<float (const PatchLevelProbe::Sound&)>;
    void setPeakMeter (PeakMeter meter) { peakMeter = std::move (meter); }

    // The test chord of a new sound peaks at most this high (dBFS) at an output level of 0 dB.
    static constexpr float headroomDb = -1.0f;

    // What the last regeneration measured and the trim it applied (dB, 0 or negative).
    float getLastPeak() const noexcept { return lastPeak; }
    float getLastTrimDb() const noexcept { return lastTrimDb; }

    // The envelope alternation: A and C flip on every regeneration, B on every normal-path
    // regeneration that starts with A set (it switches attack sync on every second such time).
    bool getFlagA() const noexcept { return flagA; }
    bool getFlagB() const noexcept { return flagB; }
    bool getFlagC() const noexcept { return flagC; }

    // Draws above this take the wild path.
    static constexpr float wildThreshold = 0.975f;

    // Parameters a regeneration never draws (VOLUME only follows the level trim, CHORUS the chorus).
    static const juce::StringArray& untouchedParameters();

private:
    float next() { return random.nextFloat(); }
    // Sets a parameter's new normalised position aside; commit() writes it.
    void write (const char* id, float position);
    // The parameter's normalised position as the regeneration left it so far, as the parameter
    // will hold it (0 when it does not exist).
    float position (const char* id) const;
    // The parameter's choice index as the regeneration left it so far (rounded plain value).
    int choiceIndex (const char* id) const;
    // The output level in dB after the level trim of the drawn sound.
    float trimmedOutputDb();
    // Writes the values set aside, in the order they were drawn, then the output level.
    void commit (float outputDb);

    void wildPath (float r0);
    void normalPath (float r0);

    juce::AudioProcessorValueTreeState& state;
    ChorusSetting& chorus;
    RegenerationTrim trim;
    juce::Random random;
    bool flagA = false, flagB = false, flagC = false;
    bool busy = false;

    struct PendingWrite
    {
        juce::RangedAudioParameter* parameter;
        float position;
    };
    std::vector<PendingWrite> pending;
    std::optional<float> pendingChorus;

    PeakMeter peakMeter;
    float lastPeak = 0.0f, lastTrimDb = 0.0f;
    float userOutputDb = 0.0f; // the output level the user chose

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchRegenerator)
};
