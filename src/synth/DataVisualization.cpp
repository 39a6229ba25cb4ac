#include "synth/DataVisualization.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr int minimumDisplayBlock = 256;        // shorter blocks are treated as this long for the ratio
constexpr float slowPictureLimit = 2.7f;        // above this ratio the picture is slowed down a little...
constexpr float slowPictureFactor = 0.8350879f; // ...by this factor, so low notes stay readable
constexpr float displayLevel = 0.35f;           // shifted signal level in the ring
} // namespace

//==================================================================================================
DataVisualization::Reader::Reader (DataVisualization& visualization) noexcept
    : count (&visualization.readers)
{
    count->fetch_add (1, std::memory_order_relaxed);
}

DataVisualization::Reader::Reader (Reader&& other) noexcept
    : count (std::exchange (other.count, nullptr))
{
}

DataVisualization::Reader& DataVisualization::Reader::operator= (Reader&& other) noexcept
{
    if (this != &other)
    {
        release();
        count = std::exchange (other.count, nullptr);
    }
    return *this;
}

DataVisualization::Reader::~Reader()
{
    release();
}

void DataVisualization::Reader::release() noexcept
{
    if (count != nullptr)
        count->fetch_sub (1, std::memory_order_relaxed);
    count = nullptr;
}

//==================================================================================================
DataVisualization::DataVisualization()
{
    work.setSize (1, 512);
    work.clear();
}

void DataVisualization::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    auto shifter = std::make_unique<wavePitchShifter::PitchShifter> (std::max (blockSize, 1));
    shifter->reset();
    pitchShifter = std::move (shifter);
    work.setSize (1, std::max (blockSize, 1));
    work.clear();
    paused = true; // the next observed block starts a clean picture
}

void DataVisualization::feed (const float* outputChannel, int numSamples) noexcept
{
    if (readers.load (std::memory_order_relaxed) == 0)
    {
        // Nobody looks: skip the work. The ring is cleared once as the last reader goes, so a scope
        // opened while no audio runs shows a flat line rather than an old picture.
        if (!paused)
            ringBuffer.clear();
        paused = true;
        return;
    }

    if (paused)
    {
        // A reader came back: start from silence, without the shifter's history of the old picture.
        if (pitchShifter != nullptr)
            pitchShifter->reset();
        ringBuffer.clear();
        paused = false;
    }

    // Hosts may hand over more samples than announced: feed such blocks in prepared-size pieces.
    const int capacity = work.getNumSamples();
    for (int start = 0; start < numSamples; start += capacity)
        feedChunk (outputChannel + start, std::min (capacity, numSamples - start));
}

void DataVisualization::feedChunk (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const double f = frequency.load();
    float ratio = (float) ((sampleRate / f) / (double) std::max (numSamples, minimumDisplayBlock));
    if (ratio > slowPictureLimit)
        ratio *= slowPictureFactor;

    float* w = work.getWritePointer (0);
    std::copy (samples, samples + numSamples, w);

    double sumSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sumSquares += (double) w[i] * (double) w[i];

    if (sumSquares > 0.0 && pitchShifter != nullptr)
    {
        pitchShifter->process (w, numSamples, ratio);
        juce::FloatVectorOperations::multiply (w, displayLevel, numSamples);
    }

    ringBuffer.writeSamples (work, numSamples);
}
