// The scope's display feed: it runs only while a reader is attached, and a reader that comes back
// after a pause sees a picture that starts from silence.
#include "synth/DataVisualization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// A loud tone: a block of it at position start (samples since the tone began).
std::vector<float> tone (int start, float hz, float level = 0.8f)
{
    std::vector<float> block (blockSize);
    for (int i = 0; i < blockSize; ++i)
        block[(size_t) i] =
            level * std::sin (2.0f * juce::MathConstants<float>::pi * hz * static_cast<float> (start + i) /
                              static_cast<float> (sampleRate));
    return block;
}

std::vector<float> newest (const DataVisualization& visualization)
{
    juce::AudioBuffer<float> dest (1, RingBuffer<float>::readLength);
    dest.clear();
    dest.setNotClear(); // make the read write real samples, not just the silence flag
    visualization.ringBuffer.readSamples (dest);
    const float* p = dest.getReadPointer (0);
    return { p, p + RingBuffer<float>::readLength };
}

bool allZero (const std::vector<float>& samples)
{
    for (float s : samples)
        if (s != 0.0f)
            return false;
    return true;
}

void prepare (DataVisualization& visualization, double frequency)
{
    visualization.prepare (sampleRate, blockSize);
    visualization.frequency = frequency;
}
} // namespace

TEST (DataVisualization, ReadersAreCountedWhileTheirHandlesLive)
{
    DataVisualization visualization;
    EXPECT_EQ (visualization.getNumReaders(), 0);
    {
        auto first = visualization.attachReader();
        EXPECT_TRUE (first.isAttached());
        EXPECT_EQ (visualization.getNumReaders(), 1);

        DataVisualization::Reader moved (std::move (first)); // a move hands the count over
        EXPECT_FALSE (first.isAttached());
        EXPECT_EQ (visualization.getNumReaders(), 1);

        DataVisualization::Reader second;
        EXPECT_FALSE (second.isAttached());
        second = visualization.attachReader();
        EXPECT_EQ (visualization.getNumReaders(), 2);
        second = std::move (moved); // the replaced handle lets go of its count
        EXPECT_EQ (visualization.getNumReaders(), 1);
        second = DataVisualization::Reader();
        EXPECT_EQ (visualization.getNumReaders(), 0);
        moved = visualization.attachReader();
        EXPECT_EQ (visualization.getNumReaders(), 1);
    }
    EXPECT_EQ (visualization.getNumReaders(), 0);
}

TEST (DataVisualization, NothingIsWrittenWhileNobodyReads)
{
    DataVisualization visualization;
    prepare (visualization, 220.0);
    const int capacity = visualization.ringBuffer.getCapacity();

    // Never observed: the ring stays silent where it was.
    for (int b = 0; b < 8; ++b)
        visualization.feed (tone (b * blockSize, 220.0f).data(), blockSize);
    EXPECT_EQ (visualization.ringBuffer.getWritePosition(), 0);
    EXPECT_TRUE (allZero (newest (visualization)));

    // Observed: every block lands in the ring.
    {
        const auto reader = visualization.attachReader();
        for (int b = 0; b < 8; ++b)
            visualization.feed (tone (b * blockSize, 220.0f).data(), blockSize);
        EXPECT_EQ (visualization.ringBuffer.getWritePosition(), (8 * blockSize) % capacity);
        EXPECT_FALSE (allZero (newest (visualization)));
    }

    // The reader went: the first block without one clears the picture, after that nothing touches the
    // ring (a marker written into it stays, the write position stays).
    visualization.feed (tone (0, 220.0f).data(), blockSize);
    EXPECT_TRUE (allZero (newest (visualization)));

    juce::AudioBuffer<float> marker (1, blockSize);
    for (int i = 0; i < blockSize; ++i)
        marker.setSample (0, i, 0.5f + static_cast<float> (i));
    visualization.ringBuffer.writeSamples (marker, blockSize);
    const int position = visualization.ringBuffer.getWritePosition();
    const auto marked = newest (visualization);

    for (int b = 0; b < 8; ++b)
        visualization.feed (tone (b * blockSize, 220.0f).data(), blockSize);
    EXPECT_EQ (visualization.ringBuffer.getWritePosition(), position);
    EXPECT_EQ (newest (visualization), marked);
}

TEST (DataVisualization, AReaderThatComesBackSeesACleanPicture)
{
    // A feed that showed a loud low tone, paused, and is watched again must draw exactly what a fresh
    // feed draws for the new signal: nothing of the old tone in the ring or in the shifter's history.
    struct Case
    {
        const char* what;
        int blocksWhilePaused; // blocks fed with nobody watching
    };
    const Case cases[] = {
        { "audio kept running through the pause", 20 },
        { "the pause lasted one block", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DataVisualization reused;
        prepare (reused, 110.0);
        {
            const auto reader = reused.attachReader();
            for (int b = 0; b < 40; ++b)
                reused.feed (tone (b * blockSize, 110.0f).data(), blockSize);
            ASSERT_FALSE (allZero (newest (reused)));
        }
        for (int b = 0; b < c.blocksWhilePaused; ++b)
            reused.feed (tone (b * blockSize, 110.0f).data(), blockSize);

        // Watched again, before audio resumes: a flat line, not the old picture.
        const auto reader = reused.attachReader();
        EXPECT_TRUE (allZero (newest (reused)));

        DataVisualization fresh;
        prepare (fresh, 440.0);
        const auto freshReader = fresh.attachReader();
        reused.frequency = 440.0;
        for (int b = 0; b < 12; ++b)
        {
            const auto block = tone (b * blockSize, 440.0f, 0.3f);
            reused.feed (block.data(), blockSize);
            fresh.feed (block.data(), blockSize);
            ASSERT_EQ (newest (reused), newest (fresh)) << "block " << b;
        }
        EXPECT_FALSE (allZero (newest (fresh)));
    }
}
