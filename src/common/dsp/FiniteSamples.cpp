/*
 * Scans or mends blocks passed as arrays of channel pointers. allFinite stops at the first bad
 * sample, while replaceNonFinite visits every sample so that each bad one is zeroed.
 */
#include "common/dsp/FiniteSamples.h"

#include <cmath>
#include <cstring>

bool FiniteSamples::allFinite (const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (channels[ch][i]))
                return false;
    return true;
}

bool FiniteSamples::replaceNonFinite (float* const* channels, int numChannels, int numSamples) noexcept
{
    bool found = false;
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (channels[ch][i]))
            {
                channels[ch][i] = 0.0f;
                found = true;
            }
    return found;
}

void FiniteSamples::clear (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Byte-wise zeroing gives 0.0f, since an IEEE float with all bits zero is positive zero.
    // numSamples must not be negative.
    for (int ch = 0; ch < numChannels; ++ch)
        std::memset (channels[ch], 0, sizeof (float) * (size_t) numSamples);
}
