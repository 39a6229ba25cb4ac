#pragma once

#include <cmath>

class TuningTable;

// Glissando between two notes: the pitch climbs or falls through every semitone on the way instead
// of sliding continuously, at a speed of one octave per 2 x (glide time + 1 ms). In another tuning
// it steps through the keys of that tuning instead of equal-tempered semitones.
class SemitoneGlide
{
public:
    static constexpr double minimumGlideSeconds = 0.001; // keeps the shortest glide finite

    // Sample rate in Hz (> 0).
    void prepare (double sampleRate) noexcept;

    // Forgets how far the current glide has run, so the next one starts at its start frequency.
    void restart() noexcept { progressOctaves = 0.0; }

    // Jumps to a frequency (Hz) with no glide in progress.
    void jumpTo (double frequencyHz) noexcept
    {
        frequency = frequencyHz;
        progressOctaves = 0.0;
    }

    // Voices sound an octave below the keys whose pitches a tuning table holds.
    static constexpr double tableScale = 0.5;

    // Advances one sample towards targetHz, starting from startHz, and returns the frequency in Hz,
    // always an equal-tempered semitone (or, with a tuning other than standard, a key of that table
    // at tableScale) or the target itself. glideSeconds <= 0 means no glide.
    // Inline: the voices call it every sample, and almost always take the first branch.
    double nextSample (double targetHz, double startHz, double glideSeconds,
                       const TuningTable* tuning = nullptr) noexcept
    {
        // A start that is not a real pitch (silence before the first note) cannot be glided from.
        const bool startIsPitch = startHz > 0.0 && std::isfinite (startHz);

        if (!(glideSeconds > 0.0) || targetHz == startHz || targetHz == frequency || !startIsPitch)
        {
            jumpTo (targetHz);
            return frequency;
        }

        return nextGlideStep (targetHz, startHz, glideSeconds, tuning);
    }

    // numSamples of nextSample with the same target, start and glide time, into frequencies. When
    // the first sample jumps to the target, so does every other one.
    void processRun (double targetHz, double startHz, double glideSeconds, double* frequencies,
                     int numSamples, const TuningTable* tuning = nullptr) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            frequencies[i] = nextSample (targetHz, startHz, glideSeconds, tuning);
            if (frequency == targetHz && progressOctaves == 0.0)
            {
                // At the target with no glide running: the next call takes the first branch again.
                for (int j = i + 1; j < numSamples; ++j)
                    frequencies[j] = targetHz;
                return;
            }
        }
    }

    // Frequency in Hz returned by the last call.
    double getFrequency() const noexcept { return frequency; }

private:
    // One step of a glide in progress (the target differs from the start and from where it stands).
    double nextGlideStep (double targetHz, double startHz, double glideSeconds,
                          const TuningTable* tuning) noexcept;

    double sampleRate = 44100.0;
    double progressOctaves = 0.0;
    double frequency = 440.0;
};
