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
    float nextFloat() noexcept { return toFloat (nextInt()); }

    // Two draws: the values of two nextFloat calls, in order. The second's seed is worked out from
    // the seed before the first by the generator's two-step jump, so pair after pair the sequence
    // waits on one step, not two.
    void nextFloatPair (float& first, float& second) noexcept
    {
        const auto s = (juce::uint64) seed;
        const auto s1 = (s * multiplier + addend) & mask;
        const auto s2 = (s * twoStepMultiplier + twoStepAddend) & mask;
        seed = (juce::int64) s2;
        first = toFloat ((int) (s1 >> 16));
        second = toFloat ((int) (s2 >> 16));
    }

private:
    static constexpr juce::uint64 multiplier = 0x5deece66dULL;
    static constexpr juce::uint64 addend = 11;
    static constexpr juce::uint64 mask = 0xffffffffffffULL; // the generator's 48 bits
    static constexpr juce::uint64 twoStepMultiplier = (multiplier * multiplier) & mask;
    static constexpr juce::uint64 twoStepAddend = (multiplier * addend + addend) & mask;

    int nextInt() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * multiplier + addend) & mask);
        return (int) (seed >> 16);
    }

    static float toFloat (int value) noexcept
    {
        const auto bits = static_cast<juce::uint32> (value);
        const float result = static_cast<float> (bits) /
                             (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    juce::Random& generator;
    juce::int64 seed;

    JUCE_DECLARE_NON_COPYABLE (RandomSequence)
};
