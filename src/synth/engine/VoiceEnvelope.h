#pragma once

// The voice's one envelope, shared by its level and its filter: an analog-style ADSR whose segments
// are exponential curves aimed past their end points, so the attack bows like a charging capacitor
// and decay and release fall fast at first and then ease out. Each stage still ends exactly at its
// set time (attack 0 -> 1, release 1 -> 0).
class VoiceEnvelope
{
public:
    enum class Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    // How far past 1 the attack curve aims, as a fraction of the step: a gentle, rounded rise.
    static constexpr double attackTargetRatio = 0.22313017;
    // How far below the end point decay and release aim: steep, nearly exponential falls.
    static constexpr double decayReleaseTargetRatio = 0.0070834090;

    static constexpr double defaultAttackSeconds = 0.015;
    static constexpr double defaultDecaySeconds = 0.02;
    static constexpr double defaultSustainLevel = 1.0;
    static constexpr double defaultReleaseSeconds = 0.034;

    VoiceEnvelope();

    // Sample rate in Hz (> 0). Stage times go back to their defaults; the stage and level are kept.
    void prepare (double sampleRate) noexcept;

    // Stage times in seconds; a time <= 0 skips its stage. Coefficients are only recomputed when a
    // time changes, so calling these every block is cheap.
    void setAttackTime (double seconds) noexcept;
    void setDecayTime (double seconds) noexcept;
    void setReleaseTime (double seconds) noexcept;

    // (Re)starts the attack from the current level.
    void noteOn() noexcept;

    // Enters the release stage, or goes idle at level 0 when the release time is <= 0. Does nothing
    // while idle.
    void noteOff() noexcept;

    // Idle at level 0.
    void reset() noexcept;

    // Advances one sample and returns the level 0..1. sustainLevel (0..1) may change every sample;
    // the sustain stage follows it. Inline: every voice calls it once per sample.
    double nextSample (double sustainLevel) noexcept
    {
        // Stages of zero length are passed through at once.
        if (stage == Stage::attack && !(attackSeconds > 0.0))
            stage = decayIsEmpty (sustainLevel) ? Stage::sustain : Stage::decay;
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

    // numSamples of nextSample (sustainLevels[i]) into levels. A run that starts in the sustain
    // stage stays there (only a note-off leaves it), so its levels are the sustain levels.
    void processRun (const float* sustainLevels, double* levels, int numSamples) noexcept
    {
        if (stage == Stage::sustain && numSamples > 0)
        {
            for (int i = 0; i < numSamples; ++i)
                levels[i] = sustainLevels[i];
            level = levels[numSamples - 1];
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            levels[i] = nextSample (sustainLevels[i]);
    }

    // Current stage.
    Stage getStage() const noexcept { return stage; }
    // Current level 0..1.
    double getLevel() const noexcept { return level; }
    // True when the envelope has finished (or never started).
    bool isIdle() const noexcept { return stage == Stage::idle; }
    // Release time in seconds as last set.
    double getReleaseTime() const noexcept { return releaseSeconds; }

private:
    // One-pole coefficient that covers the full exponential segment in `seconds` at the sample rate.
    double coefficientFor (double seconds, double targetRatio) const noexcept;
    // Decay is pointless when it has nowhere to fall (zero time or sustain at the top).
    bool decayIsEmpty (double sustainLevel) const noexcept
    {
        // The decay's rate is (1 - sustain) / (decay x rate): zero or less means nothing to fall through.
        return !(decaySeconds > 0.0) || sustainLevel >= 1.0;
    }

    Stage stage = Stage::idle;
    double level = 0.0;
    double sampleRate = 44100.0;

    double attackSeconds = defaultAttackSeconds;
    double decaySeconds = defaultDecaySeconds;
    double releaseSeconds = defaultReleaseSeconds;

    double attackCoefficient = 0.0;
    double decayCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double attackBase = 0.0; // (1 - c) x (1 + ratio): the attack's per-sample pull towards its aim
};
