#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The voice's four-pole resonant low-pass: two cascaded two-pole sections sharing cutoff and
// resonance, the second one saturated (tanh) inside its feedback so high resonance rings but never
// runs away. It also carries the cutoff arithmetic (envelope sweep, key follow, safe limits) and a
// table sine that stands in for the filter's whistle when the resonance is turned fully up.
class VoiceFilter
{
public:
    static constexpr double smoothingSeconds = 0.02;   // key-follow and note-frequency glide
    static constexpr double maxCutoffOfNyquist = 0.92; // keeps tan() far from its pole
    static constexpr double minCutoffHz = 10.0;
    static constexpr double keyFollowReferenceHz = 18000.0;   // note smoother's resting value
    static constexpr double keyFollowScale = 128.0 / 18000.0; // cutoff per Hz of note when following keys
    static constexpr double envelopeOctaves = 8.0;  // full envelope amount opens the cutoff by 8 octaves
    static constexpr double minimumDamping = 0.001; // damping floor: Q stays finite at full resonance

    VoiceFilter();

    // Sample rate in Hz (> 0). Clears the filter state; the key-follow smoother heads for 0 and the
    // note smoother for 18000 Hz over 0.02 s.
    void prepare (double sampleRate) noexcept;

    // Clears the two sections and the sine phase.
    void reset() noexcept;

    // Per sample: computes and stores the cutoff in Hz from the base cutoff (Hz), the envelope amount
    // (octaves / 8, any sign), key follow on/off and the note's frequency (Hz). The result is limited
    // to 10 Hz .. 0.92 x Nyquist.
    double updateCutoff (double baseCutoffHz, double envelopeAmount, bool keyFollow,
                         double noteFrequencyHz) noexcept;

    // Filters one sample at the stored cutoff; resonance 0..1 (1 = damping at its floor).
    double processSample (double input, double resonance) noexcept;

    // Next sample (-1..1) of the sine at the stored cutoff frequency.
    double nextSelfOscillationSample() noexcept;

    // Moves the sine's next read by a number of table points, once.
    void offsetSelfOscillationPhase (double tablePoints) noexcept { phaseOffset += tablePoints; }

    // Cutoff in Hz from the last updateCutoff().
    double getCutoff() const noexcept { return cutoff; }

private:
    struct Section
    {
        double s1 = 0.0, s2 = 0.0; // transposed direct form II state
    };

    double sampleRate = 44100.0;
    double halfSampleRate = 22050.0;
    double cutoff = 1000.0;
    juce::SmoothedValue<double> keyFollowSmoother; // 0 = off, 1 = on
    juce::SmoothedValue<double> noteSmoother;      // Hz
    Section first, second;
    double sinePhase = 0.0; // table points, 0 <= phase < table size
    double phaseOffset = 0.0;
};
