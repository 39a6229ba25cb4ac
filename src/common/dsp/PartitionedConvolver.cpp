#include "common/dsp/PartitionedConvolver.h"

#include <algorithm>
#include <cmath>

namespace
{
int nextPowerOfTwo (int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// acc += a * b over n complex bins held as split arrays.
void multiplyAdd (const float* __restrict aRe, const float* __restrict aIm, const float* __restrict bRe,
                  const float* __restrict bIm, float* __restrict accRe, float* __restrict accIm,
                  int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        accRe[i] += aRe[i] * bRe[i] - aIm[i] * bIm[i];
        accIm[i] += aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}
} // namespace

void PartitionedConvolver::prepare (const float* impulse, int length, int maximumBlockSize)
{
    impulseLength = std::max (1, length);
    blockSize = nextPowerOfTwo (std::max (1, maximumBlockSize));
    // Small blocks get a longer transform so the response needs fewer partitions.
    fftSize = blockSize > 128 ? 2 * blockSize : 4 * blockSize;
    const int partitionLength = fftSize - blockSize;
    partitionStep = partitionLength / blockSize;
    numPartitions = (impulseLength + partitionLength - 1) / partitionLength;
    numInputSpectra = numPartitions * partitionStep;

    const auto n = (size_t) fftSize;
    twiddleRe.assign (n, 0.0f);
    twiddleIm.assign (n, 0.0f);
    for (int h = 1; h < fftSize; h *= 2)
        for (int j = 0; j < h; ++j)
        {
            const double angle = -M_PI * j / h;
            twiddleRe[(size_t) (h + j)] = (float) std::cos (angle);
            twiddleIm[(size_t) (h + j)] = (float) std::sin (angle);
        }

    partitionRe.assign (n * (size_t) numPartitions, 0.0f);
    partitionIm.assign (n * (size_t) numPartitions, 0.0f);
    const float scale = 1.0f / (float) fftSize;
    for (int p = 0; p < numPartitions; ++p)
    {
        float* re = partitionRe.data() + n * (size_t) p;
        float* im = partitionIm.data() + n * (size_t) p;
        const int from = p * partitionLength;
        const int count = std::min (partitionLength, length - from);
        for (int i = 0; i < count; ++i)
            re[i] = impulse[from + i] * scale;
        forward (re, im);
    }

    inputRe.assign (n * (size_t) numInputSpectra, 0.0f);
    inputIm.assign (n * (size_t) numInputSpectra, 0.0f);
    blockRe.assign (n, 0.0f);
    blockIm.assign (n, 0.0f);
    earlierRe.assign (n, 0.0f);
    earlierIm.assign (n, 0.0f);
    outRe.assign (n, 0.0f);
    outIm.assign (n, 0.0f);
    overlapRe.assign (n - (size_t) blockSize, 0.0f);
    overlapIm.assign (n - (size_t) blockSize, 0.0f);
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto* v : { &inputRe, &inputIm, &blockRe, &blockIm, &earlierRe, &earlierIm, &outRe, &outIm,
                     &overlapRe, &overlapIm })
        std::fill (v->begin(), v->end(), 0.0f);
    currentInput = 0;
    inputPos = 0;
}

void PartitionedConvolver::forward (float* re, float* im) const noexcept
{
    // Decimation in frequency: natural order in, bit-reversed order out.
    for (int h = fftSize / 2; h >= 1; h /= 2)
    {
        const float* __restrict wr = twiddleRe.data() + h;
        const float* __restrict wi = twiddleIm.data() + h;
        for (int k = 0; k < fftSize; k += 2 * h)
        {
            float* __restrict ar = re + k;
            float* __restrict ai = im + k;
            float* __restrict br = re + k + h;
            float* __restrict bi = im + k + h;
            for (int j = 0; j < h; ++j)
            {
                const float dr = ar[j] - br[j];
                const float di = ai[j] - bi[j];
                ar[j] += br[j];
                ai[j] += bi[j];
                br[j] = dr * wr[j] - di * wi[j];
                bi[j] = dr * wi[j] + di * wr[j];
            }
        }
    }
}

