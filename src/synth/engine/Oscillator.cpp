/*
 * Produces one sample at a time of the selected waveform from a phase that advancePhase moves on,
 * and adds a noise component at noiseLevel to every waveform. The sample rate is a static shared
 * by all oscillators. The increment is recomputed from frequency only in the constructor and in
 * updateIncrement.
 */
#include "synth/engine/Oscillator.h"

#include <algorithm>
#include <cmath>

double Oscillator::mSampleRate = 44100.0;

Oscillator::Oscillator()
    : noiseSeed (juce::Random().getSeed())
{
    increment = incrementFor (frequency);
}

void Oscillator::updateIncrement() noexcept
{
    increment = incrementFor (frequency);
}

void Oscillator::setWaveform (int newWaveform) noexcept
{
    waveform = juce::jlimit (0, numWaveforms - 1, newWaveform);
}

void Oscillator::resetPhase() noexcept
{
    phase = 0.0;
    lastOutput = 0.0;
}

double Oscillator::nextSample() noexcept
{
    // Drawn before the switch so the noise waveform and the added noise use the same value for
    // this sample.
    const double n = nextNoise();
    double out = 0.0;

    switch (waveform)
    {
        case triangle:
            // Phase 0 gives +1, half a period gives -1, and a full period gives +1 again.
            out = 2.0 * (std::abs (2.0 * phase / period - 1.0) - 0.5);
            break;
        case saw:
            out = 2.0 * phase / period - 1.0;
            break;
        case square:
            out = phase < halfPeriod ? -1.0 : 1.0;
            break;
        case narrowPulse:
            out = phase < 0.25 * halfPeriod ? -1.0 : 1.0; // low for 1/8 of the cycle
            break;
        case variablePulse:
            // A pulseWidth of 0.5 keeps the output low for the first quarter of the period.
            out = phase < static_cast<double> (pulseWidth) * halfPeriod ? -1.0 : 1.0;
            break;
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
    // The sample is computed from the phase before it advances, so the first sample after
    // resetPhase is taken at phase 0.
    advancePhase();
    return out;
}
