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
