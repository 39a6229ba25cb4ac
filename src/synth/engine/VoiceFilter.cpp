#include "synth/engine/VoiceFilter.h"

#include "common/dsp/SampleRateScaling.h"

#include <algorithm>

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

void VoiceFilter::processControlRun (const float* baseCutoffsHz, const double* envelopeAmounts,
                                     const float* resonances, bool keyFollow, double noteFrequencyHz,
                                     Coefficients* runCoefficients, double* sine, int numSamples) noexcept
{
    if (controlsHold (baseCutoffsHz, envelopeAmounts, resonances, keyFollow, noteFrequencyHz, numSamples))
    {
        std::fill (runCoefficients, runCoefficients + numSamples, coefficients);
        if (sine != nullptr)
            renderSteadySine (sine, numSamples);
        else
            skipSteadySine (numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        updateCutoff (baseCutoffsHz[i], envelopeAmounts[i], keyFollow, noteFrequencyHz);
        runCoefficients[i] = coefficientsFor (resonances[i]);
        stepSelfOscillation (sine, i);
    }
}

bool VoiceFilter::controlsHold (const float* baseCutoffsHz, const double* envelopeAmounts,
                                const float* resonances, bool keyFollow, double noteFrequencyHz,
                                int numSamples) const noexcept
{
    // The smoothers at rest on these targets give their targets at every sample; so does the sweep
    // factor while the envelope amount equals the one it was worked out for.
    const double followTarget = keyFollow ? 1.0 : 0.0;
    if (!coefficientsValid || keyFollowSmoother.isSmoothing() ||
        keyFollowSmoother.getTargetValue() != followTarget || noteSmoother.isSmoothing() ||
        noteSmoother.getTargetValue() != noteFrequencyHz)
        return false;

    // updateCutoff's and coefficientsFor's arithmetic on two samples at a time, the same operations
    // in the same order, without branches, counting the samples where anything would move.
    using D2 = FastMath::Double2;
    const auto splat = [] (double x) { return D2{ x, x }; };
    const D2 one = splat (1.0), zero = splat (0.0), two = splat (2.0), follow = splat (followTarget),
             note = splat (noteFrequencyHz), ceiling = splat (maxCutoffOfNyquist * halfSampleRate),
             floorHz = splat (minCutoffHz), dampingFloor = splat (minimumDamping),
             sweep = splat (sweepFactor), heldAmount = splat (sweepAmount), storedCutoff = splat (cutoff),
             storedDamping = splat (coefficientDamping), scale = splat (keyFollowScale);

    const auto moves = [&] (D2 base, D2 amount, D2 q)
    {
        const D2 tracked = (one - follow) * base + follow * base * scale * note;
        D2 h = sweep * tracked;
        h = h > ceiling ? ceiling : h;
        h = h > floorHz ? h : floorHz;
        D2 d = two * (one - q);
        d = d > dampingFloor ? d : dampingFloor;
        return (amount != heldAmount) | (h != storedCutoff) | (d != storedDamping) ? one : zero;
    };

    D2 moved = zero; // lane by lane
    int i = 0;
    for (; i + 2 <= numSamples; i += 2)
        moved +=
            moves (D2{ baseCutoffsHz[i], baseCutoffsHz[i + 1] },
                   D2{ envelopeAmounts[i], envelopeAmounts[i + 1] }, D2{ resonances[i], resonances[i + 1] });
    if (i < numSamples)
        moved += moves (splat (baseCutoffsHz[i]), splat (envelopeAmounts[i]), splat (resonances[i]));

    return moved[0] + moved[1] == 0.0;
}

void VoiceFilter::renderSteadySine (double* sine, int numSamples) noexcept
{
    // nextSelfOscillationSample's steps with the phase kept in a register.
    double phase = sinePhase;
    double step = phaseOffset + sineIncrement;
    const double steadyStep = 0.0 + sineIncrement;
    phaseOffset = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        phase = wrapSinePhase (phase + step);
        step = steadyStep;
        sine[i] = sineAt (phase);
    }
    sinePhase = phase;
}

void VoiceFilter::skipSteadySine (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // All the run's steps at once instead of one addition per sample: the phase lands within
    // 1e-9 of a table point of where the additions would leave it (each addition rounds by at most
    // half a unit in the last place of a phase below the table size, and the product and the final
    // fold round once each).
    const double steps = (phaseOffset + sineIncrement) + (double) (numSamples - 1) * sineIncrement;
    phaseOffset = 0.0;
    sinePhase = wrapSinePhase (sinePhase + steps);
}
