/*
 * Produces an exponential ADSR level per sample. Each stage heads for a target beyond its end by a
 * target ratio, using a one-pole coefficient derived from the stage time and sample rate, and ends
 * when it crosses its goal. Setters recompute only the changed stage's coefficient. noteOn and
 * noteOff only switch stages, while nextSample, given the sustain level each call, does all
 * movement and zero-length skipping.
 */
#include "synth/VoiceEnvelope.h"

#include <cmath>

VoiceEnvelope::VoiceEnvelope()
{
    prepare (sampleRate);
}

void VoiceEnvelope::prepare (double newSampleRate) noexcept
{
    // A rate of 0 or less keeps the previous one; stage times return to their defaults on every
    // prepare, so times set earlier are lost.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    attackSeconds = defaultAttackSeconds;
    decaySeconds = defaultDecaySeconds;
    releaseSeconds = defaultReleaseSeconds;
    attackCoefficient = coefficientFor (attackSeconds, attackTargetRatio);
    // Constant part of each attack step: level moves a fraction (1 - c) of the way towards 1 +
    // ratio.
    attackBase = (1.0 - attackCoefficient) * (1.0 + attackTargetRatio);
    decayCoefficient = coefficientFor (decaySeconds, decayReleaseTargetRatio);
    releaseCoefficient = coefficientFor (releaseSeconds, decayReleaseTargetRatio);
}

double VoiceEnvelope::coefficientFor (double seconds, double targetRatio) const noexcept
{
    const double samples = seconds * sampleRate;
    if (!(samples > 0.0) || !std::isfinite (samples))
        return 0.0; // the stage is skipped; the coefficient is never used
    // Solves c^samples = ratio / (ratio + 1): over the stage's length the distance to the
    // overshoot target shrinks from 1 + ratio to ratio, which is the point where the level reaches
    // 1 in the attack.
    return std::exp (-std::log ((targetRatio + 1.0) / targetRatio) / samples);
}

void VoiceEnvelope::setAttackTime (double seconds) noexcept
{
    // An exact repeat returns early, so calling this every block costs no exp or log.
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
    // The level is kept, so a retriggered note attacks from where it is rather than from zero.
    stage = Stage::attack;
}

void VoiceEnvelope::noteOff() noexcept
{
    if (stage == Stage::idle)
        return;

    // An idle envelope ignores noteOff; a zero release time ends the note at once.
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

bool VoiceEnvelope::decayIsEmpty (double sustainLevel) const noexcept
{
    // The decay's rate is (1 - sustain) / (decay x rate): zero or less means nothing to fall through.
    return !(decaySeconds > 0.0) || sustainLevel >= 1.0;
}

double VoiceEnvelope::nextSample (double sustainLevel) noexcept
{
    // Stages of zero length are passed through at once.
    if (stage == Stage::attack && !(attackSeconds > 0.0))
        stage = decayIsEmpty (sustainLevel) ? Stage::sustain : Stage::decay;
    // Also enters sustain at once when the level is already at or below sustain, for example when
    // sustain is raised above the level mid-decay.
    if (stage == Stage::decay && (decayIsEmpty (sustainLevel) || level <= sustainLevel))
        stage = Stage::sustain;
    if (stage == Stage::release && !(releaseSeconds > 0.0))
    {
        stage = Stage::idle;
        level = 0.0;
    }

    switch (stage)
    {
        case Stage::attack:
            level = attackCoefficient * level + attackBase;
            if (level >= 1.0)
            {
                level = 1.0;
                stage = decayIsEmpty (sustainLevel) ? Stage::sustain : Stage::decay;
            }
            break;

        case Stage::decay:
            // Heads for sustain minus the ratio, so the curve crosses sustain in finite time
            // instead of approaching it forever.
            level = decayCoefficient * level +
                    (1.0 - decayCoefficient) * (sustainLevel - decayReleaseTargetRatio);
            if (level <= sustainLevel)
            {
                level = sustainLevel;
                stage = Stage::sustain;
            }
            break;

        case Stage::sustain:
            level = sustainLevel;
            break;

        case Stage::release:
            // Heads for minus the ratio, so the level crosses zero and the voice reaches idle.
            level = releaseCoefficient * level - (1.0 - releaseCoefficient) * decayReleaseTargetRatio;
            if (level <= 0.0)
            {
                level = 0.0;
                stage = Stage::idle;
            }
            break;

        case Stage::idle:
            level = 0.0;
            break;
    }

    return level;
}
