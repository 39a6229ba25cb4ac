#pragma once

#include "synth/engine/PitchShifter.h"
#include "synth/RingBuffer.h"

#include <atomic>
#include <memory>

// What the oscilloscope reads: a one-channel ring of display samples, fed by the processor with a
// pitch-normalised copy of the output so that a steady note draws a steady picture.
//
// The feed only runs while something reads the ring: a scope holds a Reader for as long as it exists.
// With no reader the audio thread neither shifts nor writes (the ring stays as it was left, cleared once
// when the last reader went). When a reader appears, the audio thread itself clears the ring and the
// shifter's history before its next write, so the picture starts from silence rather than from what was
// playing before the pause.
class DataVisualization
{
public:
    static constexpr int ringCapacity = 8192; // samples in the display ring

    // Counts as a reader of the ring while it lives (message thread: made and dropped with the scope).
    // An empty one (default-constructed or moved from) counts for nothing.
    class Reader
    {
    public:
        Reader() = default;
        explicit Reader (DataVisualization& visualization) noexcept;
        Reader (Reader&& other) noexcept;
        Reader& operator= (Reader&& other) noexcept;
        ~Reader();

        bool isAttached() const noexcept { return count != nullptr; }

    private:
        void release() noexcept;

        std::atomic<int>* count = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    DataVisualization();

    // A handle that keeps the feed running while it lives.
    Reader attachReader() noexcept { return Reader (*this); }
    int getNumReaders() const noexcept { return readers.load (std::memory_order_relaxed); }

    // Message thread, audio stopped: replaces the pitch shifter for a crossfade window of blockSize
    // samples and preallocates the per-block work buffer.
    void prepare (double sampleRate, int blockSize);

    // Audio thread: while a reader is attached, writes numSamples of outputChannel into the ring,
    // pitch-shifted by (sampleRate / frequency) / max (numSamples, 256) when the block is not silent.
    // Without a reader it returns at once. No allocation, no lock.
    void feed (const float* outputChannel, int numSamples) noexcept;

    std::unique_ptr<wavePitchShifter::PitchShifter> pitchShifter;
    std::atomic<double> frequency{ 1.0 }; // Hz of the most recently active voice
    double sampleRate = 44100.0;
    RingBuffer<float> ringBuffer{ 1, ringCapacity };

private:
    void feedChunk (const float* samples, int numSamples) noexcept;

    juce::AudioBuffer<float> work; // one channel, one block; preallocated so the feed never allocates
    std::atomic<int> readers{ 0 }; // Readers alive; the audio thread reads it relaxed
    bool paused = true;            // audio thread: the last block found no reader (or none came yet)
};
