#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The short output dip that covers sound switches: once started, the output ramps to silence, holds
// there and ramps back. Every stage is counted in samples, so a render faster than real time (an
// offline bounce) dips exactly as a live performance does, whatever the message thread is doing.
// Audio thread only, after prepare.
class OutputDip
{
public:
    // Length of each ramp and of the silent hold, in seconds.
    static constexpr double rampSeconds = 0.07;
    static constexpr double holdSeconds = 0.13;

    // Ramp and hold lengths for a sample rate in Hz; ends any dip in progress (gain 1).
    void prepare (double sampleRate);

    // Starts a dip: from the current gain down to 0, hold, back to 1. A dip already in progress
    // falls again (or holds longer) instead of stacking.
    void start() noexcept;

    // Applies the dip to the first numSamples of every channel; a no-op while no dip runs.
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // True from start() until the gain is back at 1.
    bool isActive() const noexcept { return stage != Stage::idle; }

    // The gain the last processed sample received.
    float getGain() const noexcept { return ramp.getCurrentValue(); }

private:
    enum class Stage
    {
        idle,
        falling,
        holding,
        rising
    };

    float nextGain() noexcept;

    juce::SmoothedValue<float> ramp{ 1.0f };
    Stage stage = Stage::idle;
    int holdSamples = 0;
    int holdLeft = 0;
};
