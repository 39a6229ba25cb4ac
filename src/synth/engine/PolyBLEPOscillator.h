#pragma once

#include "synth/engine/Oscillator.h"

#include <algorithm>
#include <cmath>

// The voices' audio oscillator: the same seven waveforms as Oscillator, with every hard step of the
// saw and pulse shapes smoothed by a two-sample polynomial band-limited step (PolyBLEP), so high notes
// alias far less. The triangle is a leaky integration of the corrected square, which keeps its
// harmonics falling at 12 dB per octave.
//
// Header-only: every voice runs four of these per sample, so the compiler should see the whole
// sample computation where the voice calls it.
class PolyBLEPOscillator final : public Oscillator
{
public:
    PolyBLEPOscillator() = default;

    // Returns the next band-limited output sample (about -1..1) and advances the phase.
    double nextSample() noexcept override { return renderSample(); }

    // The same as nextSample(), always inlined: the voices call it twice per sample.
    forcedinline double renderSample() noexcept
    {
        const double t = phase * inversePeriod;
        const double dt = increment * inversePeriod;
        double out = 0.0;

        if (waveform == triangle)
        {
            // Integrate a band-limited square; no noise floor on this one.
            const double sq = phase < halfPeriod ? -1.0 : 1.0;
            const double v = sq - polyBlep (t, dt) + polyBlep (wrapUnit (t + 0.5), dt);
            const double a = std::min (increment, maxIntegratorCoefficient);
            out = a * v + (1.0 - a) * lastOutput;
            lastOutput = out;
            advancePhase();
            return out;
        }

        const double n = nextNoise();

        switch (waveform)
        {
            case saw:
                out = 2.0 * t - 1.0 - polyBlep (t, dt);
                break;
            case square:
                out =
                    (phase < halfPeriod ? -1.0 : 1.0) - polyBlep (t, dt) + polyBlep (wrapUnit (t + 0.5), dt);
                break;
            case narrowPulse:
                // Low for the first eighth; the rising edge sits at t = 0.125.
                out = (phase < halfPeriod * 0.25 ? -1.0 : 1.0) - polyBlep (t, dt) +
                      polyBlep (wrapUnit (t + 0.875), dt);
                break;
            case variablePulse:
            {
                const double w = pulseWidth;
                out = (phase < halfPeriod * w ? -1.0 : 1.0) - polyBlep (t, dt) +
                      polyBlep (wrapUnit (t + 1.0 - 0.5 * w), dt);
                break;
            }
            case noise:
                out = noiseWaveGain * n;
                break;
            case sine:
                out = std::sin (phase);
                break;
            default:
                break;
        }

        out += noiseLevel * n;
        advancePhase();
        return out;
    }

    // Moves on by one sample exactly as nextSample() would (phase, noise generator and the triangle's
    // integrator) without computing an output that nobody will hear. For a triangle the output is
    // part of the state, so it is computed anyway.
    void skipSample() noexcept
    {
        if (waveform == triangle)
        {
            renderSample();
            return;
        }

        nextNoise();
        advancePhase();
    }

    // Polynomial step residual at normalised phase t (0..1) for a normalised increment dt (0..0.5):
    // non-zero only within one increment on either side of the step at t = 0.
    static double polyBlep (double t, double dt) noexcept
    {
        if (t < dt)
        {
            const double u = t / dt;
            return u + u - u * u - 1.0;
        }

        if (t > 1.0 - dt)
        {
            const double u = (t - 1.0) / dt;
            return u * u + u + u + 1.0;
        }

        return 0.0;
    }

private:
    // Above this coefficient the triangle's leaky integrator stops being a low-pass: its pole turns
    // negative and boosts the top of the spectrum, and from 2 on it grows without bound. Increments
    // reach it only above sampleRate / 2 pi (about 7 kHz at 44.1 kHz), where the shape no longer
    // matters but the level does.
    static constexpr double maxIntegratorCoefficient = 1.0;

    // Wraps a normalised phase into 0..1. The shifted phases the pulses read lie in 0..2, where one
    // comparison gives exactly what t - floor (t) gives.
    static double wrapUnit (double t) noexcept
    {
        if (t >= 0.0 && t < 2.0)
            return t >= 1.0 ? t - 1.0 : t;
        return t - std::floor (t);
    }
};
