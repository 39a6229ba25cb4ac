#pragma once

#include "common/dsp/SampleRateScaling.h"

// Output clean-up pair: a DC blocker (high-pass around 35 Hz) followed by a gentle one-pole low-pass
// that softens the top octave (corner about 3.5 kHz), as a real output stage would. Both corners stay
// where they are at 44.1 kHz whatever the sample rate (setSampleRate).
template <typename SampleType>
class DcBlockLowPass
{
public:
    // The coefficients at 44.1 kHz.
    static constexpr SampleType dcPoleAt44k = SampleType (0.995);           // DC blocker feedback
    static constexpr SampleType lowPassGainAt44k = SampleType (0.39483434); // one-pole input weight
    static constexpr SampleType lowPassPoleAt44k = SampleType (0.60516566); // one-pole feedback

    // Coefficients for a sample rate in Hz (44.1 kHz until called). Keeps the state.
    void setSampleRate (double sampleRate) noexcept
    {
        dcPole = SampleRateScaling::pole (dcPoleAt44k, sampleRate);
        lowPassPole = SampleRateScaling::pole (lowPassPoleAt44k, sampleRate);
        lowPassGain = SampleRateScaling::lowPassGain (lowPassGainAt44k, lowPassPoleAt44k, sampleRate);
    }

    // Filters one sample.
    SampleType processSample (SampleType input) noexcept
    {
        const SampleType blocked = dcPole * previousOutput + (input - previousInput);
        previousInput = input;
        previousOutput = blocked;
        lowPassState = lowPassGain * blocked + lowPassPole * lowPassState;
        return lowPassState;
    }

    // Clears all state.
    void reset() noexcept { previousInput = previousOutput = lowPassState = SampleType (0); }

private:
    SampleType dcPole = dcPoleAt44k, lowPassGain = lowPassGainAt44k, lowPassPole = lowPassPoleAt44k;
    SampleType previousInput = 0, previousOutput = 0, lowPassState = 0;
};
