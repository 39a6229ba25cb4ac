/*
 * Tests the table-driven LFO and the shared sine table. The LFO's phase is an unsigned 32-bit
 * accumulator: its top 8 bits pick one of 256 table points and its low 24 bits are the fraction
 * between that point and the next. Each step adds a signed increment that setFrequency derives
 * from frequency and sample rate. The tests cover that increment, then wrapping and restart, the
 * built-in shapes with their guard point, interpolation, and block reads against single reads.
 * They also cover the amplitude smoother.
 */
#include "common/dsp/LFO.h"
#include "common/dsp/SineTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
TEST (LFOTest, IncrementIsEightPointTwentyFourFixedPoint)
{
    LFO lfo (44100.0f, 1.0f, LFO::triangleWave);
    EXPECT_EQ (lfo.increment, 97391); // 256 / 44100 x 2^24, truncated
    EXPECT_EQ (lfo.getFrequency(), 1.0f);
    EXPECT_EQ (lfo.getSampleRate(), 44100.0f);

    lfo.setFrequency (2.0f);
    // The increment is recomputed from the frequency, not doubled: 2 x 97391.548 = 194783.1
    // truncates to 194783, one more than twice the 1 Hz value.
    EXPECT_EQ (lfo.increment, 194783);
    EXPECT_EQ (lfo.getFrequency(), 2.0f);

    lfo.setFrequency (-1.0f);
    // Truncation goes toward zero, so a negative rate gives exactly the negated increment and the
    // phase runs backward.
    EXPECT_EQ (lfo.increment, -97391);

    // Half the sample rate and beyond cannot be expressed; the increment is held, not overflowed.
    lfo.setFrequency (30000.0f);
    // 30000 x 97391.5 is about 2.9e9, past 2^31 - 1.
    EXPECT_EQ (lfo.increment, std::numeric_limits<int32_t>::max());
    lfo.setFrequency (std::numeric_limits<float>::quiet_NaN());
    // A NaN frequency stops the LFO instead of giving an undefined cast.
    EXPECT_EQ (lfo.increment, 0);
}

TEST (LFOTest, IncrementPairGivesWhatIncrementForGives)
{
    // Two increments side by side, for the rates the drift jitters through, backward rates and rates
    // past half the sample rate (held), at the usual sample rates.
    const float frequencies[] = { 0.18f, 0.324f, 0.2345678f, 1.0f, -3.3f, 23999.0f, 30000.0f, -60000.0f };
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f };

    for (const float hz : frequencies)
        for (const float rate : rates)
        {
            int32_t first = 0, second = 0;
            // Each lane has its own frequency and rate, so swapped or shared lanes would show up
            // as a mismatch.
            LFO::incrementPair (hz, 0.5f * hz, rate, 2.0f * rate, first, second);
            EXPECT_EQ (first, LFO::incrementFor (hz, rate)) << hz << " " << rate;
            EXPECT_EQ (second, LFO::incrementFor (0.5f * hz, 2.0f * rate)) << hz << " " << rate;
        }
}

TEST (LFOTest, OneHertzCompletesOneCyclePerSecond)
{
    LFO lfo (44100.0f, 1.0f, LFO::triangleWave);
    int wraps = 0;
    int firstWrap = -1;
    for (int i = 1; i <= 2 * 44100 + 100; ++i)
    {
        // The phase is unsigned and wraps modulo 2^32, so a wrap shows up as the phase falling.
        const uint32_t before = lfo.phase;
        lfo.advance();
        if (lfo.phase < before)
        {
            ++wraps;
            if (firstWrap < 0)
                firstWrap = i;
        }
    }
    EXPECT_EQ (wraps, 2);
    // 2^32 / 97391 = 44100.25, so 44100 steps stay short of 2^32 and the wrap comes on step 44101.
    EXPECT_NEAR (firstWrap, 44100, 2);
}

