#include "synth/engine/VoiceFilter.h"

#include "common/dsp/SampleRateScaling.h"

VoiceFilter::VoiceFilter()
    : sineTableData (getSineTable().data())
{
    prepare (sampleRate);
}

void VoiceFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
    halfSampleRate = sampleRate * 0.5;
    saturationWeight = sampleRate > SampleRateScaling::referenceRate
                           ? juce::square (SampleRateScaling::referenceRate / sampleRate)
                           : 1.0;

    keyFollowSmoother.reset (sampleRate, smoothingSeconds);
    keyFollowSmoother.setTargetValue (0.0);
    noteSmoother.reset (sampleRate, smoothingSeconds);
    noteSmoother.setTargetValue (keyFollowReferenceHz);
    // The same cutoff means something else at a new rate, and may now lie above its ceiling.
    setCutoff (juce::jlimit (minCutoffHz, maxCutoffOfNyquist * halfSampleRate, cutoff));
    reset();
}

void VoiceFilter::reset() noexcept
{
    first = {};
    second = {};
    sinePhase = 0.0;
    phaseOffset = 0.0;
}

void VoiceFilter::setCutoff (double hz) noexcept
{
    cutoff = hz;

    // Bilinear two-pole low-pass, prewarped so the corner lands on the cutoff. The cutoff is held at
    // or below 0.92 x Nyquist, so the argument stays inside the rational tangent's range (0.46 pi),
    // where it is within 1e-8 of the library's.
    prewarpedGain = FastMath::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    sineIncrement = cutoff * (double) sineTableSize / sampleRate;
    coefficientsValid = false;
}

void VoiceFilter::updateCoefficients (double damping) noexcept
{
    const double g = prewarpedGain;
    const double g2 = g * g;
    const double a = 1.0 + damping * g + g2;
    coefficients.b0 = g2 / a;
    coefficients.b1 = 2.0 * coefficients.b0;
    coefficients.a1 = 2.0 * (g2 - 1.0) / a;
    coefficients.a2 = (1.0 - damping * g + g2) / a;

    coefficientDamping = damping;
    coefficientsValid = true;
}
