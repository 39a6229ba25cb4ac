#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Peak and RMS of everything a render writes, over all channels. Non-finite samples (a fault in the
// processing) are counted and replaced by silence, so that a file never carries NaN or infinity.
class LevelMeter
{
public:
    // Measures the first numSamples of every channel, clearing non-finite samples first.
    void addBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    float peak() const noexcept { return peakLevel; } // largest absolute sample, linear
    double rms() const noexcept;                      // root mean square, linear
    juce::int64 nonFiniteSamples() const noexcept { return nonFinite; }

    // A linear level in dBFS with one decimal ("-6.0 dBFS", "-inf dBFS").
    static juce::String toDecibelText (double level);

private:
    float peakLevel = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 samplesMeasured = 0;
    juce::int64 nonFinite = 0;
};
