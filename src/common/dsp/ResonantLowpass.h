#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The effect's cutoff/resonance filter: two cascaded 12 dB/oct low-pass sections, the second one
// saturating inside its feedback path. At the top of the resonance range the filter "self-oscillates":
// its output fades to a clean sine at the cutoff frequency, as a driven analogue filter would whistle.
class ResonantLowpass
{
public:
    // Cutoff limits in Hz: the control is capped at the top, the filter never goes below the floor.
    static constexpr float maxCutoffHz = 18000.0f;
    static constexpr float minCutoffHz = 10.0f;
    // The lowest resonance the filter uses (0.1..1 control; values below act as this).
    static constexpr float minResonance = 0.25f;
    // From this raw resonance on, the output fades to the self-oscillation sine.
    static constexpr float selfOscillationThreshold = 0.94f;
    // Amplitude of the self-oscillation sine.
    static constexpr float oscillatorLevel = 0.15f;
    // A single-channel buffer never whistles above this pitch (Hz).
    static constexpr float monoOscillatorMaxHz = 11951.0f;
    // Ramp of the cutoff and of the fade to the sine, in seconds.
    static constexpr double rampSeconds = 0.02;

    ResonantLowpass();

    // Sets the ramp lengths for a sample rate (Hz), heads the cutoff to the top and cuts the sine.
    // The filter memories are kept; call reset() to clear them.
    void prepare (double sampleRate, int maximumBlockSize);

    // Per-block targets: cutoff in Hz and resonance 0.1..1.
    void setParameters (float cutoffHz, float resonance) noexcept;

    // Jumps cutoff, resonance and the sine blend to their targets (no ramp at start).
    void settle() noexcept;

    // Works in place on one or two channels; a single channel uses the left channel's memory.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the filter memories (the oscillator keeps running).
    void reset() noexcept;

    // Shifts the self-oscillation phase once, by a fraction of a period (0..1), at the next sample.
    void setPhaseOffset (float periods) noexcept { phaseOffset = periods; }

private:
    struct Section
    {
        double s1 = 0.0, s2 = 0.0;
    };

    struct ChannelState
    {
        Section linear, saturating;
    };

    float filterSample (float x, float fc, float r, ChannelState& state) noexcept;

    // Section coefficients for the cutoff and resonance they were computed from: both channels and
    // every sample of a settled control share them instead of recomputing the tangent.
    struct Coefficients
    {
        float fc = -1.0f, r = -1.0f;
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    Coefficients coefficients;
    float nextOscillatorValue (float frequencyHz) noexcept;

    juce::SmoothedValue<float> cutoff, resonance, blend;
    std::array<ChannelState, 2> channelStates{};

    const float* sineData = nullptr;
    float phase = 0.0f;       // in table points, 0..tableSize
    float increment = 0.0f;   // table points per sample
    float phaseOffset = 0.0f; // one-shot offset in periods
    float sampleRate = 44100.0f;
};
