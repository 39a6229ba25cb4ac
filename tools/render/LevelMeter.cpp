/*
 * Accumulates peak, sum of squares and a sample count over every block a render passes in,
 * replacing non-finite samples in the buffer itself, so the values measured are the values left in
 * the buffer.
 */
#include "render/LevelMeter.h"

#include <cmath>

void LevelMeter::addBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            float x = samples[i];
            if (!std::isfinite (x))
            {
                ++nonFinite;
                samples[i] = x = 0.0f;
            }
            peakLevel = std::max (peakLevel, std::abs (x));
            sumOfSquares += (double) x * x;
        }
        // Counted per channel, so a stereo block of 512 samples adds 1024, and rms() averages over
        // all channels together.
        samplesMeasured += numSamples;
    }
}

double LevelMeter::rms() const noexcept
{
    return samplesMeasured > 0 ? std::sqrt (sumOfSquares / (double) samplesMeasured) : 0.0;
}

juce::String LevelMeter::toDecibelText (double level)
{
    if (level <= 0.0)
        return "-inf dBFS";
    // 20 * log10 of a linear level with one decimal: 0.5 gives "-6.0 dBFS"; zero or below returns
    // "-inf dBFS" instead of taking a logarithm.
    return juce::String (20.0 * std::log10 (level), 1) + " dBFS";
}
