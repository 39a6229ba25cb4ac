#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Adds a band-limited, saturated copy of the signal on top of the untouched dry signal. Two curves
// are offered and cross-faded by the mode control: a symmetric overdrive and an asymmetric "circuit"
// curve that is soft on the positive half-wave and hard on the negative one.
class DriveStage
{
public:
    // Lowest and highest drive amount (1 = no drive).
    static constexpr float minDrive = 1.0f;
    static constexpr float maxDrive = 30.0f;
    // Ramp of both the drive amount and the mode cross-fade, in seconds.
    static constexpr double rampSeconds = 0.1;

    DriveStage();

    // Sets the ramp lengths for a new sample rate (Hz) and heads the drive back to 1. The filter
    // memories are kept; call reset() to clear them.
    void prepare (double sampleRate, int maximumBlockSize);

    // Per-block targets: drive amount 1..30 (clamped) and mode 0 = overdrive .. 1 = circuit.
    void setParameters (float driveAmount, float mode) noexcept;

    // Jumps drive and mode to their targets (after prepare and setParameters: no ramp at start).
    void settle() noexcept;

    // Works in place on one or two channels; a single channel uses the left channel's memory. With
    // the drive settled at 1 the input passes untouched at no cost; the filter memories start from
    // silence when it rises again.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the band-limiting filter memories.
    void reset() noexcept;

private:
    struct ChannelState
    {
        std::array<float, 3> lowpass{}; // the three one-pole low-pass outputs
        float highpassIn = 0.0f;        // previous input of the one-pole high-pass
        float highpassOut = 0.0f;       // previous output of the one-pole high-pass
    };

    float processSample (float x, float g, float m, ChannelState& state) noexcept;
    // The band limit ahead of the curve: the low-pass chain, then the DC-blocking high-pass.
    float bandLimit (float x, ChannelState& state) const noexcept
    {
        float lp = x;
        for (auto& y : state.lowpass)
        {
            y = lowpassGain * lp + lowpassPole * y;
            lp = y;
        }

        const float h = highpassPole * state.highpassOut + (lp - state.highpassIn);
        state.highpassIn = lp;
        state.highpassOut = h;
        return h;
    }
    // The settled drive's form of process for one or two channels.
    template <int numChannels>
    void processSettled (float* const* channels, int numSamples) noexcept;

    juce::SmoothedValue<float> drive, mode;
    // Band-limiting filter weights for the sample rate (their 44.1 kHz values until prepared).
    float lowpassGain = 0.39483434f, lowpassPole = 0.60516566f, highpassPole = 0.959f;
    std::array<ChannelState, 2> channelStates{};

    // The two curves' values at the drive amount they were last computed for.
    float normalisedDrive = 0.0f;
    bool resting = false; // the last block was a plain copy (drive at 1)
    double overdriveNorm = 0.0, circuitNorm = 0.0;

    // Scratch for one stretch of a settled block: the band-limited copy times the drive.
    static constexpr int stretchLength = 256;
    std::array<std::array<float, stretchLength>, 2> shaped{};
};
