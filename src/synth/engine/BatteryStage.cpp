#include "synth/engine/BatteryStage.h"

#include "common/dsp/FastMath.h"
#include "common/dsp/Float4.h"
#include "common/dsp/RandomSequence.h"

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

    // A silent block with a full battery passes unchanged: nothing to saturate or crackle. Silent
    // means every square is 0 (a sum of squares is 0 only then; a NaN counts as sound).
    int sounding = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = channelData[0][i];
        sounding |= x * x != 0.0f ? 1 : 0;
    }

    if (sounding == 0 && !(battery > 0.0f))
        return;

    const int numToProcess = juce::jmin (numChannels, channels);
    const float drive = powerOf40 (pow40d, 1.0f - drift);
    saturation.setTargetValue (1.0f - drift);

    // While the saturation ramps, every one of its readings moves it on: the plain loop keeps that.
    if (saturation.isSmoothing())
    {
        processRamping (channelData, numToProcess, numSamples, drive);
        return;
    }

    // Settled, the four powers are fixed for the block, and the work splits into passes over
    // stretches of samples: the crackle (its draws in the plain loop's order), the saturator, the
    // filters (both channels side by side) and the mix. Each sample gets the plain loop's arithmetic.
    const float s = saturation.getTargetValue();
    RandomSequence draws (random); // the crackle, drawn inline
    const float u7 = power (pow7, s, 7.0f);
    const float divisor = powerOf40 (pow40u, s);
    const float u20 = power (pow20, s, 20.0f);
    // The crackle's depth; with the saturation settled at 0 (full battery) there is none and no draw.
    const float grit = power (pow13, s, 13.0f);

    for (int start = 0; start < numSamples; start += stretchLength)
    {
        const int n = juce::jmin (stretchLength, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            const float level = levelB.getNextValue();
            gains[(size_t) i] = level < silenceBelow ? 0.0f : 0.5f * level;
        }

        // The crackle: a draw for each sample with signal, left then right, in the plain loop's order.
        if (grit == 0.0f)
        {
            for (int c = 0; c < numToProcess; ++c)
                for (int i = 0; i < n; ++i)
                    driven[(size_t) c][(size_t) i] = channelData[c][start + i] + 0.0f;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < numToProcess; ++c)
                {
                    const float x = channelData[c][start + i];
                    const float noise =
                        std::abs (x) > crackleThreshold ? crackleNoise (draws.nextFloat(), grit) : 0.0f;
                    driven[(size_t) c][(size_t) i] = x + noise;
                }
        }

        for (int c = 0; c < numToProcess; ++c)
        {
            auto& in = driven[(size_t) c];
            if (u7 == 0.0f)
            {
                std::fill (in.begin(), in.begin() + n, 0.0f);
                continue;
            }

            // Four at a time: two pairs through tanh, then the scaling of all four in one go.
            int i = 0;
            for (; i + 3 < n; i += 4)
            {
                const Float4 x = load4 (in.data() + i);
                const Float4 scaled = drive * x * 6.3f;
                const FastMath::Double2 low = FastMath::tanh (FastMath::Double2{ scaled[0], scaled[1] });
                const FastMath::Double2 high = FastMath::tanh (FastMath::Double2{ scaled[2], scaled[3] });
                const Float4 y = { (float) low[0], (float) low[1], (float) high[0], (float) high[1] };
                store4 (in.data() + i, u7 * y / divisor);
            }
            for (; i < n; ++i)
                in[(size_t) i] =
                    u7 * (float) FastMath::tanh ((double) (drive * in[(size_t) i] * 6.3f)) / divisor;
        }

        if (numToProcess == 2)
            filterPair (driven[0].data(), driven[1].data(), n);
        else
            for (int i = 0; i < n; ++i)
                driven[0][(size_t) i] = filter (states[0], driven[0][(size_t) i]);

        for (int c = 0; c < numToProcess; ++c)
        {
            float* samples = channelData[c] + start;
            const float* filtered = driven[(size_t) c].data();
            for (int i = 0; i < n; ++i)
                samples[i] = (samples[i] * (1.0f - u20) + filtered[i]) * gains[(size_t) i];
        }
    }
}

float BatteryStage::crackle (float saturationValue, RandomSequence& draws) noexcept
{
    const float u13 = power (pow13, saturationValue, 13.0f);

    // With the saturation settled at 0 (full battery) the grit is exactly 0: skip the draw.
    if (u13 == 0.0f)
        return 0.0f;

    return crackleNoise (draws.nextFloat(), u13);
}

void BatteryStage::filterPair (float* left, float* right, int numSamples) noexcept
{
    auto& l = states[0];
    auto& r = states[1];

    // Silence in, silence held: nothing to run.
    if (l.s1 == 0.0 && l.s2 == 0.0 && l.t1 == 0.0 && l.t2 == 0.0 && r.s1 == 0.0 && r.s2 == 0.0 &&
        r.t1 == 0.0 && r.t2 == 0.0)
    {
        bool silent = true;
        for (int i = 0; i < numSamples && silent; ++i)
            silent = left[i] == 0.0f && right[i] == 0.0f;
        if (silent)
        {
            std::fill (left, left + numSamples, 0.0f);
            std::fill (right, right + numSamples, 0.0f);
            return;
        }
    }

    using D2 = FastMath::Double2;
    const D2 cb0 = { b0, b0 }, cb1 = { b1, b1 }, cb2 = { b2, b2 }, ca1 = { a1, a1 }, ca2 = { a2, a2 };
    D2 s1 = { l.s1, r.s1 }, s2 = { l.s2, r.s2 }, t1 = { l.t1, r.t1 }, t2 = { l.t2, r.t2 };

    for (int i = 0; i < numSamples; ++i)
    {
        const D2 x = { (double) left[i], (double) right[i] };
        const D2 y1 = cb0 * x + s1;
        s1 = cb1 * x - ca1 * y1 + s2;
        s2 = cb2 * x - ca2 * y1;

        const D2 y2 = FastMath::tanh (cb0 * y1 + t1);
        t1 = cb1 * y1 - ca1 * y2 + t2;
        t2 = cb2 * y1 - ca2 * y2;
        left[i] = (float) y2[0];
        right[i] = (float) y2[1];
    }

    l = { s1[0], s2[0], t1[0], t2[0] };
    r = { s1[1], s2[1], t1[1], t2[1] };
}

void BatteryStage::processRamping (float* const* channelData, int numToProcess, int numSamples,
                                   float drive) noexcept
{
    RandomSequence draws (random);

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = levelB.getNextValue();
        const float gain = level < silenceBelow ? 0.0f : 0.5f * level;

        for (int c = 0; c < numToProcess; ++c)
        {
            float* samples = channelData[c];
            const float x = samples[i];

            // The crackle reads the ramp only when there is signal to ride on.
            const float noise =
                std::abs (x) > crackleThreshold ? crackle (saturation.getNextValue(), draws) : 0.0f;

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
