/*
 * A four-stage machine, advanced one sample at a time by nextGain. Falling ramps the smoothed gain
 * to 0, holding returns silence for holdSamples, rising ramps back to 1, and then it is idle
 * again. prepare sets the ramp length and the hold count for the sample rate before any dip runs.
 */
#include "synth/OutputDip.h"

#include <cmath>

void OutputDip::prepare (double sampleRate)
{
    ramp.reset (sampleRate, rampSeconds);
    ramp.setCurrentAndTargetValue (1.0f);
    // At 48000 Hz the hold is floor(48000 × 0.13) = 6240 samples.
    holdSamples = (int) std::floor (sampleRate * holdSeconds);
    holdLeft = 0;
    stage = Stage::idle;
}

void OutputDip::start() noexcept
{
    // A start during the silent hold only refills the hold, so the dip lasts longer instead of
    // ramping again.
    if (stage == Stage::holding)
    {
        holdLeft = holdSamples;
        return;
    }

    // From idle or rising, the ramp turns down from its current gain; while already falling, the
    // fall is left to continue.
    if (stage != Stage::falling)
        ramp.setTargetValue (0.0f); // jumps when the ramp is shorter than one sample

    stage = Stage::falling;
}

float OutputDip::nextGain() noexcept
{
    switch (stage)
    {
        case Stage::idle:
            return 1.0f;

        case Stage::falling:
        {
            const float gain = ramp.getNextValue();
            // Once the sample that reaches 0 has been returned, the hold begins.
            if (!ramp.isSmoothing())
            {
                stage = Stage::holding;
                holdLeft = holdSamples;
            }
            return gain;
        }

        case Stage::holding:
            if (holdLeft > 0)
            {
                --holdLeft;
                return 0.0f;
            }
            stage = Stage::rising;
            ramp.setTargetValue (1.0f);
            // The rise begins on this same sample, so the hold gives exactly holdSamples zeros.
            [[fallthrough]];

        case Stage::rising:
        {
            const float gain = ramp.getNextValue();
            if (!ramp.isSmoothing())
                stage = Stage::idle;
            return gain;
        }
    }

    return 1.0f;
}

void OutputDip::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (stage == Stage::idle)
        return;

    const int channels = buffer.getNumChannels();
    // Clamped to the buffer length, so a larger numSamples never writes past the end.
    const int n = juce::jmin (numSamples, buffer.getNumSamples());

    // One gain per frame, shared by all channels.
    for (int i = 0; i < n; ++i)
    {
        const float gain = nextGain();
        for (int ch = 0; ch < channels; ++ch)
            buffer.getWritePointer (ch)[i] *= gain;
    }
}
