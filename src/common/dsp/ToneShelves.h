#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// The Dark/Bright pair: a broad low shelf at 100 Hz and a broad high shelf at 5 kHz, each boosting
// or cutting up to 20 dB, followed by a level compensation that keeps the loudness roughly steady
// when both are raised together.
class ToneShelves
{
public:
    // Range of the Dark and Bright controls as linear gains (1 = flat, 0.1 = -20 dB, 10 = +20 dB).
    static constexpr float minGain = 0.1f;
    static constexpr float maxGain = 10.0f;
    // Corner frequencies of the low and high shelves, in Hz.
    static constexpr double lowShelfHz = 100.0;
    static constexpr double highShelfHz = 5000.0;
    // Ramps of the shelf gains and of the compensation, in seconds.
    static constexpr double gainRampSeconds = 0.04;
    static constexpr double compensationRampSeconds = 0.02;

    ToneShelves();

    // Sets the ramp lengths for a sample rate (Hz) and sets the compensation for the current Dark and
    // Bright without a ramp. The filter memories are kept; call reset() to clear them.
    void prepare (double sampleRate, int maximumBlockSize);

    // Per-block targets: Dark and Bright as linear gains 0.1..10 (clamped).
    void setParameters (float dark, float bright) noexcept;

    // Works in place on one or two channels; a single channel uses the left channel's memory.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the shelf memories.
    void reset() noexcept;

    // Jumps the shelf gains and the compensation to their targets (no ramp).
    void settle() noexcept;

    // Level compensation for a pair of Dark and Bright gains: 1 at 1/1, about 0.32 at 10/10.
    static float compensationFor (float dark, float bright) noexcept;

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct BiquadState
    {
        float s1 = 0.0f, s2 = 0.0f;

        float process (const Biquad& c, float x) noexcept
        {
            const float y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    struct ChannelState
    {
        BiquadState low, high;
    };

    Biquad lowShelf (float dB) const noexcept;
    Biquad highShelf (float dB) const noexcept;

    juce::SmoothedValue<float> darkDb, brightDb, compensation;
    float currentDark = 1.0f, currentBright = 1.0f;
    // cos and sin of the two corner frequencies at the current sample rate.
    float lowCos = 1.0f, lowSin = 0.0f, highCos = 1.0f, highSin = 0.0f;
    std::array<ChannelState, 2> channelStates{};
    bool resting = false; // the last block passed its input untouched (both shelves at 0 dB)

    // The shelves for the gains (dB) they were last worked out for; NaN = not yet.
    float lowShelfDb = std::numeric_limits<float>::quiet_NaN();
    float highShelfDb = std::numeric_limits<float>::quiet_NaN();
    Biquad lowShelfCoefficients, highShelfCoefficients;
};
