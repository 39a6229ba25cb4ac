/*
 * Tests RingBuffer<float>, which stores blocks per channel, wraps its write position at the
 * capacity, and whose readSamples copies the newest readLength (256) samples, oldest first, into
 * the start of a destination. ramp builds blocks whose values count up from a start, so each test
 * can work out exactly which values a read must return. readNewest reads into a buffer exactly
 * readLength long. The cases cover wrapping, split writes, cleared blocks, a fresh ring, oversized
 * writes, several channels and a capacity below one read.
 */
#include "synth/RingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int capacity = 1024;

// A one-channel block whose samples are start, start + 1, ...
juce::AudioBuffer<float> ramp (int numSamples, float start, int numChannels = 1)
{
    // Channel ch is offset by 10000 x ch, so a sample copied from the wrong channel shows up; with
    // start 600, channel 1 sample 344 holds 10944.
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, start + static_cast<float> (i) + 10000.0f * static_cast<float> (ch));
    return b;
}

juce::AudioBuffer<float> readNewest (const RingBuffer<float>& ring, int numChannels = 1)
{
    juce::AudioBuffer<float> dest (numChannels, RingBuffer<float>::readLength);
    // clear zeroes the samples and sets JUCE's cleared flag; setNotClear drops that flag, so the
    // buffer counts as holding data.
    dest.clear();
    dest.setNotClear();
    ring.readSamples (dest);
    return dest;
}

TEST (RingBufferTest, WriteEndingExactlyAtTheEndWrapsToZero)
{
    RingBuffer<float> ring (1, capacity);
    // Values 1..1000 fill positions 0..999; the next 24 (1001..1024) end exactly at 1024, so the
    // position wraps to 0.
    ring.writeSamples (ramp (1000, 1.0f), 1000);
    EXPECT_EQ (ring.getWritePosition(), 1000);
    ring.writeSamples (ramp (24, 1001.0f), 24);
    EXPECT_EQ (ring.getWritePosition(), 0);

    // Newest 256 are samples 769..1024, oldest first; nothing spilled into the start.
    const auto newest = readNewest (ring);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (newest.getSample (0, i), 769.0f + static_cast<float> (i));

    ring.writeSamples (ramp (1, -5.0f), 1);
    EXPECT_EQ (ring.getWritePosition(), 1);
    EXPECT_EQ (readNewest (ring).getSample (0, 255), -5.0f);
    EXPECT_EQ (readNewest (ring).getSample (0, 254), 1024.0f);
}

TEST (RingBufferTest, WriteAcrossTheEndSplitsAndReadJoinsTheTwoEnds)
{
    RingBuffer<float> ring (1, capacity);
    ring.writeSamples (ramp (1000, 0.0f), 1000);
    // 1000 + 50 = 1050 samples, and 1050 - 1024 leaves the position at 26.
    ring.writeSamples (ramp (50, 1000.0f), 50); // 24 at the end, 26 at the start
    EXPECT_EQ (ring.getWritePosition(), 26);

    // Fewer than 256 samples lie behind position 0: the rest comes from the end of the storage.
    const auto newest = readNewest (ring);
    // Values equal their index, so the newest 256 of 0..1049 start at 1049 - 255 = 794.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (newest.getSample (0, i), 794.0f + static_cast<float> (i)) << i;
}

TEST (RingBufferTest, SilentBlockFlattensItsStretch)
{
    RingBuffer<float> ring (1, capacity);
    ring.writeSamples (ramp (300, 1.0f), 300);

    juce::AudioBuffer<float> silent (1, 100);
    silent.clear();
    ASSERT_TRUE (silent.hasBeenCleared());
    ring.writeSamples (silent, 100);
    EXPECT_EQ (ring.getWritePosition(), 400);

    const auto newest = readNewest (ring);
    // Ramp values 1..300 sit at positions 0..299 and the zeros at 300..399; the read covers
    // positions 144..399, giving 156 ramp values from 145, then 100 zeros.
    for (int i = 0; i < 156; ++i)
        ASSERT_EQ (newest.getSample (0, i), 145.0f + static_cast<float> (i));
    for (int i = 156; i < 256; ++i)
        ASSERT_EQ (newest.getSample (0, i), 0.0f);
}

