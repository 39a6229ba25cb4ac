#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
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
        seed = (juce::int64) jumped ((juce::uint64) seed, jump (1));
        return unitFloat ((juce::uint64) seed);
    }

    // Two draws: the values of two nextFloat calls, in order. The second's seed is worked out from
    // the seed before the first by the generator's two-step jump, so pair after pair the sequence
    // waits on one step, not two.
    void nextFloatPair (float& first, float& second) noexcept
    {
        const auto s = (juce::uint64) seed;
        const auto s1 = jumped (s, jump (1));
        const auto s2 = jumped (s, jump (2));
        seed = (juce::int64) s2;
        first = unitFloat (s1);
        second = unitFloat (s2);
    }

    // The generator's arithmetic, for loops that keep their own seed: one step is
    // seed' = (seed x multiplier + addend) mod 2^48, and k steps at once are one step of the same form
    // with their own multiplier and addend (exact in 64-bit integers).
    static constexpr juce::uint64 multiplier = 0x5deece66dULL;
    static constexpr juce::uint64 addend = 11;
    static constexpr juce::uint64 mask = 0xffffffffffffULL; // the generator's 48 bits

    struct Jump
    {
        juce::uint64 multiplier = 1, addend = 0; // no step at all
    };

    // The jump of a fixed number of steps (for constant step counts; see jumped (seed, count)).
    static constexpr Jump jump (int steps) noexcept
    {
        Jump j;
        for (int k = 0; k < steps; ++k)
            j = { (j.multiplier * multiplier) & mask, (j.addend * multiplier + addend) & mask };
        return j;
    }

    static constexpr juce::uint64 jumped (juce::uint64 seed, Jump j) noexcept
    {
        return (seed * j.multiplier + j.addend) & mask;
    }

    // The seed count steps on, for any count (the jump built by squaring, about log2 (count) steps).
    static juce::uint64 jumped (juce::uint64 seed, int count) noexcept
    {
        Jump total, power = jump (1); // the steps taken so far; 1, 2, 4, ... steps
        for (auto n = (juce::uint64) std::max (count, 0); n != 0; n >>= 1)
        {
            if ((n & 1) != 0)
                total = { (total.multiplier * power.multiplier) & mask,
                          (total.addend * power.multiplier + power.addend) & mask };
            power = { (power.multiplier * power.multiplier) & mask,
                      (power.addend * power.multiplier + power.addend) & mask };
        }
        return jumped (seed, total);
    }

    // nextFloat's value for a seed just stepped to: 0 <= x < 1.
    static float unitFloat (juce::uint64 steppedSeed) noexcept
    {
        const auto bits = static_cast<juce::uint32> (steppedSeed >> 16);
        const float result = static_cast<float> (bits) /
                             (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    juce::Random& generator;
    juce::int64 seed;

    JUCE_DECLARE_NON_COPYABLE (RandomSequence)
};