void PartitionedConvolver::inverse (float* re, float* im) const noexcept
{
    // Decimation in time with conjugate twiddles: bit-reversed order in, natural order out (unscaled).
    for (int h = 1; h < fftSize; h *= 2)
    {
        const float* __restrict wr = twiddleRe.data() + h;
        const float* __restrict wi = twiddleIm.data() + h;
        for (int k = 0; k < fftSize; k += 2 * h)
        {
            float* __restrict ar = re + k;
            float* __restrict ai = im + k;
            float* __restrict br = re + k + h;
            float* __restrict bi = im + k + h;
            for (int j = 0; j < h; ++j)
            {
                const float tr = br[j] * wr[j] + bi[j] * wi[j];
                const float ti = bi[j] * wr[j] - br[j] * wi[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
    }
}

void PartitionedConvolver::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (fftSize == 0 || numChannels < 1)
        return;

    float* left = channels[0];
    float* right = numChannels >= 2 ? channels[1] : nullptr;
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, blockSize - inputPos);
        processRun (left + done, right != nullptr ? right + done : nullptr, count);
        done += count;
    }
}

void PartitionedConvolver::processRun (float* left, float* right, int count) noexcept
{
    const auto n = (size_t) fftSize;
    const bool blockStarts = inputPos == 0;

    std::copy (left, left + count, blockRe.begin() + inputPos);
    if (right != nullptr)
        std::copy (right, right + count, blockIm.begin() + inputPos);

    float* specRe = inputRe.data() + n * (size_t) currentInput;
    float* specIm = inputIm.data() + n * (size_t) currentInput;
    std::copy (blockRe.begin(), blockRe.end(), specRe);
    std::copy (blockIm.begin(), blockIm.end(), specIm);
    forward (specRe, specIm);

    // The older blocks' share of this block's output is the same for every run within the block.
    if (blockStarts)
    {
        std::fill (earlierRe.begin(), earlierRe.end(), 0.0f);
        std::fill (earlierIm.begin(), earlierIm.end(), 0.0f);
        int index = currentInput;
        for (int p = 1; p < numPartitions; ++p)
        {
            index += partitionStep;
            if (index >= numInputSpectra)
                index -= numInputSpectra;
            multiplyAdd (inputRe.data() + n * (size_t) index, inputIm.data() + n * (size_t) index,
                         partitionRe.data() + n * (size_t) p, partitionIm.data() + n * (size_t) p,
                         earlierRe.data(), earlierIm.data(), fftSize);
        }
    }

    std::copy (earlierRe.begin(), earlierRe.end(), outRe.begin());
    std::copy (earlierIm.begin(), earlierIm.end(), outIm.begin());
    multiplyAdd (specRe, specIm, partitionRe.data(), partitionIm.data(), outRe.data(), outIm.data(), fftSize);
    inverse (outRe.data(), outIm.data());

    for (int i = 0; i < count; ++i)
        left[i] = outRe[(size_t) (inputPos + i)] + overlapRe[(size_t) (inputPos + i)];
    if (right != nullptr)
        for (int i = 0; i < count; ++i)
            right[i] = outIm[(size_t) (inputPos + i)] + overlapIm[(size_t) (inputPos + i)];

    inputPos += count;
    if (inputPos == blockSize)
    {
        std::fill (blockRe.begin(), blockRe.end(), 0.0f);
        std::fill (blockIm.begin(), blockIm.end(), 0.0f);
        inputPos = 0;

        // The tail beyond this block: what is still pending from before plus what this block adds.
        const int tail = fftSize - blockSize;
        for (int i = 0; i < tail; ++i)
        {
            const auto from = (size_t) (blockSize + i);
            const float pendingRe = i + blockSize < tail ? overlapRe[from] : 0.0f;
            const float pendingIm = i + blockSize < tail ? overlapIm[from] : 0.0f;
            overlapRe[(size_t) i] = outRe[from] + pendingRe;
            overlapIm[(size_t) i] = outIm[from] + pendingIm;
        }

        currentInput = currentInput > 0 ? currentInput - 1 : numInputSpectra - 1;
    }
}
