#include "common/dsp/StChorusV3.h"

#include "common/dsp/SampleRateScaling.h"

#include <algorithm>
#include <cmath>

int StChorusV3::ringSizeFor (float sampleRate)
{
    // Twice the longest modulation time; never fewer than two slots.
    return std::max (2, 2 * (int) std::floor (maximumModulationMs * sampleRate * msToSeconds));
}

StChorusV3::StChorusV3 (float sr, float lfoStart, float increment)
    : buffer ((size_t) ringSizeFor (sr), 0.0f)
    , sampleRate (sr)
    , lfoValue (lfoStart)
    , lfoIncrement (increment)
    , toneGain (SampleRateScaling::lowPassGain (toneInput, toneFeedback, sr))
    , tonePole (SampleRateScaling::pole (toneFeedback, sr))
{
    writeIndex = (int) buffer.size() - 1;
}

void StChorusV3::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    interpolatorMemory = 0.0f;
    toneMemory = 0.0f;
}

namespace
{
// A voice's per-sample state in locals, so the ring writes cannot force it back to memory.
struct VoiceState
{
    float* buffer;
    int size, writeIndex;
    float maxModTime, sampleRate, lfoValue, lfoDirection, lfoIncrement;
    float interpolatorMemory, toneGain, tonePole, toneMemory;
};
} // namespace

void StChorusV3::processPair (StChorusV3& first, const float* firstInput, float* firstOutput,
                              StChorusV3& second, const float* secondInput, float* secondOutput,
                              int numSamples) noexcept
{
    const auto load = [] (StChorusV3& v)
    {
        return VoiceState{
            v.buffer.data(), (int) v.buffer.size(), v.writeIndex,   v.maxModTime,         v.sampleRate,
            v.lfoValue,      v.lfoDirection,        v.lfoIncrement, v.interpolatorMemory, v.toneGain,
            v.tonePole,      v.toneMemory
        };
    };
    const auto store = [] (const VoiceState& state, StChorusV3& v)
    {
        v.writeIndex = state.writeIndex;
        v.lfoValue = state.lfoValue;
        v.lfoDirection = state.lfoDirection;
        v.interpolatorMemory = state.interpolatorMemory;
        v.toneMemory = state.toneMemory;
    };
    // process(), step for step.
    const auto step = [] (VoiceState& v, float x) noexcept
    {
        if (v.lfoValue >= 1.0f)
            v.lfoDirection = -1.0f;
        else if (v.lfoValue <= -1.0f)
            v.lfoDirection = 1.0f;
        v.lfoValue += v.lfoDirection * v.lfoIncrement;

        const float d = (sweepDepth * v.lfoValue + sweepCentre) * v.maxModTime * v.sampleRate * msToSeconds;
        const float whole = std::floor (d);

        int p = v.writeIndex - (int) whole;
        if (p < 0)
            p += v.size;
        int q = p - 1;
        if (q < 0)
            q += v.size;
        const float frac = d - whole;

        const float eta = 1.0f - frac;
        const float y = eta * v.buffer[p] + v.buffer[q] - eta * v.interpolatorMemory;
        v.interpolatorMemory = y;

        const float z = v.toneGain * y + v.tonePole * v.toneMemory;
        v.toneMemory = z;

        v.buffer[v.writeIndex] = x;
        if (++v.writeIndex >= v.size)
            v.writeIndex = 0;

        return z;
    };

    auto a = load (first);
    auto b = load (second);
    for (int n = 0; n < numSamples; ++n)
    {
        firstOutput[n] = step (a, firstInput[n]);
        secondOutput[n] = step (b, secondInput[n]);
    }
    store (a, first);
    store (b, second);
}
