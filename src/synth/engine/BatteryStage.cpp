#include "synth/engine/BatteryStage.h"

#include "common/dsp/FastMath.h"

#include <cmath>

BatteryStage::BatteryStage()
{
    random.setSeedRandomly();
}

void BatteryStage::prepare (double sampleRate, int numChannels)
{
    levelA.reset (sampleRate, levelRampA);
    levelB.reset (sampleRate, levelRampB);
    saturation.reset (sampleRate, saturationRamp);
    channels = juce::jlimit (1, maxChannels, numChannels);

    // The voice filter's low-pass at fixed settings: cutoff 12 kHz (held below 0.92 x Nyquist),
    // resonance 0.001, no envelope and key follow off, so its coefficients never change.
    const double cutoff = juce::jlimit (10.0, 0.92 * sampleRate * 0.5, filterCutoff);
    const double k = juce::jmax (2.0 * (1.0 - filterResonance), 0.001);
    const double g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const double a = 1.0 + k * g + g * g;
    b0 = g * g / a;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * (g * g - 1.0) / a;
    a2 = (1.0 - k * g + g * g) / a;
}

void BatteryStage::setLevels (float batteryLevel, float driftNormalised) noexcept
{
    battery = batteryLevel;
    drift = driftNormalised;
}

void BatteryStage::settleLevels (float batteryLevel) noexcept
{
    // Only a battery too weak to be heard: any other charge keeps its ramp down from full, which is
    // part of how a drained patch starts.
    if (!(1.0f - batteryLevel < silenceBelow))
        return;

    battery = batteryLevel;
    levelA.setCurrentAndTargetValue (1.0f - battery);
    levelB.setCurrentAndTargetValue (1.0f - battery);
}

void BatteryStage::advanceLevels (int numSamples) noexcept
{
    levelA.setTargetValue (1.0f - battery);
    levelB.setTargetValue (levelA.getNextValue());

    // A silent block with a full battery leaves the second ramp where it is (see process).
    if (numSamples > 0 && battery > 0.0f)
        levelB.skip (numSamples);
}

float BatteryStage::filter (LowpassState& s, float input) const noexcept
{
    // Silence in, silence held: the sections would only compute tanh (0).
    if (input == 0.0f && s.s1 == 0.0 && s.s2 == 0.0 && s.t1 == 0.0 && s.t2 == 0.0)
        return 0.0f;

    const double x = input;
    const double y1 = b0 * x + s.s1;
    s.s1 = b1 * x - a1 * y1 + s.s2;
    s.s2 = b2 * x - a2 * y1;

    const double y2 = FastMath::tanh (b0 * y1 + s.t1); // within 2e-6 of std::tanh
    s.t1 = b1 * y1 - a1 * y2 + s.t2;
    s.t2 = b2 * y1 - a2 * y2;
    return (float) y2;
}

float BatteryStage::power (CachedPower& cache, float base, float exponent) noexcept
{
    if (base != cache.input)
    {
        cache.input = base;
        cache.output = std::pow (base, exponent);
    }

    return cache.output;
}

float BatteryStage::powerOf40 (CachedPower& cache, float exponent) noexcept
{
    if (exponent != cache.input)
    {
        cache.input = exponent;
        cache.output = std::pow (40.0f, exponent);
    }

    return cache.output;
}

void BatteryStage::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    levelA.setTargetValue (1.0f - battery);
    levelB.setTargetValue (levelA.getNextValue());

    if (numSamples <= 0 || numChannels <= 0)
        return;

    // A silent block with a full battery passes unchanged: nothing to saturate or crackle.
    double sumOfSquares = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = channelData[0][i];
        sumOfSquares += x * x;
    }

    if (sumOfSquares == 0.0 && !(battery > 0.0f))
        return;

    const int numToProcess = juce::jmin (numChannels, channels);
    const float drive = powerOf40 (pow40d, 1.0f - drift);

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = levelB.getNextValue();
        const float gain = level < silenceBelow ? 0.0f : 0.5f * level;
        saturation.setTargetValue (1.0f - drift);

        for (int c = 0; c < numToProcess; ++c)
        {
            float* samples = channelData[c];
            const float x = samples[i];

            // Crackle: a little random grit that only rides on signal, growing steeply with drain.
            float noise = 0.0f;

            if (std::abs (x) > 0.0001f)
            {
                const float u13 = power (pow13, saturation.getNextValue(), 13.0f);

                // With the saturation settled at 0 (full battery) the grit is exactly 0: skip the draw.
                if (u13 != 0.0f)
                    noise = (random.nextFloat() * 0.25f - 0.125f) * u13 * 0.06f * 0.8f;
            }

            // The saturated copy; exactly 0 once the saturation has faded out, so tanh can be skipped.
            const float u7 = power (pow7, saturation.getNextValue(), 7.0f);
            const float divisor = powerOf40 (pow40u, saturation.getNextValue());
            float saturated = 0.0f;

            if (u7 != 0.0f)
                saturated = u7 * (float) FastMath::tanh ((double) (drive * (x + noise) * 6.3f)) / divisor;

            const float filtered = filter (states[c], saturated);
            const float u20 = power (pow20, saturation.getNextValue(), 20.0f);

            samples[i] = (x * (1.0f - u20) + filtered) * gain;
        }
    }
}

void BatteryStage::processWobble (float* left, float* right, const float* driftLfo,
                                  int numSamples) const noexcept
{
    if (!(battery != 0.0f))
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float v = driftLfo[i];
        const float gain = 1.0f + 0.15f * battery * (v - 1.0f);

        if (v < 0.0f)
            left[i] *= gain;
        else
            right[i] *= gain;
    }
}
