#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>

// A fixed-size multi-channel sample ring for handing audio to a display. One writer (the audio
// thread) appends blocks; readers take the newest readLength samples without locking. Only the write
// position is atomic, so a reader may catch a stretch that is being overwritten: fine for a picture,
// not for audio.
//
// The storage carries the framework's silence flag: a block flagged clear is written as zeros (cheaply
// skipped while the storage is clear too), and reading clear storage yields zeros.
template <typename T>
class RingBuffer
{
public:
    static constexpr int readLength = 256; // samples returned by readSamples

    // numChannels >= 1; capacity in samples per channel (at least readLength). Starts silent.
    RingBuffer (int numChannels, int capacity)
        : bufferSize (std::max (capacity, static_cast<int> (readLength)))
        , channels (std::max (numChannels, 1))
        , buffer (std::max (numChannels, 1), std::max (capacity, static_cast<int> (readLength)))
    {
        buffer.clear();
    }

    // Audio thread, no allocation: appends the first numSamples of each of the ring's channels of
    // source (source must have at least as many channels). A block longer than the capacity keeps its
    // newest capacity samples.
    void writeSamples (const juce::AudioBuffer<T>& source, int numSamples) noexcept
    {
        if (numSamples <= 0 || source.getNumChannels() < channels || source.getNumSamples() < numSamples)
        {
            jassertfalse;
            return;
        }

        int sourceStart = 0;
        if (numSamples > bufferSize)
        {
            sourceStart = numSamples - bufferSize;
            numSamples = bufferSize;
        }

        const int pos = writePosition.load();
        for (int ch = 0; ch < channels; ++ch)
        {
            if (pos + numSamples >= bufferSize)
            {
                const int firstPart = bufferSize - pos;
                buffer.copyFrom (ch, pos, source, ch, sourceStart, firstPart);
                buffer.copyFrom (ch, 0, source, ch, sourceStart + firstPart, numSamples - firstPart);
            }
            else
            {
                buffer.copyFrom (ch, pos, source, ch, sourceStart, numSamples);
            }
        }

        writePosition.store ((pos + numSamples) % bufferSize);
    }

    // The writer's thread, no allocation: every sample becomes zero; the write position stays.
    void clear() noexcept { buffer.clear(); }

    // Copies the readLength newest samples of each ring channel into the start of dest (which needs
    // at least the ring's channel count and readLength samples), oldest first.
    void readSamples (juce::AudioBuffer<T>& dest) const noexcept
    {
        if (dest.getNumChannels() < channels || dest.getNumSamples() < readLength)
        {
            jassertfalse;
            return;
        }

        int end = writePosition.load() % bufferSize;
        if (end < readLength)
            end += bufferSize;
        const int start = end - readLength;

        for (int ch = 0; ch < channels; ++ch)
        {
            if (end < bufferSize)
            {
                dest.copyFrom (ch, 0, buffer, ch, start, readLength);
            }
            else
            {
                const int firstPart = bufferSize - start;
                dest.copyFrom (ch, 0, buffer, ch, start, firstPart);
                dest.copyFrom (ch, firstPart, buffer, ch, 0, end - bufferSize);
            }
        }
    }

    int getCapacity() const noexcept { return bufferSize; } // samples per channel
    int getNumChannels() const noexcept { return channels; }
    int getWritePosition() const noexcept { return writePosition.load(); } // 0..capacity-1

private:
    const int bufferSize;
    const int channels;
    juce::AudioBuffer<T> buffer;
    std::atomic<int> writePosition{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingBuffer)
};
