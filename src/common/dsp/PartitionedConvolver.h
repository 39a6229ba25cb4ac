#pragma once

#include <vector>

// Zero-latency convolution of one or two channels with one short impulse response, by uniformly
// partitioned overlap-add in the frequency domain. The two channels of a stereo signal travel
// together as the real and imaginary parts of one complex transform (the response is real, so the
// parts never mix); a mono signal leaves the imaginary part empty. The transform is a split-array
// radix-2 FFT whose forward pass leaves its bins in bit-reversed order and whose inverse pass takes
// them in that order, so no reordering is ever done: products of spectra do not care about order.
// The result equals the direct sum to within float rounding (about 1e-6 of full scale for a
// response of a few thousand samples).
class PartitionedConvolver
{
public:
    // Takes the response (copied) and sizes every buffer for calls of up to maximumBlockSize
    // samples. Allocates: message thread only.
    void prepare (const float* impulse, int impulseLength, int maximumBlockSize);

    // Clears the input history and the pending tail.
    void reset() noexcept;

    // Works in place on one or two channels of up to any length (longer calls are cut up inside).
    // Does nothing before prepare().
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Number of samples of the response in use (0 before prepare()).
    int getImpulseLength() const noexcept { return impulseLength; }

private:
    void processRun (float* left, float* right, int numSamples) noexcept;
    void forward (float* re, float* im) const noexcept;
    void inverse (float* re, float* im) const noexcept;

    int fftSize = 0;
    int blockSize = 0;
    int numPartitions = 0;
    int partitionStep = 0; // blocks per partition
    int numInputSpectra = 0;
    int currentInput = 0;
    int inputPos = 0;
    int impulseLength = 0;

    std::vector<float> twiddleRe, twiddleIm;     // fftSize, stage of half-length h at [h, 2h)
    std::vector<float> partitionRe, partitionIm; // numPartitions x fftSize, scaled by 1/fftSize
    std::vector<float> inputRe, inputIm;         // numInputSpectra x fftSize
    std::vector<float> blockRe, blockIm;         // fftSize: the current block, zero-padded
    std::vector<float> earlierRe, earlierIm;     // fftSize: older partitions, summed once a block
    std::vector<float> outRe, outIm;             // fftSize
    std::vector<float> overlapRe, overlapIm;     // fftSize - blockSize
};
