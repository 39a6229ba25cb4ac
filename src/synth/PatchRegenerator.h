#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Invents a new sound in one go: writes new positions into most of the synthesizer's parameters,
// with distributions and couplings chosen so that the result is usually playable (gentle glide, a
// small pitch offset, a sensible filter, percussive and soft envelopes in turn, effects used
// sparingly). About one call in forty takes a wild path that randomises the oscillator section
// freely. Every value is written as a normalised position (0..1) inside a change gesture, so the
// host, the processor's listener and the editor's attachments all hear about it.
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

    // state: the synthesizer's parameters; chorusAmount: the processor's chorus level (0..1), which
    // the normal path sets to a tenth of its first draw. Both must outlive the regenerator. The
    // random generator is seeded randomly.
    PatchRegenerator (juce::AudioProcessorValueTreeState& state, float& chorusAmount);
    // As above with a fixed seed (reproducible results, for tests and measurements).
    PatchRegenerator (juce::AudioProcessorValueTreeState& state, float& chorusAmount, juce::int64 seed);

    // Writes a new sound. Does nothing while a regeneration is already running.
    Outcome regenerate();

    bool isBusy() const noexcept { return busy; }

    // The envelope alternation: A and C flip on every regeneration, B on every normal-path
    // regeneration that starts with A set (it switches attack sync on every second such time).
    bool getFlagA() const noexcept { return flagA; }
    bool getFlagB() const noexcept { return flagB; }
    bool getFlagC() const noexcept { return flagC; }

    // Draws above this take the wild path.
    static constexpr float wildThreshold = 0.975f;

    // Parameters a regeneration never writes.
    static const juce::StringArray& untouchedParameters();

private:
    float next() { return random.nextFloat(); }
    // Writes a normalised position into a parameter inside a change gesture.
    void write (const char* id, float position);
    // The parameter's current normalised position (0 when it does not exist).
    float position (const char* id) const;
    // The parameter's current choice index (rounded plain value).
    int choiceIndex (const char* id) const;

    void wildPath (float r0);
    void normalPath (float r0);

    juce::AudioProcessorValueTreeState& state;
    float& chorusAmount;
    juce::Random random;
    bool flagA = false, flagB = false, flagC = false;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchRegenerator)
};