TEST (LFOTest, RestartBeginsAtZeroAndTheTriangleRises)
{
    LFO lfo (44100.0f, 3.0f, LFO::triangleWave);
    for (int i = 0; i < 10000; ++i)
        lfo.nextSample();
    // One smoothing step leaves the amplitude mid-ramp, which restart must then snap to its
    // target.
    lfo.amplitude.setTargetValue (0.0f);
    lfo.amplitude.getNextValue();

    lfo.restart();
    EXPECT_EQ (lfo.phase, 0u);
    EXPECT_FALSE (lfo.amplitude.isSmoothing());
    EXPECT_EQ (lfo.amplitude.getCurrentValue(), lfo.amplitude.getTargetValue());

    // At phase 0 the read is table point 0, which is 0 for the triangle.
    float previous = lfo.nextSample();
    EXPECT_EQ (previous, 0.0f);
    // Rises for a quarter cycle (44100 / 3 / 4 samples), reaching the top.
    for (int i = 1; i < 3675; ++i)
    {
        const float v = lfo.nextSample();
        ASSERT_GT (v, previous) << "sample " << i;
        previous = v;
    }
    EXPECT_NEAR (previous, 1.0f, 0.001f);
}

TEST (LFOTest, BuiltInTables)
{
    LFO tri (44100.0f, 1.0f, LFO::triangleWave);
    const float* t = tri.getTable();
    EXPECT_EQ (t[0], 0.0f);
    // The triangle climbs 1/64 per point, so point 32 is 0.5 and point 255 is one step below zero.
    EXPECT_EQ (t[32], 0.5f);
    EXPECT_EQ (t[64], 1.0f);
    EXPECT_EQ (t[128], 0.0f);
    EXPECT_EQ (t[192], -1.0f);
    EXPECT_EQ (t[255], -1.0f / 64.0f);
    // Point 256 repeats point 0, so reading between points 255 and 256 needs no index wrap.
    EXPECT_EQ (t[256], 0.0f);

    LFO sinus (44100.0f, 1.0f, LFO::sinusWave);
    const float* s = sinus.getTable();
    EXPECT_EQ (s[0], 0.0f);
    EXPECT_NEAR (s[64], 1.0f, 1e-7f);
    EXPECT_NEAR (s[192], -1.0f, 1e-7f);
    // The sine guard is the float sin(2 pi), which is not exactly zero.
    EXPECT_EQ (s[256], std::sin (juce::MathConstants<float>::twoPi));

    // Every shape's guard point continues into point 0, and the shapes keep to -1..1.
    for (int wave = 0; wave < 5; ++wave)
    {
        LFO lfo (44100.0f, 1.0f, wave);
        const float* table = lfo.getTable();
        EXPECT_NEAR (table[256], table[0], 1e-6f) << LFO::waveNames[static_cast<size_t> (wave)];
        for (int i = 0; i <= 256; ++i)
            ASSERT_LE (std::abs (table[i]), 1.0f) << LFO::waveNames[static_cast<size_t> (wave)];
    }

    LFO custom (44100.0f, 1.0f, LFO::customWave);
    for (int i = 0; i <= 256; ++i)
        EXPECT_EQ (custom.getTable()[i], 0.0f);

    // The sixth name, for the custom shape, is empty.
    EXPECT_EQ (LFO::waveNames.size(), 6u);
    EXPECT_STREQ (LFO::waveNames[1], "sinus");
    EXPECT_STREQ (LFO::waveNames[5], "");
}

TEST (LFOTest, ReadsInterpolateLinearlyBetweenPoints)
{
    LFO lfo (44100.0f, 1.0f, LFO::customWave);
    float* table = lfo.getTable();
    for (int i = 0; i <= 256; ++i)
        table[i] = static_cast<float> (i % 7); // an owner-written shape
    // 1 << 23 is half of the 24-bit fraction. Points 10 and 11 hold 3 and 4, so the read is 3.5.
    lfo.phase = (10u << 24) + (1u << 23);      // halfway between points 10 and 11
    EXPECT_FLOAT_EQ (lfo.valueAtPhase(), 3.5f);
    // 3 << 22 is 0.75 of 2^24, so the read is 6 + 0.75 x (0 - 6) = 1.5.
    lfo.phase = (13u << 24) + (3u << 22); // three quarters from 13 (value 6) to 14 (value 0)
    EXPECT_FLOAT_EQ (lfo.valueAtPhase(), 1.5f);

    // Reading advances exactly once; the phase wraps modulo 2^32.
    lfo.phase = 0xFFFFFFF0u;
    lfo.nextSample();
    // The expected sum is also uint32 arithmetic, so it wraps the same way the phase does.
    EXPECT_EQ (lfo.phase, 0xFFFFFFF0u + 97391u);
}

