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
    // The smoothers at rest on these targets give their targets at every sample; so does the sweep
    // factor while the envelope amount equals the one it was worked out for.
    const double followTarget = keyFollow ? 1.0 : 0.0;
    const bool smoothersRest =
        !keyFollowSmoother.isSmoothing() && keyFollowSmoother.getTargetValue() == followTarget &&
        !noteSmoother.isSmoothing() && noteSmoother.getTargetValue() == noteFrequencyHz;
    using D2 = FastMath::Double2;
    const D2 one = { 1.0, 1.0 };
    const D2 zero = {};
    const D2 heldAmount = { sweepAmount, sweepAmount };
    D2 sweepMoves = zero; // counts the samples whose amount differs, lane by lane
    int i = 0;
    for (; i + 2 <= numSamples; i += 2)
        sweepMoves += D2{ envelopeAmounts[i], envelopeAmounts[i + 1] } == heldAmount ? zero : one;
    for (; i < numSamples; ++i)
        sweepMoves[0] += envelopeAmounts[i] == sweepAmount ? 0.0 : 1.0;

    if (!smoothersRest || sweepMoves[0] + sweepMoves[1] != 0.0)
    {
        for (i = 0; i < numSamples; ++i)
        {
            updateCutoff (baseCutoffsHz[i], envelopeAmounts[i], keyFollow, noteFrequencyHz);
            runCoefficients[i] = coefficientsFor (resonances[i]);
            stepSelfOscillation (sine, i);
        }
        return;
    }

    // updateCutoff's and coefficientsFor's arithmetic on two samples at a time, the same operations
    // in the same order, without branches: is every sample's cutoff and damping the stored one?
    const D2 follow = { followTarget, followTarget };
    const D2 note = { noteFrequencyHz, noteFrequencyHz };
    const D2 ceiling = { maxCutoffOfNyquist * halfSampleRate, maxCutoffOfNyquist * halfSampleRate };
    const D2 floorHz = { minCutoffHz, minCutoffHz };
    const D2 dampingFloor = { minimumDamping, minimumDamping };
    const D2 sweep = { sweepFactor, sweepFactor };
    const D2 storedCutoff = { cutoff, cutoff };
    const D2 storedDamping = { coefficientDamping, coefficientDamping };
    const D2 two = { 2.0, 2.0 };
    const D2 scale = { keyFollowScale, keyFollowScale };

    const auto cutoffAndDampingMove = [&] (D2 base, D2 q)
    {
        const D2 tracked = (one - follow) * base + follow * base * scale * note;
        D2 h = sweep * tracked;
        h = h > ceiling ? ceiling : h;
        h = h > floorHz ? h : floorHz;
        D2 d = two * (one - q);
        d = d > dampingFloor ? d : dampingFloor;
        return (h != storedCutoff) | (d != storedDamping) ? one : zero;
    };

    D2 moved = zero; // counts the samples that move, lane by lane
    for (i = 0; i + 2 <= numSamples; i += 2)
        moved += cutoffAndDampingMove (D2{ baseCutoffsHz[i], baseCutoffsHz[i + 1] },
                                       D2{ resonances[i], resonances[i + 1] });
    if (i < numSamples)
        moved += cutoffAndDampingMove (D2{ baseCutoffsHz[i], baseCutoffsHz[i] },
                                       D2{ resonances[i], resonances[i] });

    if (coefficientsValid && moved[0] + moved[1] == 0.0)
    {
        std::fill (runCoefficients, runCoefficients + numSamples, coefficients);
        if (sine != nullptr)
            renderSteadySine (sine, numSamples);
        else
            skipSteadySine (numSamples);
        return;
    }

    for (i = 0; i < numSamples; ++i)
    {
        updateCutoff (baseCutoffsHz[i], envelopeAmounts[i], keyFollow, noteFrequencyHz);
        runCoefficients[i] = coefficientsFor (resonances[i]);
        stepSelfOscillation (sine, i);
    }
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
