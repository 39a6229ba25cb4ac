#pragma once

#include "helpers/ToneMeasure.h"

#include <functional>
#include <string>

// The small battery every effect unit goes through: silence stays silent, full-scale noise gives a
// finite, bounded output without heap allocation on the processing path, and the unit still
// produces finite output after a reset, each with one and with two channels.
namespace testhelpers
{
struct EffectUnderTest
{
    std::string name;
    // Builds or prepares the unit for a sample rate (Hz), a maximum block size and a channel count,
    // and sets it to an audible setting (every stage of the unit running).
    std::function<void (double sampleRate, int maximumBlockSize, int numChannels)> prepare;
    ChannelProcess process;
    // Clears the unit's memory; when empty, prepare is called again instead.
    std::function<void()> reset;
    // Largest absolute output accepted for full-scale white noise input.
    float outputBound = 8.0f;
    // Largest absolute output accepted for silent input.
    float silenceTolerance = 0.0f;
};

// Runs the battery with gtest assertions (44.1 kHz and 48 kHz, blocks of 256 samples).
void expectWellBehavedEffect (const EffectUnderTest& unit);
} // namespace testhelpers