TEST (LFOTest, BlockReadsGiveWhatSampleBySampleReadsGive)
{
    // render and renderPairs stand in for loops of nextSample: the same values in the same order and
    // the same phase afterwards, for fast, slow and backward rates across the phase's wrap.
    const std::pair<int, float> cases[] = { { LFO::sinusWave, 3.7f },
                                            { LFO::triangleWave, -11.0f },
                                            { LFO::sawtoothWave, 2000.0f },
                                            { LFO::exponentWave, 0.05f } };

    for (const auto& [wave, hz] : cases)
    {
        LFO plain (48000.0f, hz, wave), block (48000.0f, hz, wave);
        // Starting 65536 below the wrap puts the phase's overflow inside the first few reads at
        // most of these rates.
        plain.phase = block.phase = 0xFFFF0000u;
        std::vector<float> first (777), second (777), expected (777);

        block.render (first.data(), 777);
        for (auto& v : expected)
            v = plain.nextSample();
        ASSERT_EQ (first, expected) << wave << " " << hz;
        ASSERT_EQ (block.phase, plain.phase);

        std::vector<float> expectedSecond (777);
        // renderPairs interleaves: the first buffer gets the even reads and the second buffer gets
        // the odd ones.
        block.renderPairs (first.data(), second.data(), 777);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            expected[i] = plain.nextSample();
            expectedSecond[i] = plain.nextSample();
        }
        ASSERT_EQ (first, expected) << wave << " " << hz;
        ASSERT_EQ (second, expectedSecond) << wave << " " << hz;
        ASSERT_EQ (block.phase, plain.phase);
    }
}

TEST (LFOTest, AmplitudeFadesOverFiveSeconds)
{
    LFO lfo (1000.0f, 1.0f, LFO::sinusWave);
    EXPECT_EQ (lfo.amplitude.getCurrentValue(), 1.0f);
    EXPECT_EQ (lfo.amplitude.getTargetValue(), 1.0f);

    lfo.amplitude.setCurrentAndTargetValue (0.0f);
    lfo.amplitude.setTargetValue (1.0f);
    // With a 5 s ramp at 1000 Hz, 4999 steps leave the value just short of 1.
    for (int i = 0; i < 4999; ++i)
        lfo.amplitude.getNextValue();
    EXPECT_LT (lfo.amplitude.getCurrentValue(), 1.0f);
    EXPECT_EQ (lfo.amplitude.getNextValue(), 1.0f); // floor(1000 x 5) = 5000 steps
}

TEST (LFOTest, DefaultIsAOneHertzTriangle)
{
    LFO lfo;
    // 97391 is the 1 Hz increment at 44100 Hz, so the default is 1 Hz at that rate.
    EXPECT_EQ (lfo.increment, 97391);
    EXPECT_EQ (lfo.getTable()[64], 1.0f);
}

TEST (SineTableTest, HoldsOnePeriodInTwoThousandThreeHundredPoints)
{
    ASSERT_EQ (sineTable.size(), 2300u);
    // Both calls return the same object, so the table is built once and shared.
    EXPECT_EQ (&getSineTable(), &getSineTable());
    EXPECT_EQ (getSineTable(), sineTable);
    EXPECT_EQ (sineTable[0], 0.0f);
    // 575 is 2300 / 4 and 1725 is three times that.
    EXPECT_FLOAT_EQ (sineTable[575], 1.0f);   // a quarter period
    EXPECT_FLOAT_EQ (sineTable[1725], -1.0f); // three quarters
    for (size_t i = 0; i < sineTable.size(); ++i)
        ASSERT_NEAR (sineTable[i], std::sin (2.0 * juce::MathConstants<double>::pi * i / 2300.0), 1e-7);
}
} // namespace
