#pragma once

#include "common/dsp/FastMath.h"
#include "common/dsp/SampleRateScaling.h"

#include <cstddef>
#include <type_traits>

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

    // One run of one filter for processLanes: numSamples inputs in, the outputs as floats.
    struct Lane
    {
        DcBlockLowPass* filter = nullptr;
        const SampleType* input = nullptr;
        float* output = nullptr;
    };

    // processSample over a run for several filters (which must differ), each lane giving exactly
    // processSample's numbers. The filters' sample-to-sample chains are short but serial; running the
    // lanes two to a vector and several vectors side by side overlaps them.
    static void processLanes (const Lane* lanes, int numLanes, int numSamples) noexcept
    {
        static_assert (std::is_same_v<SampleType, double>, "lanes run in double vectors");
        while (numLanes >= 8)
        {
            processLanePairs<4> (lanes, numSamples);
            lanes += 8;
            numLanes -= 8;
        }
        while (numLanes >= 4)
        {
            processLanePairs<2> (lanes, numSamples);
            lanes += 4;
            numLanes -= 4;
        }
        while (numLanes >= 2)
        {
            processLanePairs<1> (lanes, numSamples);
            lanes += 2;
            numLanes -= 2;
        }
        if (numLanes == 1)
            for (int i = 0; i < numSamples; ++i)
                lanes->output[i] = (float) lanes->filter->processSample (lanes->input[i]);
    }

private:
    template <size_t numPairs>
    static void processLanePairs (const Lane* lanes, int numSamples) noexcept
    {
        using D2 = FastMath::Double2;
        D2 dc[numPairs], gain[numPairs], pole[numPairs], in[numPairs], out[numPairs], state[numPairs];
        for (size_t p = 0; p < numPairs; ++p)
        {
            const auto& a = *lanes[2 * p].filter;
            const auto& b = *lanes[2 * p + 1].filter;
            dc[p] = D2{ a.dcPole, b.dcPole };
            gain[p] = D2{ a.lowPassGain, b.lowPassGain };
            pole[p] = D2{ a.lowPassPole, b.lowPassPole };
            in[p] = D2{ a.previousInput, b.previousInput };
            out[p] = D2{ a.previousOutput, b.previousOutput };
            state[p] = D2{ a.lowPassState, b.lowPassState };
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t p = 0; p < numPairs; ++p)
            {
                const D2 x = { lanes[2 * p].input[i], lanes[2 * p + 1].input[i] };
                const D2 blocked = dc[p] * out[p] + (x - in[p]);
                in[p] = x;
                out[p] = blocked;
                state[p] = gain[p] * blocked + pole[p] * state[p];
                lanes[2 * p].output[i] = (float) state[p][0];
                lanes[2 * p + 1].output[i] = (float) state[p][1];
            }
        }

        for (size_t p = 0; p < numPairs; ++p)
        {
            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& f = *lanes[2 * p + lane].filter;
                f.previousInput = in[p][lane];
                f.previousOutput = out[p][lane];
                f.lowPassState = state[p][lane];
            }
        }
    }

    SampleType dcPole = dcPoleAt44k, lowPassGain = lowPassGainAt44k, lowPassPole = lowPassPoleAt44k;
    SampleType previousInput = 0, previousOutput = 0, lowPassState = 0;
};
