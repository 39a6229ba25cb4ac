/*
 * Checks that a RandomSequence built on a juce::Random yields exactly the floats that a second
 * generator with the same seed yields, both one at a time and in pairs mixed with single draws.
 * Once the sequence has gone out of scope, the wrapped generator's seed and next draw must match
 * the reference.
 */
#include "common/dsp/RandomSequence.h"

#include <gtest/gtest.h>

TEST (RandomSequence, DrawsTheGeneratorsValuesAndHandsItsSeedBack)
{
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 20261213,
                                    (juce::int64) -7, (juce::int64) 0x7fffffffffffLL })
    {
        juce::Random reference (seed), followed (seed);

        {
            // The sequence lives in this inner scope, so it is destroyed before the wrapped
            // generator is checked below.
            RandomSequence sequence (followed);
            for (int i = 0; i < 100'000; ++i)
                ASSERT_EQ (sequence.nextFloat(), reference.nextFloat()) << "seed " << seed << ", draw " << i;

            // Pairs, after single draws and between them, carry on the same sequence.
            for (int i = 0; i < 50'000; ++i)
            {
                float first = 0.0f, second = 0.0f;
                sequence.nextFloatPair (first, second);
                ASSERT_EQ (first, reference.nextFloat()) << "seed " << seed << ", pair " << i;
                ASSERT_EQ (second, reference.nextFloat()) << "seed " << seed << ", pair " << i;
                if (i % 1000 == 0)
                    ASSERT_EQ (sequence.nextFloat(), reference.nextFloat())
                        << "seed " << seed << ", pair " << i;
            }
        }

        // The generator goes on from where the sequence stopped.
        EXPECT_EQ (followed.getSeed(), reference.getSeed()) << seed;
        EXPECT_EQ (followed.nextFloat(), reference.nextFloat()) << seed;
    }
}