TEST (RingBufferTest, FreshRingReadsAsSilence)
{
    RingBuffer<float> ring (1, capacity);
    juce::AudioBuffer<float> dest (1, 300);
    for (int i = 0; i < 300; ++i)
        dest.setSample (0, i, 7.0f);
    ring.readSamples (dest);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (dest.getSample (0, i), 0.0f);
    EXPECT_EQ (dest.getSample (0, 256), 7.0f) << "only the first 256 samples are written";
}

TEST (RingBufferTest, OversizedWriteKeepsTheNewestCapacitySamples)
{
    RingBuffer<float> ring (1, capacity);
    ring.writeSamples (ramp (10, 0.0f), 10);
    // 1324 samples exceed the capacity; only the last 1024 are stored, a full lap, so the position
    // stays at 10.
    ring.writeSamples (ramp (capacity + 300, 100.0f), capacity + 300);
    EXPECT_EQ (ring.getWritePosition(), 10);
    const auto newest = readNewest (ring);
    const float last = 100.0f + static_cast<float> (capacity + 299);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (newest.getSample (0, i), last - 255.0f + static_cast<float> (i));
}

TEST (RingBufferTest, ChannelsAreKeptApart)
{
    RingBuffer<float> ring (2, capacity);
    // 1200 samples per channel put the start of the newest read at 1199 - 255 = 944 on channel 0
    // and 10944 on channel 1.
    ring.writeSamples (ramp (600, 0.0f, 2), 600);
    ring.writeSamples (ramp (600, 600.0f, 2), 600);
    const auto newest = readNewest (ring, 2);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (newest.getSample (0, i), 944.0f + static_cast<float> (i));
        ASSERT_EQ (newest.getSample (1, i), 10944.0f + static_cast<float> (i));
    }
}

TEST (RingBufferTest, CapacityCoversAtLeastOneRead)
{
    // A capacity of 100 is below readLength and must be raised to 256; the newest of values 0..299
    // then start at 44.
    RingBuffer<float> ring (1, 100);
    EXPECT_EQ (ring.getCapacity(), RingBuffer<float>::readLength);
    ring.writeSamples (ramp (300, 0.0f), 300);
    const auto newest = readNewest (ring);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (newest.getSample (0, i), 44.0f + static_cast<float> (i));
}
} // namespace

namespace
{
// Every write position near both ends of the storage, reached with blocks of many sizes (so writes
// end exactly at the end, straddle it by one sample, by half a block, or cover the whole ring): the
// read always returns the 256 newest samples in order.
TEST (RingBufferTest, ReadsTheNewestSamplesAtEveryPositionAroundTheWrap)
{
    const int positions[] = {
        0, 1, 2, 255, 256, 257, 511, capacity - 257, capacity - 256, capacity - 255, capacity - 1
    };
    const int blockSizes[] = { 1, 7, 255, 256, 257, 500, capacity };

    for (int position : positions)
        for (int blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << "position " << position << ", blocks of " << blockSize);
            RingBuffer<float> ring (1, capacity);
            // Two full laps plus position leave the write position at position, whatever the block
            // size.
            const int total = 2 * capacity + position;
            for (int written = 0; written < total;)
            {
                // The last block is cut short so the total is hit exactly; each ramp starts at
                // written, so every value equals its absolute sample index.
                const int n = std::min (blockSize, total - written);
                ring.writeSamples (ramp (n, static_cast<float> (written)), n);
                written += n;
            }
            ASSERT_EQ (ring.getWritePosition(), position);

            const auto newest = readNewest (ring);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (newest.getSample (0, i), static_cast<float> (total - 256 + i)) << i;
        }
}
} // namespace
