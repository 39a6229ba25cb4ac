#pragma once

#include "synth/Oscillator.h"

// The voices' audio oscillator: the same seven waveforms as Oscillator, with every hard step of the
// saw and pulse shapes smoothed by a two-sample polynomial band-limited step (PolyBLEP), so high notes
// alias far less. The triangle is a leaky integration of the corrected square, which keeps its
// harmonics falling at 12 dB per octave.
class PolyBLEPOscillator : public Oscillator
{
public:
    PolyBLEPOscillator() = default;

    // Returns the next band-limited output sample (about -1..1) and advances the phase.
    double nextSample() noexcept override;

    // Polynomial step residual at normalised phase t (0..1) for a normalised increment dt (0..0.5):
    // non-zero only within one increment on either side of the step at t = 0.
    static double polyBlep (double t, double dt) noexcept;
};
