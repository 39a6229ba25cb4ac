#pragma once

#include "synth/engine/PitchShifter.h"
#include "synth/RingBuffer.h"

#include <atomic>
#include <memory>

// What the oscilloscope reads: a one-channel ring of display samples, fed by the processor with a
// pitch-normalised copy of the output so that a steady note draws a steady picture.
class DataVisualization
{
public:
    static constexpr int ringCapacity = 8192; // samples in the display ring

    DataVisualization();

    // Message thread, audio stopped: replaces the pitch shifter for a crossfade window of blockSize
    // samples and preallocates the per-block work buffer.
    void prepare (double sampleRate, int blockSize);

    // Audio thread: writes numSamples of outputChannel into the ring, pitch-shifted by
    // (sampleRate / frequency) / max (numSamples, 256) when the block is not silent.
    void feed (const float* outputChannel, int numSamples) noexcept;

    std::unique_ptr<wavePitchShifter::PitchShifter> pitchShifter;
    std::atomic<double> frequency{ 1.0 }; // Hz of the most recently active voice
    double sampleRate = 44100.0;
    RingBuffer<float> ringBuffer{ 1, ringCapacity };

private:
    void feedChunk (const float* samples, int numSamples) noexcept;

    juce::AudioBuffer<float> work; // one channel, one block; preallocated so the feed never allocates
};
