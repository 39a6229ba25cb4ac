#pragma once

// Output clean-up pair: a DC blocker (high-pass around 35 Hz at 44.1 kHz) followed by a gentle
// one-pole low-pass that softens the top octave, as a real output stage would.
template <typename SampleType>
class DcBlockLowPass
{
public:
    static constexpr SampleType dcPole = SampleType (0.995);           // DC blocker feedback
    static constexpr SampleType lowPassGain = SampleType (0.39483434); // one-pole input weight
    static constexpr SampleType lowPassPole = SampleType (0.60516566); // one-pole feedback (1 - gain)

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
    SampleType previousInput = 0, previousOutput = 0, lowPassState = 0;
};
