/*
 * Sets up the oscillator: the constructors and setFrequency turn hertz into the fixed-point
 * increment through incrementFor, and setWave fills the 257-point table the header's readers
 * interpolate. Every shape but the sine sets its guard point to point 0's value, so the last table
 * interval runs back to the cycle's start and carries a drop or jump for the sawtooth, square and
 * exponent.
 */
#include "common/dsp/LFO.h"

#include <cmath>

LFO::LFO()
    : LFO (44100.0f, 1.0f, triangleWave)
{
}

LFO::LFO (float sampleRateHz, float frequencyHz, int waveIndex)
    : sampleRate (sampleRateHz > 0.0f ? sampleRateHz : 44100.0f)
    , frequency (frequencyHz)
{
    setWave (waveIndex);
    increment = incrementFor (frequency, sampleRate);
    amplitude.reset (sampleRate, amplitudeRampSeconds);
    amplitude.setCurrentAndTargetValue (1.0f);
}

void LFO::setFrequency (float hz) noexcept
{
    frequency = hz;
    increment = incrementFor (frequency, sampleRate);
}

void LFO::restart() noexcept
{
    phase = 0;
    amplitude.reset (sampleRate, amplitudeRampSeconds);
    amplitude.setCurrentAndTargetValue (amplitude.getTargetValue());
}

void LFO::setWave (int waveIndex) noexcept
{
    constexpr int quarter = tableSize / 4;
    constexpr int half = tableSize / 2;

    switch (waveIndex)
    {
        case triangleWave:
            for (int i = 0; i < tableSize; ++i)
            {
                // j counts 0..63 within each quarter: the quarters rise 0..63, fall 64..1, fall
                // 0..-63 and rise -64..-1, all divided by 64, so i = 64 gives 1 and i = 192 gives
                // -1.
                const int j = i % quarter;
                float v = 0.0f;
                if (i < quarter)
                    v = static_cast<float> (j);
                else if (i < half)
                    v = static_cast<float> (quarter - j);
                else if (i < half + quarter)
                    v = -static_cast<float> (j);
                else
                    v = static_cast<float> (j - quarter);
                table[static_cast<size_t> (i)] = v / static_cast<float> (quarter);
            }
            table[tableSize] = 0.0f;
            break;

        case sinusWave:
            // The guard point is the single-precision sine of 2 pi (a hair above 0), like the rest.
            for (int i = 0; i <= tableSize; ++i)
                table[static_cast<size_t> (i)] =
                    std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (i) /
                              static_cast<float> (tableSize));
            break;

        case sawtoothWave:
            for (int i = 0; i < tableSize; ++i)
                table[static_cast<size_t> (i)] =
                    -1.0f + 2.0f * static_cast<float> (i) / static_cast<float> (tableSize);
            table[tableSize] = table[0];
            break;

        // Point 127 is +1 and point 128 is -1, so the interpolated switch takes one table
        // interval, like the wrap to the +1 guard.
        case squareWave:
            for (int i = 0; i < tableSize; ++i)
                table[static_cast<size_t> (i)] = i < half ? 1.0f : -1.0f;
            table[tableSize] = table[0];
            break;

        case exponentWave:
        {
            // e^(k x) rescaled to 0..1; k = 5 gives a slow start and a steep finish (1.7 % of the
            // height at a quarter of the cycle, 7.6 % at half).
            constexpr double curve = 5.0;
            const double norm = std::exp (curve) - 1.0;
            for (int i = 0; i < tableSize; ++i)
                table[static_cast<size_t> (i)] =
                    static_cast<float> ((std::exp (curve * i / tableSize) - 1.0) / norm);
            table[tableSize] = table[0];
            break;
        }

        // customWave and unknown indices zero every point, guard included.
        default:
            table.fill (0.0f);
            break;
    }
}
