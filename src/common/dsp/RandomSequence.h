#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// The framework generator's sequence (juce::Random), stepped inline for loops that draw every sample:
// it takes over a generator's seed and hands the seed back when it goes, so the generator carries on
// exactly as if it had made the draws itself. Same seed, same values.
class RandomSequence
{
public:
    explicit RandomSequence (juce::Random& generatorToFollow) noexcept
        : generator (generatorToFollow)
        , seed (generatorToFollow.getSeed())
    {
    }

    ~RandomSequence() { generator.setSeed (seed); }

    // As juce::Random::nextFloat: 0 <= x < 1.
    float nextFloat() noexcept
    {
        const auto bits = static_cast<juce::uint32> (nextInt());
        const float result = static_cast<float> (bits) /
                             (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    int nextInt() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dLL + 11) & 0xffffffffffffLL);
        return (int) (seed >> 16);
    }

    juce::Random& generator;
    juce::int64 seed;

    JUCE_DECLARE_NON_COPYABLE (RandomSequence)
};
