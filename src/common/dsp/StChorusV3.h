#pragma once

#include <vector>

// One voice of the stereo chorus: a short modulated delay (0.7 ms to 4.9 ms, swept by a triangle
// LFO) read through a first-order allpass interpolator and darkened by a gentle one-pole low-pass.
class StChorusV3
{
public:
    // Longest modulation time in milliseconds; the ring holds twice that.
    static constexpr float maximumModulationMs = 7.0f;

    // sampleRate in Hz; lfoStart -1..1 (where the sweep starts, moving upwards); lfoIncrement is
    // the LFO travel per sample (4 x rate / sampleRate: one cycle covers four units).
    StChorusV3 (float sampleRate, float lfoStart, float lfoIncrement);

    // LFO travel per sample, 4 x rate / sample rate.
    void setLfoIncrement (float newIncrement) noexcept { lfoIncrement = newIncrement; }
    float getLfoIncrement() const noexcept { return lfoIncrement; }

    // Feeds one input sample and returns the voice's wet output for it.
    float process (float x) noexcept;

    // Samples in the ring: 2 x floor(7 ms x sampleRate).
    int getBufferSize() const noexcept { return (int) buffer.size(); }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    float maxModTime = maximumModulationMs;
    float sampleRate;
    float lfoValue;
    float lfoDirection = 1.0f;
    float lfoIncrement;
    float interpolatorMemory = 0.0f;
    float toneMemory = 0.0f;
};
