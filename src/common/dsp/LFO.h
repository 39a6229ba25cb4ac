#pragma once

#include "common/dsp/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

// A wavetable low-frequency oscillator: one cycle in a 256-point table (plus a guard point so the
// interpolation never wraps) read with linear interpolation by an 8.24 fixed-point phase. Reading
// costs one multiply-add and never calls a transcendental function.
class LFO
{
public:
    // Table shapes, indexing waveNames.
    enum WaveIndex : int
    {
        triangleWave = 0, // 0 -> 1 -> 0 -> -1 -> 0
        sinusWave = 1,    // sine, starting at 0 and rising
        sawtoothWave = 2, // rising ramp -1 -> +1
        squareWave = 3,   // +1 for the first half, -1 for the second
        exponentWave = 4, // exponential rise 0 -> 1, then a jump back to 0
        customWave = 5    // all zeros: the owner writes its own shape into getTable()
    };

    static constexpr std::array<const char*, 6> waveNames{ "triangle", "sinus",    "sawtooth",
                                                           "square",   "exponent", "" };
    static constexpr int tableSize = 256;                   // points per cycle (plus one guard point)
    static constexpr float phaseScale = 1.0f / 16777216.0f; // 2^-24: fraction bits to 0..1
    static constexpr double amplitudeRampSeconds = 5.0;     // fade length of the amplitude smoother

    // 1 Hz triangle at 44.1 kHz.
    LFO();

    // sampleRate in Hz (> 0), frequencyHz any value (negative runs backwards), waveIndex 0..5
    // (values outside give the all-zero custom table).
    LFO (float sampleRate, float frequencyHz, int waveIndex);

    // Sets the frequency (Hz) and recomputes the phase increment. Magnitudes at or above half the
    // sample rate are held just below it (the 8.24 increment cannot express more).
    void setFrequency (float hz) noexcept;
    float getFrequency() const noexcept { return frequency; }
    float getSampleRate() const noexcept { return sampleRate; }

    // Value at the current phase (table range, e.g. -1..1), then advances the phase once.
    float nextSample() noexcept
    {
        const float value = valueAtPhase();
        advance();
        return value;
    }

    // Advances the phase by one increment without reading (wraps modulo 2^32).
    void advance() noexcept { phase += static_cast<uint32_t> (increment); }
    // Advances the phase by numSamples increments at once: exactly what numSamples calls of
    // advance() would do (the 32-bit phase wraps the same way).
    void advance (int numSamples) noexcept
    {
        phase += static_cast<uint32_t> (increment) * static_cast<uint32_t> (numSamples);
    }

    // Linearly interpolated table value at the current phase.
    float valueAtPhase() const noexcept { return valueAt (table.data(), phase); }

    // Linearly interpolated value of a 257-point table at an 8.24 phase.
    static float valueAt (const float* points, uint32_t atPhase) noexcept
    {
        const uint32_t index = atPhase >> 24;
        const float fraction = static_cast<float> (atPhase & 0xFFFFFFu) * phaseScale;
        return (1.0f - fraction) * points[index] + fraction * points[index + 1];
    }

    // numSamples readings into destination: the values of as many nextSample() calls.
    void render (float* destination, int numSamples) noexcept
    {
        uint32_t p = phase;
        const auto step = static_cast<uint32_t> (increment);
        for (int i = 0; i < numSamples; ++i)
        {
            destination[i] = valueAt (table.data(), p);
            p += step;
        }
        phase = p;
    }

    // Two readings per sample, the first into first[i] and the next into second[i]: the values of
    // 2 x numSamples nextSample() calls in that order.
    void renderPairs (float* first, float* second, int numSamples) noexcept
    {
        uint32_t p = phase;
        const auto step = static_cast<uint32_t> (increment);
        for (int i = 0; i < numSamples; ++i)
        {
            first[i] = valueAt (table.data(), p);
            second[i] = valueAt (table.data(), p + step);
            p += step + step;
        }
        phase = p;
    }

    // Phase back to 0, amplitude ramp length recomputed from the sample rate, amplitude smoother
    // jumped to its target.
    void restart() noexcept;

    // The 257-point table (256 points of one cycle, then a guard point that should equal point 0).
    // Writable so the owner can install its own shape.
    float* getTable() noexcept { return table.data(); }
    const float* getTable() const noexcept { return table.data(); }

    // Fills the table with one of the built-in shapes (waveIndex as in the constructor).
    void setWave (int waveIndex) noexcept;

    uint32_t phase = 0;    // 8.24 fixed point: top 8 bits index the table, low 24 bits the fraction
    int32_t increment = 0; // frequency x 256 / sampleRate x 2^24, truncated
    juce::SmoothedValue<float> amplitude; // owner's fade gain, ramp floor(sampleRate x 5) samples

    // incrementFor of two finite frequencies at two positive sample rates, side by side (one vector
    // division): the same values.
    static void incrementPair (float hz0, float hz1, float sampleRate0, float sampleRate1, int32_t& step0,
                               int32_t& step1) noexcept
    {
        constexpr double phaseUnitsPerPoint = 16777216.0; // 2^24
        constexpr double maxIncrement = static_cast<double> (std::numeric_limits<int32_t>::max());
        const FastMath::Double2 frequencies = { hz0, hz1 }, rates = { sampleRate0, sampleRate1 };
        const FastMath::Double2 exact =
            frequencies * static_cast<double> (tableSize) / rates * phaseUnitsPerPoint;
        const FastMath::Double2 high = { maxIncrement, maxIncrement };
        const FastMath::Double2 held = exact < -high ? -high : (high < exact ? high : exact);
        step0 = static_cast<int32_t> (held[0]);
        step1 = static_cast<int32_t> (held[1]);
    }

    // The increment for a frequency at a sample rate (truncated toward zero, held below half a cycle).
    // Inline, so loops that retune every sample can work it out without a call.
    static int32_t incrementFor (double frequencyHz, double sampleRateHz) noexcept
    {
        if (!(sampleRateHz > 0.0) || !std::isfinite (frequencyHz))
            return 0;

        // 256 table points per cycle, 24 fraction bits: a whole cycle is 2^32 phase units. The signed
        // increment can step at most just under half a cycle.
        constexpr double phaseUnitsPerPoint = 16777216.0; // 2^24
        constexpr double maxIncrement = static_cast<double> (std::numeric_limits<int32_t>::max());
        const double exact = frequencyHz * tableSize / sampleRateHz * phaseUnitsPerPoint;
        return static_cast<int32_t> (juce::jlimit (-maxIncrement, maxIncrement, exact));
    }

private:
    float sampleRate = 44100.0f; // Hz
    float frequency = 1.0f;      // Hz
    std::array<float, tableSize + 1> table{};
};
