#include "synth/PolyBLEPOscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wraps a normalised phase into 0..1.
inline double wrapUnit (double t) noexcept
{
    return t - std::floor (t);
}

// Above this coefficient the triangle's leaky integrator stops being a low-pass: its pole turns
// negative and boosts the top of the spectrum, and from 2 on it grows without bound. Increments reach
// it only above sampleRate / 2 pi (about 7 kHz at 44.1 kHz), where the shape no longer matters but the
// level does.
constexpr double maxIntegratorCoefficient = 1.0;
} // namespace

double PolyBLEPOscillator::polyBlep (double t, double dt) noexcept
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

double PolyBLEPOscillator::nextSample() noexcept
{
    const double t = phase / period;
    const double dt = increment / period;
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
            out = (phase < halfPeriod ? -1.0 : 1.0) - polyBlep (t, dt) + polyBlep (wrapUnit (t + 0.5), dt);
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
