#include "synth/VoiceFilter.h"

#include "common/dsp/SineTable.h"

#include <cmath>

VoiceFilter::VoiceFilter()
{
    prepare (sampleRate);
}

void VoiceFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
    halfSampleRate = sampleRate * 0.5;

    keyFollowSmoother.reset (sampleRate, smoothingSeconds);
    keyFollowSmoother.setTargetValue (0.0);
    noteSmoother.reset (sampleRate, smoothingSeconds);
    noteSmoother.setTargetValue (keyFollowReferenceHz);
    reset();
}

void VoiceFilter::reset() noexcept
{
    first = {};
    second = {};
    sinePhase = 0.0;
    phaseOffset = 0.0;
}

double VoiceFilter::updateCutoff (double baseCutoffHz, double envelopeAmount, bool keyFollow,
                                  double noteFrequencyHz) noexcept
{
    keyFollowSmoother.setTargetValue (keyFollow ? 1.0 : 0.0);
    noteSmoother.setTargetValue (noteFrequencyHz);
    const double follow = keyFollowSmoother.getNextValue();
    const double note = noteSmoother.getNextValue();

    // With key follow the cutoff tracks the note: an 18 kHz setting sits 128 x above the note.
    const double tracked = (1.0 - follow) * baseCutoffHz + follow * baseCutoffHz * keyFollowScale * note;
    double hz = std::exp2 (envelopeOctaves * envelopeAmount) * tracked;

    // Written so that a NaN falls to the floor.
    const double ceiling = maxCutoffOfNyquist * halfSampleRate;
    if (hz > ceiling)
        hz = ceiling;
    if (!(hz > minCutoffHz))
        hz = minCutoffHz;

    cutoff = hz;
    return cutoff;
}

double VoiceFilter::processSample (double input, double resonance) noexcept
{
    double damping = 2.0 * (1.0 - resonance);
    if (!(damping > minimumDamping))
        damping = minimumDamping;

    // Bilinear two-pole low-pass, prewarped so the corner lands on the cutoff.
    const double g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const double g2 = g * g;
    const double a = 1.0 + damping * g + g2;
    const double b0 = g2 / a;
    const double b1 = 2.0 * b0;
    const double a1 = 2.0 * (g2 - 1.0) / a;
    const double a2 = (1.0 - damping * g + g2) / a;

    const double y1 = b0 * input + first.s1;
    first.s1 = b1 * input - a1 * y1 + first.s2;
    first.s2 = b0 * input - a2 * y1;

    // The second section saturates inside its own loop: resonance rings up to tanh's ceiling.
    const double y2 = std::tanh (b0 * y1 + second.s1);
    second.s1 = b1 * y1 - a1 * y2 + second.s2;
    second.s2 = b0 * y1 - a2 * y2;

    return y2;
}

double VoiceFilter::nextSelfOscillationSample() noexcept
{
    const double size = (double) sineTableSize;
    const double increment = cutoff * size / sampleRate;

    sinePhase += phaseOffset + increment;
    phaseOffset = 0.0;
    if (!std::isfinite (sinePhase))
        sinePhase = 0.0;
    else if (sinePhase >= size || sinePhase < 0.0)
        sinePhase -= size * std::floor (sinePhase / size);

    auto index = (int) sinePhase;
    if (index >= sineTableSize || index < 0) // rounding at the very top of the range
        index = 0;
    return (double) getSineTable()[(size_t) index];
}
