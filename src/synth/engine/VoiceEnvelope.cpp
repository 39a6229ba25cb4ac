/*
 * Keeps the envelope's stage times and their one-pole coefficients, and moves its stage on
 * note-on, note-off and reset. The per-sample curve in nextSample reads the coefficients and
 * attackBase worked out here. prepare puts every time back to its default, and each setter
 * recomputes only its own stage.
 */
#include "synth/engine/VoiceEnvelope.h"

#include <cmath>

VoiceEnvelope::VoiceEnvelope()
{
    // Fills the coefficients at the default rate so the envelope can run before the first prepare.
    prepare (sampleRate);
}

void VoiceEnvelope::prepare (double newSampleRate) noexcept
{
    // A rate of zero or less keeps the previous rate.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    attackSeconds = defaultAttackSeconds;
    decaySeconds = defaultDecaySeconds;
    releaseSeconds = defaultReleaseSeconds;
    attackCoefficient = coefficientFor (attackSeconds, attackTargetRatio);
    attackBase = (1.0 - attackCoefficient) * (1.0 + attackTargetRatio);
    decayCoefficient = coefficientFor (decaySeconds, decayReleaseTargetRatio);
    releaseCoefficient = coefficientFor (releaseSeconds, decayReleaseTargetRatio);
}

double VoiceEnvelope::coefficientFor (double seconds, double targetRatio) const noexcept
{
    const double samples = seconds * sampleRate;
    if (!(samples > 0.0) || !std::isfinite (samples))
        return 0.0; // the stage is skipped; the coefficient is never used
    // Solves c^samples = ratio / (1 + ratio), so the gap to the aim point shrinks from one step
    // plus the ratio to the ratio alone in exactly `samples` steps.
    return std::exp (-std::log ((targetRatio + 1.0) / targetRatio) / samples);
}

void VoiceEnvelope::setAttackTime (double seconds) noexcept
{
    if (seconds == attackSeconds)
        return;
    attackSeconds = seconds;
    attackCoefficient = coefficientFor (seconds, attackTargetRatio);
    attackBase = (1.0 - attackCoefficient) * (1.0 + attackTargetRatio);
}

void VoiceEnvelope::setDecayTime (double seconds) noexcept
{
    if (seconds == decaySeconds)
        return;
    decaySeconds = seconds;
    decayCoefficient = coefficientFor (seconds, decayReleaseTargetRatio);
}

void VoiceEnvelope::setReleaseTime (double seconds) noexcept
{
    if (seconds == releaseSeconds)
        return;
    releaseSeconds = seconds;
    releaseCoefficient = coefficientFor (seconds, decayReleaseTargetRatio);
}

void VoiceEnvelope::noteOn() noexcept
{
    stage = Stage::attack;
}

void VoiceEnvelope::noteOff() noexcept
{
    if (stage == Stage::idle)
        return;

    // With no release time, the voice falls silent at once.
    if (releaseSeconds > 0.0)
    {
        stage = Stage::release;
    }
    else
    {
        stage = Stage::idle;
        level = 0.0;
    }
}

void VoiceEnvelope::reset() noexcept
{
    stage = Stage::idle;
    level = 0.0;
}
