#pragma once

// Glissando between two notes: the pitch climbs or falls through every semitone on the way instead
// of sliding continuously, at a speed of one octave per 2 x (glide time + 1 ms).
class SemitoneGlide
{
public:
    static constexpr double minimumGlideSeconds = 0.001; // keeps the shortest glide finite

    // Sample rate in Hz (> 0).
    void prepare (double sampleRate) noexcept;

    // Forgets how far the current glide has run, so the next one starts at its start frequency.
    void restart() noexcept { progressOctaves = 0.0; }

    // Jumps to a frequency (Hz) with no glide in progress.
    void jumpTo (double frequencyHz) noexcept;

    // Advances one sample towards targetHz, starting from startHz, and returns the frequency in Hz,
    // always an equal-tempered semitone or the target itself. glideSeconds <= 0 means no glide.
    double nextSample (double targetHz, double startHz, double glideSeconds) noexcept;

    // Frequency in Hz returned by the last call.
    double getFrequency() const noexcept { return frequency; }

private:
    double sampleRate = 44100.0;
    double progressOctaves = 0.0;
    double frequency = 440.0;
};
