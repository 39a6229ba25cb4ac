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
        if (waveform == triangle)
            return renderSampleOf<triangle> (increment, pulseWidth);

        switch (waveform)
        {
            case saw:
                return renderSampleOf<saw> (increment, pulseWidth);
            case square:
                return renderSampleOf<square> (increment, pulseWidth);
            case narrowPulse:
                return renderSampleOf<narrowPulse> (increment, pulseWidth);
            case variablePulse:
                return renderSampleOf<variablePulse> (increment, pulseWidth);
            case noise:
                return renderSampleOf<noise> (increment, pulseWidth);
            case sine:
                return renderSampleOf<sine> (increment, pulseWidth);
            default:
                break;
        }

        // No waveform selected: the noise floor alone.
        const double out = noiseLevel * nextNoise();
        advancePhase();
        return out;
    }

    // numSamples outputs, sample for sample what renderSample() gives with setFrequency applied
    // before each: increments[i] is the sample's increment (as the three-argument setFrequency
    // works it out), widths[i] its pulse width (read only by the variable pulse; may be null
    // otherwise). `frequency` is left at lastFrequencyHz. The waveform is looked at once per run, so
    // the per-sample loop carries no choice of shape.
    void renderRun (const double* increments, const float* widths, double* out, int numSamples,
                    double lastFrequencyHz) noexcept
    {
        switch (waveform)
        {
            case triangle:
                renderRunOf<triangle> (increments, widths, out, numSamples);
                break;
            case saw:
                renderRunOf<saw> (increments, widths, out, numSamples);
                break;
            case square:
                renderRunOf<square> (increments, widths, out, numSamples);
                break;
            case narrowPulse:
                renderRunOf<narrowPulse> (increments, widths, out, numSamples);
                break;
            case variablePulse:
                renderRunOf<variablePulse> (increments, widths, out, numSamples);
                break;
            case noise:
                renderRunOf<noise> (increments, widths, out, numSamples);
                break;
            case sine:
                renderRunOf<sine> (increments, widths, out, numSamples);
                break;
            default:
                for (int i = 0; i < numSamples; ++i)
                {
                    increment = increments[i];
                    out[i] = renderSample();
                }
                break;
        }

        frequency = lastFrequencyHz;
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

    // renderRun for this oscillator and a second one in the same loop, so the two oscillators' sample
    // to sample chains (phase, noise) overlap instead of one waiting for the other. Each gets exactly
    // what its own renderRun gives; the second one reads no widths.
    void renderRunWith (PolyBLEPOscillator& second, const double* increments, const float* widths,
                        double* out, double lastFrequencyHz, const double* secondIncrements,
                        double* secondOut, double secondLastFrequencyHz, int numSamples) noexcept
    {
        switch (waveform)
        {
            case triangle:
                renderPairOf<triangle> (second, increments, widths, out, secondIncrements, secondOut,
                                        numSamples);
                break;
            case saw:
                renderPairOf<saw> (second, increments, widths, out, secondIncrements, secondOut, numSamples);
                break;
            case square:
                renderPairOf<square> (second, increments, widths, out, secondIncrements, secondOut,
                                      numSamples);
                break;
            case narrowPulse:
                renderPairOf<narrowPulse> (second, increments, widths, out, secondIncrements, secondOut,
                                           numSamples);
                break;
            case variablePulse:
                renderPairOf<variablePulse> (second, increments, widths, out, secondIncrements, secondOut,
                                             numSamples);
                break;
            case noise:
                renderPairOf<noise> (second, increments, widths, out, secondIncrements, secondOut,
                                     numSamples);
                break;
            case sine:
                renderPairOf<sine> (second, increments, widths, out, secondIncrements, secondOut, numSamples);
                break;
            default:
                renderRun (increments, widths, out, numSamples, lastFrequencyHz);
                second.renderRun (secondIncrements, nullptr, secondOut, numSamples, secondLastFrequencyHz);
                return;
        }

        frequency = lastFrequencyHz;
        second.frequency = secondLastFrequencyHz;
    }

    // numSamples of skipSample() with the given per-sample increments (0..pi, see renderRun);
    // `frequency` is left at lastFrequencyHz. The noise generator jumps over the run in one step, and
    // the increments are summed four ways at once and folded back into the cycle once, so the phase
    // lands within 1e-12 rad of the sample-by-sample sum (the same angle up to rounding; the
    // triangle, whose output is its state, still goes sample by sample).
    void skipRun (const double* increments, int numSamples, double lastFrequencyHz) noexcept
    {
        if (waveform == triangle)
        {
            for (int i = 0; i < numSamples; ++i)
                renderSampleOf<triangle> (increments[i], pulseWidth);
        }
        else if (numSamples > 0)
        {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            int i = 0;
            for (; i + 4 <= numSamples; i += 4)
            {
                s0 += increments[i];
                s1 += increments[i + 1];
                s2 += increments[i + 2];
                s3 += increments[i + 3];
            }
            for (; i < numSamples; ++i)
                s0 += increments[i];

            double p = phase + ((s0 + s1) + (s2 + s3));
            if (p >= period)
                p -= period * std::floor (p / period);
            if (p < 0.0) // rounding just below a whole number of cycles
                p += period;
            if (!(p < period))
                p = 0.0;
            phase = p;
            increment = increments[numSamples - 1];
            skipNoise (numSamples);
        }

        frequency = lastFrequencyHz;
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

    // One sample of a fixed shape at the given increment and pulse width; advances the phase (and
    // the triangle's integrator, or the noise generator).
    template <int shape>
    forcedinline double renderSampleOf (double inc, float width) noexcept
    {
        increment = inc;
        const double t = phase * inversePeriod;
        const double dt = inc * inversePeriod;

        if constexpr (shape == triangle)
        {
            // Integrate a band-limited square; no noise floor on this one.
            const double sq = phase < halfPeriod ? -1.0 : 1.0;
            const double v = sq - polyBlep (t, dt) + polyBlep (wrapUnit (t + 0.5), dt);
            const double a = std::min (inc, maxIntegratorCoefficient);
            const double out = a * v + (1.0 - a) * lastOutput;
            lastOutput = out;
            advancePhase();
            return out;
        }
        else
        {
            const double n = nextNoise();
            double out = 0.0;

            if constexpr (shape == saw)
                out = 2.0 * t - 1.0 - polyBlep (t, dt);
            else if constexpr (shape == square)
                out =
                    (phase < halfPeriod ? -1.0 : 1.0) - polyBlep (t, dt) + polyBlep (wrapUnit (t + 0.5), dt);
            else if constexpr (shape == narrowPulse)
                // Low for the first eighth; the rising edge sits at t = 0.125.
                out = (phase < halfPeriod * 0.25 ? -1.0 : 1.0) - polyBlep (t, dt) +
                      polyBlep (wrapUnit (t + 0.875), dt);
            else if constexpr (shape == variablePulse)
            {
                const double w = width;
                out = (phase < halfPeriod * w ? -1.0 : 1.0) - polyBlep (t, dt) +
                      polyBlep (wrapUnit (t + 1.0 - 0.5 * w), dt);
            }
            else if constexpr (shape == noise)
                out = noiseWaveGain * n;
            else if constexpr (shape == sine)
                out = std::sin (phase);

            out += noiseLevel * n;
            advancePhase();
            return out;
        }
    }

    // Takes the running state (phase, increment, integrator, noise generator) of a local copy that
    // rendered a run.
    void keepStateOf (const PolyBLEPOscillator& local) noexcept
    {
        phase = local.phase;
        increment = local.increment;
        lastOutput = local.lastOutput;
        noiseSeed = local.noiseSeed;
    }

    // A run of one shape; the state travels in locals so nothing is reloaded after each store.
    template <int shape>
    void renderRunOf (const double* increments, const float* widths, double* out, int numSamples) noexcept
    {
        PolyBLEPOscillator local (*this);
        for (int i = 0; i < numSamples; ++i)
            out[i] = local.renderSampleOf<shape> (increments[i], shape == variablePulse ? widths[i] : 0.0f);
        keepStateOf (local);
        if constexpr (shape == variablePulse)
            pulseWidth = numSamples > 0 ? widths[numSamples - 1] : pulseWidth;
    }

    // Both oscillators of renderRunWith; the first has a fixed shape.
    template <int shape>
    void renderPairOf (PolyBLEPOscillator& second, const double* increments, const float* widths, double* out,
                       const double* secondIncrements, double* secondOut, int numSamples) noexcept
    {
        PolyBLEPOscillator a (*this), b (second);
        for (int i = 0; i < numSamples; ++i)
        {
            out[i] = a.renderSampleOf<shape> (increments[i], shape == variablePulse ? widths[i] : 0.0f);
            b.increment = secondIncrements[i];
            secondOut[i] = b.renderSample();
        }
        keepStateOf (a);
        second.keepStateOf (b);
        if constexpr (shape == variablePulse)
            pulseWidth = numSamples > 0 ? widths[numSamples - 1] : pulseWidth;
    }

    // Wraps a normalised phase into 0..1. The shifted phases the pulses read lie in 0..2, where one
    // comparison gives exactly what t - floor (t) gives.
    static double wrapUnit (double t) noexcept
    {
        if (t >= 0.0 && t < 2.0)
            return t >= 1.0 ? t - 1.0 : t;
        return t - std::floor (t);
    }
};
