#pragma once

#include <vector>

// Zero-latency convolution of one or two channels with one short impulse response, by uniformly
// partitioned overlap-add in the frequency domain. The two channels of a stereo signal travel
// together as the real and imaginary parts of one complex transform (the response is real, so the
// parts never mix); a mono signal leaves the imaginary part empty. The transform is a split-array
// radix-2 FFT whose forward pass leaves its bins in bit-reversed order and whose inverse pass takes
// them in that order, so no reordering is ever done: products of spectra do not care about order.
// Prepared for one channel, the real signal goes through a transform of half the length instead
// (even samples as real parts, odd ones as imaginary parts, then split into the real signal's
// spectrum), which halves both the transforms and the spectral products.
// The result equals the direct sum to within float rounding (about 1e-6 of full scale for a
// response of a few thousand samples).
class PartitionedConvolver
{
public:
    // Takes the response (copied) and sizes every buffer for calls of up to maximumBlockSize
    // samples on up to numChannels (1 or 2) channels; prepared for one channel, calls with two
    // leave the second alone. Allocates: message thread only.
    void prepare (const float* impulse, int impulseLength, int maximumBlockSize, int numChannels = 2);

    // Clears the input history and the pending tail.
    void reset() noexcept;

    // Works in place on one or two channels of up to any length (longer calls are cut up inside).
    // Does nothing before prepare().
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Number of samples of the response in use (0 before prepare()).
    int getImpulseLength() const noexcept { return impulseLength; }

private:
    void processRun (float* left, float* right, int numSamples) noexcept;
    // Complex transforms of `size` points (a power of two, at least 8, at most fftSize).
    void forward (float* re, float* im, int size) const noexcept;
    void inverse (float* re, float* im, int size) const noexcept;
    // The real signal's transform, fftSize points in, as spectrumSize bins: the even samples in re,
    // the odd ones in im on entry; bin 0 carries the real parts of bins 0 and fftSize / 2.
    void forwardReal (float* re, float* im) const noexcept;
    // Packs fftSize real samples (even ones into re, odd ones into im) and runs forwardReal on them.
    void forwardRealFrom (const float* samples, float* re, float* im) const noexcept;
    // The inverse of forwardReal, unscaled (fftSize times the signal): even samples in re, odd in im.
    void inverseReal (float* re, float* im) const noexcept;

    // A pair of bins k and fftSize / 2 - k of the half-length transform (in its bit-reversed
    // order) and the twiddle e^(-2 pi i k / fftSize) that splits them.
    struct SplitPair
    {
        int first, second;
        float cosine, sine;
    };

    bool oneChannel = false; // prepared for one channel
    bool realInput = false;  // one channel, through the half-length transform
    int fftSize = 0;
    int spectrumSize = 0; // bins stored per spectrum: fftSize, or fftSize / 2 for a real input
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
    std::vector<float> outReal;                  // fftSize: a real input's output block
    std::vector<SplitPair> splitPairs;           // a real input's bin pairs (bin 0 apart)
};
