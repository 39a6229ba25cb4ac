#include "common/dsp/ToneShelves.h"

#include <cmath>
#include <limits>

namespace
{
// Both shelves are very broad: the cookbook slope term 2*sqrt(A)*alpha is taken as sqrt(A)*sin(w0)/Q
// with Q = 0.1, so each shelf eases in over several octaves instead of forming a step.
constexpr float shelfQ = 0.1f;
} // namespace

ToneShelves::ToneShelves()
{
    compensation.setCurrentAndTargetValue (1.0f);
}

float ToneShelves::compensationFor (float dark, float bright) noexcept
{
    return 1.0f / (0.5f * std::sqrt (dark) + 0.5f * std::sqrt (bright));
}

void ToneShelves::prepare (double sampleRate, int /*maximumBlockSize*/)
{
    darkDb.reset (sampleRate, gainRampSeconds);
    brightDb.reset (sampleRate, gainRampSeconds);
    compensation.reset (sampleRate, compensationRampSeconds);
    compensation.setCurrentAndTargetValue (compensationFor (currentDark, currentBright));

    const float lowW0 = (float) (juce::MathConstants<double>::twoPi * lowShelfHz / sampleRate);
    const float highW0 = (float) (juce::MathConstants<double>::twoPi * highShelfHz / sampleRate);
    lowCos = std::cos (lowW0);
    lowSin = std::sin (lowW0);
    highCos = std::cos (highW0);
    highSin = std::sin (highW0);

    // New corner coefficients: the shelves are worked out afresh at the next sample.
    lowShelfDb = highShelfDb = std::numeric_limits<float>::quiet_NaN();
}

void ToneShelves::setParameters (float dark, float bright) noexcept
{
    currentDark = juce::jlimit (minGain, maxGain, dark);
    currentBright = juce::jlimit (minGain, maxGain, bright);
    darkDb.setTargetValue (20.0f * std::log10 (currentDark));
    brightDb.setTargetValue (20.0f * std::log10 (currentBright));
    compensation.setTargetValue (compensationFor (currentDark, currentBright));
}

void ToneShelves::reset() noexcept
{
    channelStates = {};
}

void ToneShelves::settle() noexcept
{
    darkDb.setCurrentAndTargetValue (darkDb.getTargetValue());
    brightDb.setCurrentAndTargetValue (brightDb.getTargetValue());
    compensation.setCurrentAndTargetValue (compensation.getTargetValue());
}

ToneShelves::Biquad ToneShelves::lowShelf (float dB) const noexcept
{
    const float A = std::pow (10.0f, dB / 40.0f);
    const float slope = std::sqrt (A) * lowSin / shelfQ;
    const float a0 = (A + 1.0f) + (A - 1.0f) * lowCos + slope;

    Biquad c;
    c.b0 = A * ((A + 1.0f) - (A - 1.0f) * lowCos + slope) / a0;
    c.b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * lowCos) / a0;
    c.b2 = A * ((A + 1.0f) - (A - 1.0f) * lowCos - slope) / a0;
    c.a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * lowCos) / a0;
    c.a2 = ((A + 1.0f) + (A - 1.0f) * lowCos - slope) / a0;
    return c;
}

ToneShelves::Biquad ToneShelves::highShelf (float dB) const noexcept
{
    const float A = std::pow (10.0f, dB / 40.0f);
    const float slope = std::sqrt (A) * highSin / shelfQ;
    const float a0 = (A + 1.0f) - (A - 1.0f) * highCos + slope;

    Biquad c;
    c.b0 = A * ((A + 1.0f) + (A - 1.0f) * highCos + slope) / a0;
    c.b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * highCos) / a0;
    c.b2 = A * ((A + 1.0f) + (A - 1.0f) * highCos - slope) / a0;
    c.a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * highCos) / a0;
    c.a2 = ((A + 1.0f) - (A - 1.0f) * highCos - slope) / a0;
    return c;
}

void ToneShelves::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jmin (numChannels, (int) channelStates.size());

    // Both shelves settled at 0 dB with a unity compensation: each shelf's numerator then equals its
    // denominator bit for bit, so once its memory has emptied it returns its input exactly; the
    // input passes untouched. The memories start from silence when a shelf moves again (an identity
    // filter's memory is empty anyway, so nothing jumps).
    const auto settledAt = [] (const juce::SmoothedValue<float>& value, float target)
    { return value.getCurrentValue() == target && value.getTargetValue() == target; };

    if (settledAt (darkDb, 0.0f) && settledAt (brightDb, 0.0f) && settledAt (compensation, 1.0f))
    {
        resting = true;
        return;
    }

    if (resting)
    {
        channelStates = {};
        resting = false;
    }

    if (!darkDb.isSmoothing() && !brightDb.isSmoothing() && !compensation.isSmoothing())
    {
        // Settled gains: one set of coefficients for the block, channel by channel.
        const float low = darkDb.getTargetValue();
        if (!(low == lowShelfDb))
        {
            lowShelfDb = low;
            lowShelfCoefficients = lowShelf (low);
        }

        const float high = brightDb.getTargetValue();
        if (!(high == highShelfDb))
        {
            highShelfDb = high;
            highShelfCoefficients = highShelf (high);
        }

        const float gain = compensation.getTargetValue();
        const Biquad lowC = lowShelfCoefficients, highC = highShelfCoefficients;

        if (numChannels == 2)
        {
            // Both channels in one loop, so their feedback loops overlap.
            auto left = channelStates[0], right = channelStates[1];
            float* l = channels[0];
            float* r = channels[1];

            for (int i = 0; i < numSamples; ++i)
            {
                l[i] = left.high.process (highC, left.low.process (lowC, l[i])) * gain;
                r[i] = right.high.process (highC, right.low.process (lowC, r[i])) * gain;
            }

            channelStates[0] = left;
            channelStates[1] = right;
            return;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto state = channelStates[(size_t) ch];
            float* samples = channels[ch];

            for (int i = 0; i < numSamples; ++i)
                samples[i] = state.high.process (highC, state.low.process (lowC, samples[i])) * gain;

            channelStates[(size_t) ch] = state;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // The shelf coefficients only change while their gains ramp.
        const float low = darkDb.getNextValue();
        if (!(low == lowShelfDb))
        {
            lowShelfDb = low;
            lowShelfCoefficients = lowShelf (low);
        }

        const float high = brightDb.getNextValue();
        if (!(high == highShelfDb))
        {
            highShelfDb = high;
            highShelfCoefficients = highShelf (high);
        }

        const float gain = compensation.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = channelStates[(size_t) ch];
            const float shelved = state.high.process (
                highShelfCoefficients, state.low.process (lowShelfCoefficients, channels[ch][i]));
            channels[ch][i] = shelved * gain;
        }
    }
}
