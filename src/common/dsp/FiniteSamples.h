#pragma once

// Checks for samples that are not finite numbers (NaN, infinities). A unit whose recursive state
// has taken one in keeps producing it forever; its owner checks the unit's output with allFinite
// and resets the unit when it fails, so the chain is back to sound within the block.
class FiniteSamples
{
public:
    // True when every sample of the first numChannels channels is a finite number.
    static bool allFinite (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Replaces every sample that is not a finite number by 0; returns true when there was one.
    static bool replaceNonFinite (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears numSamples samples of the first numChannels channels.
    static void clear (float* const* channels, int numChannels, int numSamples) noexcept;
};
