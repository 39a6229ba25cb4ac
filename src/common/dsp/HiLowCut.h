#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// The effect's fixed band limiter: per channel a gentle 12 dB/oct high-pass just below 20 Hz and a
// 12 dB/oct low-pass at the top of the audio band. Left and right are tuned a hair apart so the two
// sides never sound exactly alike.
class HiLowCut
{
public:
    // Corner frequencies (Hz) and resonances of the left and right channel's filters.
    static constexpr float leftHighpassHz = 19.0f, leftHighpassResonance = 0.1f;
    static constexpr float leftLowpassHz = 22000.0f, leftLowpassResonance = 0.005f;
    static constexpr float rightHighpassHz = 18.0f, rightHighpassResonance = 0.09f;
    static constexpr float rightLowpassHz = 22010.0f, rightLowpassResonance = 0.006f;

    HiLowCut();

    // Prepares the four filters for the owner's sample rate, block size and channel count.
    void prepare (const juce::dsp::ProcessSpec& setup);

    // Works in place on one or two channels; a single channel uses the left channel's filters.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the filter memories.
    void reset() noexcept;

private:
    struct ChannelFilters
    {
        juce::dsp::LadderFilter<float> highpass, lowpass;
    };

    std::array<ChannelFilters, 2> filters;
};
