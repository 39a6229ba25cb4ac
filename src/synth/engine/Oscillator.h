#pragma once

#include "common/dsp/RandomSequence.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>

// A naive (not band-limited) audio oscillator with seven waveforms. Voices use the band-limited
// PolyBLEPOscillator; this base keeps the shared state and the plain waveforms, which are handy as a
// reference and for the noise and sine shapes.
//
// Waveform numbers: 0 triangle, 1 saw, 2 square (50 %), 3 narrow pulse (12.5 %),
// 4 variable pulse (low for pulseWidth / 2 of the cycle), 5 noise, 6 sine.
//
// Every waveform except the band-limited triangle carries a very small noise floor (0.001 x a
// uniform draw in [-0.125, 0.125)), a touch of analog grit that also keeps filters from settling into
// exact denormal-prone silence.
class Oscillator
{
public:
    // Waveform numbers, as stored in `waveform`.
    enum Waveform : int
    {
        triangle = 0,
        saw = 1,
        square = 2,
        narrowPulse = 3,
        variablePulse = 4,
        noise = 5,
        sine = 6
    };

    static constexpr int numWaveforms = 7;
    static constexpr double halfPeriod = juce::MathConstants<double>::pi; // radians
    static constexpr double period = juce::MathConstants<double>::twoPi;  // radians
    // 1 / period: the per-sample code multiplies by it instead of dividing by the period (the
    // results differ from the quotient by at most one unit in the last place, 1e-16 relative).
    static constexpr double inversePeriod = 1.0 / period;
    static constexpr double defaultFrequency = 440.0; // Hz
    static constexpr double noiseLevel = 0.001;       // gain of the noise floor added to the waveforms
    static constexpr double noiseWaveGain = 1.683;    // gain of waveform 5 (noise) before the floor

    // Process-wide sample rate (Hz) shared by every oscillator; the engine sets it before preparing
    // its voices. Increments computed before a change keep the old rate until recomputed.
    static double mSampleRate;

    // Frequency 440 Hz, phase 0, waveform 0, pulse width 0, randomly seeded noise generator.
    Oscillator();
    virtual ~Oscillator() = default;

    // Returns the next output sample (about -1..1) and advances the phase by one increment.
    virtual double nextSample() noexcept;

    // Sets `frequency` (Hz) and recomputes `increment` = 2 pi f / mSampleRate with f clamped to
    // 0..mSampleRate/2 (so the phase never moves more than pi per sample). Inline: the voices call it
    // four times per sample.
    void setFrequency (double newFrequencyHz) noexcept
    {
        frequency = newFrequencyHz;
        increment = incrementFor (frequency);
    }

    // The same as setFrequency (f) with the rate's terms worked out once by the caller:
    // incrementPerHz = period / mSampleRate (0 when the rate is not positive) and
    // highestHz = mSampleRate / 2. No division: the voices call this four times per sample.
    void setFrequency (double newFrequencyHz, double incrementPerHz, double highestHz) noexcept
    {
        frequency = newFrequencyHz;
        increment = newFrequencyHz > 0.0 ? std::min (newFrequencyHz, highestHz) * incrementPerHz : 0.0;
    }

    // period / mSampleRate, or 0 when the rate is not positive (see the three-argument setFrequency).
    static double incrementPerHz() noexcept { return mSampleRate > 0.0 ? period / mSampleRate : 0.0; }

    // Recomputes `increment` from the current `frequency` and mSampleRate (after a sample-rate change).
    void updateIncrement() noexcept;

    // Selects waveform 0..6 (values outside are clamped).
    void setWaveform (int newWaveform) noexcept;

    // Pulse width for waveform 4: the pulse is low for width / 2 of the cycle (0..2; 1 = square).
    void setPulseWidth (float newPulseWidth) noexcept { pulseWidth = newPulseWidth; }

    // Phase back to 0 and the triangle's integrator state cleared (used when a voice goes idle).
    void resetPhase() noexcept;

    // Restarts the noise floor's generator from a seed (its draws then match juce::Random (seed)'s
    // nextFloat()); for repeatable renders.
    void setNoiseSeed (juce::int64 seed) noexcept { noiseSeed = seed; }

    // The increment (radians per sample) for a frequency at the current process-wide sample rate.
    static double incrementFor (double frequencyHz) noexcept
    {
        // Never step more than half a cycle per sample; a non-positive (or NaN) frequency stands still.
        if (!(mSampleRate > 0.0) || !(frequencyHz > 0.0))
            return 0.0;

        return std::min (frequencyHz, mSampleRate * 0.5) * incrementPerHz();
    }

    // Plain state, written directly by the voice where that is simpler than a setter.
    float pulseWidth = 0.0f;             // waveform 4 width, 0..2
    int waveform = triangle;             // 0..6
    double frequency = defaultFrequency; // Hz
    double phase = 0.0;                  // radians, 0 <= phase < 2 pi
    double increment = 0.0;              // radians per sample, 0..pi
    double lastOutput = 0.0;             // integrator state of the band-limited triangle

protected:
    // Next uniform draw in [-0.125, 0.125).
    double nextNoise() noexcept { return nextUnitFloat() * 0.25 - 0.125; }

    // The framework generator's step and nextFloat() (RandomSequence's arithmetic) on the
    // oscillator's own seed, inlined for the four draws per voice and sample. It gives exactly the
    // framework's sequence for the same seed.
    float nextUnitFloat() noexcept
    {
        noiseSeed = (juce::int64) RandomSequence::jumped ((juce::uint64) noiseSeed, RandomSequence::jump (1));
        return RandomSequence::unitFloat ((juce::uint64) noiseSeed);
    }

    // Moves the noise generator on by count draws at once: the state count nextNoise() calls would
    // leave (exact integer arithmetic).
    void skipNoise (int count) noexcept
    {
        noiseSeed = (juce::int64) RandomSequence::jumped ((juce::uint64) noiseSeed, count);
    }

    // Advances the phase by one increment, folding it back into 0..2 pi.
    void advancePhase() noexcept
    {
        phase += increment;
        while (phase >= period)
            phase -= period;
    }

    // State of the noise generator; the constructor seeds it randomly, as juce::Random() would.
    juce::int64 noiseSeed = 1;
};
