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

    // With both smoothers resting on their targets every sample's controls depend on its own inputs
    // alone (and the sweep factor on the envelope amount before it), so they are worked out in
    // vector passes. While a smoother glides, sample by sample.
    const double followTarget = keyFollow ? 1.0 : 0.0;
    if (keyFollowSmoother.isSmoothing() || keyFollowSmoother.getTargetValue() != followTarget ||
        noteSmoother.isSmoothing() || noteSmoother.getTargetValue() != noteFrequencyHz)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            updateCutoff (baseCutoffsHz[i], envelopeAmounts[i], keyFollow, noteFrequencyHz);
            runCoefficients[i] = coefficientsFor (resonances[i]);
            stepSelfOscillation (sine, i);
        }
        return;
    }

    for (int done = 0; done < numSamples; done += movingChunk)
        processMovingControls (baseCutoffsHz + done, envelopeAmounts + done, resonances + done, followTarget,
                               noteFrequencyHz, runCoefficients + done,
                               sine != nullptr ? sine + done : nullptr,
                               std::min (movingChunk, numSamples - done));
}

void VoiceFilter::processMovingControls (const float* baseCutoffsHz, const double* envelopeAmounts,
                                         const float* resonances, double follow, double noteFrequencyHz,
                                         Coefficients* runCoefficients, double* sine, int numSamples) noexcept
{
    // updateCutoff's, setCutoff's, coefficientsFor's and updateCoefficients' arithmetic, the same
    // operations in the same order, so every sample gets exactly their numbers. Whatever those keep
    // (cutoff, gain, increment, coefficients) is a function of the sample's cutoff and damping
    // alone, so working it out afresh gives what a kept copy would have held.
    double sweeps[movingChunk];
    double cutoffs[movingChunk];
    double gains[movingChunk];
    double dampings[movingChunk];

    // The sweep factor: the library's exponential wherever the envelope amount changes.
    double amount = sweepAmount;
    double factor = sweepFactor;
    for (int i = 0; i < numSamples; ++i)
    {
        if (!(envelopeAmounts[i] == amount))
        {
            amount = envelopeAmounts[i];
            factor = std::exp2 (envelopeOctaves * amount);
        }
        sweeps[i] = factor;
    }
    sweepAmount = amount;
    sweepFactor = factor;

    using D2 = FastMath::Double2;
    const auto splat = [] (double x) { return D2{ x, x }; };
    const D2 one = splat (1.0), two = splat (2.0), followLanes = splat (follow),
             note = splat (noteFrequencyHz), scale = splat (keyFollowScale),
             ceiling = splat (maxCutoffOfNyquist * halfSampleRate), floorHz = splat (minCutoffHz),
             dampingFloor = splat (minimumDamping), pi = splat (juce::MathConstants<double>::pi),
             rate = splat (sampleRate);

    const auto controlsAt =
        [&] (D2 base, D2 sweep, D2 resonance, D2& hz, D2& g, D2& damping, D2& b0, D2& a1, D2& a2)
    {
        const D2 tracked = (one - followLanes) * base + followLanes * base * scale * note;
        hz = sweep * tracked;
        hz = hz > ceiling ? ceiling : hz;
        hz = hz > floorHz ? hz : floorHz; // a NaN falls to the floor
        g = FastMath::tan (pi * hz / rate);
        damping = two * (one - resonance);
        damping = damping > dampingFloor ? damping : dampingFloor;
        const D2 g2 = g * g;
        const D2 a = one + damping * g + g2;
        b0 = g2 / a;
        a1 = two * (g2 - one) / a;
        a2 = (one - damping * g + g2) / a;
    };

    int i = 0;
    for (; i + 2 <= numSamples; i += 2)
    {
        D2 hz, g, damping, b0, a1, a2;
        controlsAt (D2{ baseCutoffsHz[i], baseCutoffsHz[i + 1] }, D2{ sweeps[i], sweeps[i + 1] },
                    D2{ resonances[i], resonances[i + 1] }, hz, g, damping, b0, a1, a2);
        for (int lane = 0; lane < 2; ++lane)
        {
            cutoffs[i + lane] = hz[lane];
            gains[i + lane] = g[lane];
            dampings[i + lane] = damping[lane];
            runCoefficients[i + lane] = { b0[lane], 2.0 * b0[lane], a1[lane], a2[lane] };
        }
    }
    if (i < numSamples)
    {
        D2 hz, g, damping, b0, a1, a2;
        controlsAt (splat (baseCutoffsHz[i]), splat (sweeps[i]), splat (resonances[i]), hz, g, damping, b0,
                    a1, a2);
        cutoffs[i] = hz[0];
        gains[i] = g[0];
        dampings[i] = damping[0];
        runCoefficients[i] = { b0[0], 2.0 * b0[0], a1[0], a2[0] };
    }

    // The whistle steps by each sample's own increment.
    double phase = sinePhase;
    double offset = phaseOffset;
    double increment = sineIncrement;
    for (int k = 0; k < numSamples; ++k)
    {
        increment = cutoffs[k] * (double) sineTableSize / sampleRate;
        phase = wrapSinePhase (phase + (offset + increment));
        offset = 0.0;
        if (sine != nullptr)
            sine[k] = sineAt (phase);
    }
    sinePhase = phase;
    phaseOffset = offset;

    const int last = numSamples - 1;
    cutoff = cutoffs[last];
    prewarpedGain = gains[last];
    sineIncrement = increment;
    coefficients = runCoefficients[last];
    coefficientDamping = dampings[last];
    coefficientsValid = true;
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

    // Moving controls usually move at the end of the run too: a quick look there first.
    if (numSamples > 0 &&
        (moves (splat (baseCutoffsHz[numSamples - 1]), splat (envelopeAmounts[numSamples - 1]),
                splat (resonances[numSamples - 1]))[0]) != 0.0)
        return false;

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
