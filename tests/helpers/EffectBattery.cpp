/*
 * Runs one effect, given as callbacks, through a fixed gtest battery at two sample rates and with
 * one and two channels. Each case first prepares the unit and checks that one second of silence
 * stays within silenceTolerance. It then prepares the unit again and renders two seconds of
 * full-scale noise under an AllocationCounter, expecting no allocations, finite samples and a peak
 * within outputBound. Finally it resets (or re-prepares) the unit and checks half a second of
 * half-scale noise the same way.
 */
#include "helpers/EffectBattery.h"

#include "helpers/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace testhelpers
{
namespace
{
// This value is both the maximum block size handed to prepare and the chunk size of both render
// loops, so no block ever exceeds what the unit was prepared for.
constexpr int blockSize = 256;

std::vector<std::vector<float>> noiseChannels (int numChannels, int numSamples, float amplitude)
{
    std::vector<std::vector<float>> channels;
    for (int ch = 0; ch < numChannels; ++ch)
        channels.push_back (makeNoise (numSamples, amplitude, 1000 + ch));
    return channels;
}

float largestMagnitude (const std::vector<std::vector<float>>& channels)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        peak = std::max (peak, peakLevel (channel));
    return peak;
}

// Block loop without any heap use of its own, so only the unit's allocations are counted.
void renderWithoutAllocating (std::vector<std::vector<float>>& channels, const ChannelProcess& process)
{
    // The pointers live in a stack array, so at most 8 channels are passed on, and channels[0]
    // must exist.
    std::array<float*, 8> pointers{};
    const int numChannels = std::min ((int) channels.size(), (int) pointers.size());
    const int total = (int) channels[0].size();

    // At 44.1 kHz, two seconds are 88200 samples: 344 full blocks and a last block of 136.
    for (int start = 0; start < total; start += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            pointers[(size_t) ch] = channels[(size_t) ch].data() + start;
        process (pointers.data(), numChannels, std::min (blockSize, total - start));
    }
}

bool everySampleFinite (const std::vector<std::vector<float>>& channels)
{
    return std::all_of (channels.begin(), channels.end(), [] (const auto& c) { return allFinite (c); });
}
} // namespace

void expectWellBehavedEffect (const EffectUnderTest& unit)
{
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        for (const int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (unit.name + ", " + std::to_string ((int) sampleRate) + " Hz, " +
                          std::to_string (numChannels) + " channel(s)");
            const int oneSecond = (int) sampleRate;

            unit.prepare (sampleRate, blockSize, numChannels);
            std::vector<std::vector<float>> silence ((size_t) numChannels,
                                                     std::vector<float> ((size_t) oneSecond));
            processInBlocks (silence, blockSize, unit.process);
            EXPECT_LE (largestMagnitude (silence), unit.silenceTolerance) << "silence in, sound out";

            unit.prepare (sampleRate, blockSize, numChannels);
            // The noise is built before the counter starts, so these vectors' own allocations are
            // not counted.
            auto loud = noiseChannels (numChannels, 2 * oneSecond, 1.0f);
            {
                AllocationCounter allocations;
                renderWithoutAllocating (loud, unit.process);
                EXPECT_EQ (allocations.getCount(), 0) << "the processing path allocated";
            }
            // ASSERT returns from the whole function, so non-finite output skips every remaining
            // rate and channel case.
            ASSERT_TRUE (everySampleFinite (loud));
            EXPECT_LE (largestMagnitude (loud), unit.outputBound);

            if (unit.reset)
                unit.reset();
            else
                unit.prepare (sampleRate, blockSize, numChannels);

            auto afterReset = noiseChannels (numChannels, oneSecond / 2, 0.5f);
            processInBlocks (afterReset, blockSize, unit.process);
            EXPECT_TRUE (everySampleFinite (afterReset)) << "not a number after reset";
            EXPECT_LE (largestMagnitude (afterReset), unit.outputBound);
        }
    }
}
} // namespace testhelpers
