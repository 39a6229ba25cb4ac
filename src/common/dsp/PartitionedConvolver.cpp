/*
 * Does the convolver's work: prepare sizes blocks and partitions and precomputes the twiddle
 * tables, the real split's bin pairs and each partition's spectrum; process cuts calls into runs
 * that end at block boundaries, and processRun transforms the block so far into a ring of input
 * spectra, multiplies them with the partitions, inverts, and carries the part beyond the block in
 * the overlap buffers.
 */
#include "common/dsp/PartitionedConvolver.h"

#include "common/dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Smallest power of two at or above n: 1 for n of 1 or less, 128 for 100.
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
// multiplyAdd for a real signal's spectra, whose bin 0 holds two real bins (0 and Nyquist).
void multiplyAddPacked (const float* __restrict aRe, const float* __restrict aIm, const float* __restrict bRe,
                        const float* __restrict bIm, float* __restrict accRe, float* __restrict accIm,
                        int n) noexcept
{
    // Packed bin 0 holds X_0 in re and X_M in im, two reals that multiply separately;
    // multiplyAdd's complex product would mix them, so their sums are taken from the accumulator
    // first and written over its result.
    const float edgeRe = accRe[0] + aRe[0] * bRe[0];
    const float edgeIm = accIm[0] + aIm[0] * bIm[0];
    multiplyAdd (aRe, aIm, bRe, bIm, accRe, accIm, n);
    accRe[0] = edgeRe;
    accIm[0] = edgeIm;
}

// Reverses the low numBits bits: reverseBits (6, 3) is 3, reverseBits (1, 3) is 4.
int reverseBits (int value, int numBits) noexcept
{
    int reversed = 0;
    for (int b = 0; b < numBits; ++b)
        reversed |= ((value >> b) & 1) << (numBits - 1 - b);
    return reversed;
}
} // namespace

void PartitionedConvolver::prepare (const float* impulse, int length, int maximumBlockSize, int numChannels)
{
    // A length of zero or less still gets one partition, left all zero below, so the output is
    // silence.
    impulseLength = std::max (1, length);
    blockSize = nextPowerOfTwo (std::max (1, maximumBlockSize));
    // Small blocks get a longer transform so the response needs fewer partitions.
    fftSize = blockSize > 128 ? 2 * blockSize : 4 * blockSize;
    // A partition of fftSize - blockSize samples keeps a block's linear convolution with it
    // (blockSize + partitionLength - 1 samples) inside one transform, so nothing wraps around.
    const int partitionLength = fftSize - blockSize;
    // Spectra are kept per block, so partition p meets the block p x partitionStep blocks back,
    // which began p x partitionLength samples earlier. E.g. 64-sample blocks give fftSize 256,
    // 192-sample partitions and a step of 3; a 1000-sample response then needs 6 partitions and 18
    // spectra.
    partitionStep = partitionLength / blockSize;
    numPartitions = (impulseLength + partitionLength - 1) / partitionLength;
    numInputSpectra = numPartitions * partitionStep;
    // The half-length transform needs at least the two stages of its radix-4 step and one more.
    oneChannel = numChannels == 1;
    realInput = oneChannel && fftSize >= 16;
    spectrumSize = realInput ? fftSize / 2 : fftSize;

    const auto n = (size_t) fftSize;
    twiddleRe.assign (n, 0.0f);
    twiddleIm.assign (n, 0.0f);
    // Entries h..2h-1 hold e^(-i pi j / h), the twiddles of a stage of half-length h (h = 4:
    // angles 0, -pi/4, -pi/2, -3pi/4); indexed by h alone, they also serve the half-length
    // transform.
    for (int h = 1; h < fftSize; h *= 2)
        for (int j = 0; j < h; ++j)
        {
            const double angle = -M_PI * j / h;
            twiddleRe[(size_t) (h + j)] = (float) std::cos (angle);
            twiddleIm[(size_t) (h + j)] = (float) std::sin (angle);
        }

    splitPairs.clear();
    if (realInput)
    {
        const int half = fftSize / 2;
        int numBits = 0;
        while ((1 << numBits) < half)
            ++numBits;
        // position is a bit-reversed slot, k its natural bin and partner the slot of bin M - k;
        // each pair is kept once. With fftSize 16, slot 2 (bin 2) pairs with slot 3 (bin 6), and
        // slot 1 is bin 4, its own partner, whose two writes in each split give the same value.
        for (int position = 1; position < half; ++position)
        {
            const int k = reverseBits (position, numBits);
            const int partner = reverseBits (half - k, numBits);
            if (partner < position)
                continue;
            const double angle = 2.0 * M_PI * k / fftSize;
            splitPairs.push_back ({ position, partner, (float) std::cos (angle), (float) -std::sin (angle) });
        }
    }

    const auto bins = (size_t) spectrumSize;
    partitionRe.assign (bins * (size_t) numPartitions, 0.0f);
    partitionIm.assign (bins * (size_t) numPartitions, 0.0f);
    std::vector<float> response (n);
    // The 1/fftSize here cancels the gain of the unscaled inverse in processRun.
    const float scale = 1.0f / (float) fftSize;
    for (int p = 0; p < numPartitions; ++p)
    {
        float* re = partitionRe.data() + bins * (size_t) p;
        float* im = partitionIm.data() + bins * (size_t) p;
        const int from = p * partitionLength;
        // The last partition is zero-padded: 1000 samples in 192-sample partitions leave 40 for
        // partition 5.
        const int count = std::min (partitionLength, length - from);
        std::fill (response.begin(), response.end(), 0.0f);
        for (int i = 0; i < count; ++i)
            response[(size_t) i] = impulse[from + i] * scale;

        if (realInput)
        {
            forwardRealFrom (response.data(), re, im);
        }
        else
        {
            std::copy (response.begin(), response.end(), re);
            forward (re, im, fftSize);
        }
    }

    inputRe.assign (bins * (size_t) numInputSpectra, 0.0f);
    inputIm.assign (bins * (size_t) numInputSpectra, 0.0f);
    blockRe.assign (n, 0.0f);
    blockIm.assign (n, 0.0f);
    earlierRe.assign (n, 0.0f);
    earlierIm.assign (n, 0.0f);
    outRe.assign (n, 0.0f);
    outIm.assign (n, 0.0f);
    overlapRe.assign (n - (size_t) blockSize, 0.0f);
    overlapIm.assign (n - (size_t) blockSize, 0.0f);
    outReal.assign (n, 0.0f);
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto* v : { &inputRe, &inputIm, &blockRe, &blockIm, &earlierRe, &earlierIm, &outRe, &outIm,
                     &overlapRe, &overlapIm, &outReal })
        std::fill (v->begin(), v->end(), 0.0f);
    currentInput = 0;
    inputPos = 0;
}

// Each stage of half-length h forms sums in the top half and twiddled differences in the bottom,
// four bins at a time, which needs h to be a multiple of 4; the hard-wired radix-4 step then does
// h = 2 and h = 1.
void PartitionedConvolver::forward (float* re, float* im, int size) const noexcept
{
    // Decimation in frequency: natural order in, bit-reversed order out.
    for (int h = size / 2; h >= 4; h /= 2)
    {
        const float* wr = twiddleRe.data() + h;
        const float* wi = twiddleIm.data() + h;
        for (int k = 0; k < size; k += 2 * h)
            for (int j = 0; j < h; j += 4)
            {
                const auto ar = load4 (re + k + j), ai = load4 (im + k + j);
                const auto br = load4 (re + k + j + h), bi = load4 (im + k + j + h);
                const auto cr = load4 (wr + j), ci = load4 (wi + j);
                const auto dr = ar - br, di = ai - bi;
                store4 (re + k + j, ar + br);
                store4 (im + k + j, ai + bi);
                store4 (re + k + j + h, dr * cr - di * ci);
                store4 (im + k + j + h, dr * ci + di * cr);
            }
    }

    // The last two stages as one radix-4 step: twiddles 1 and -i, then 1.
    for (int k = 0; k + 3 < size; k += 4)
    {
        float* r = re + k;
        float* i = im + k;
        const float s0r = r[0] + r[2], s0i = i[0] + i[2];
        const float s1r = r[1] + r[3], s1i = i[1] + i[3];
        const float d0r = r[0] - r[2], d0i = i[0] - i[2];
        const float d1r = i[1] - i[3], d1i = r[3] - r[1]; // (x1 - x3) * -i
        r[0] = s0r + s1r;
        i[0] = s0i + s1i;
        r[1] = s0r - s1r;
        i[1] = s0i - s1i;
        r[2] = d0r + d1r;
        i[2] = d0i + d1i;
        r[3] = d0r - d1r;
        i[3] = d0i - d1i;
    }
}

void PartitionedConvolver::inverse (float* re, float* im, int size) const noexcept
{
    // Decimation in time with conjugate twiddles: bit-reversed order in, natural order out (unscaled).
    // The first two stages as one radix-4 step: twiddle 1, then 1 and +i.
    for (int k = 0; k + 3 < size; k += 4)
    {
        float* r = re + k;
        float* i = im + k;
        const float s0r = r[0] + r[1], s0i = i[0] + i[1];
        const float d0r = r[0] - r[1], d0i = i[0] - i[1];
        const float s1r = r[2] + r[3], s1i = i[2] + i[3];
        const float t1r = i[3] - i[2], t1i = r[2] - r[3]; // (x2 - x3) * +i
        r[0] = s0r + s1r;
        i[0] = s0i + s1i;
        r[2] = s0r - s1r;
        i[2] = s0i - s1i;
        r[1] = d0r + t1r;
        i[1] = d0i + t1i;
        r[3] = d0r - t1r;
        i[3] = d0i - t1i;
    }

    // Stages double from 4 and take b times the conjugate twiddle, undoing forward's order, so a
    // product of forward spectra comes back in natural order with a gain of size.
    for (int h = 4; h < size; h *= 2)
    {
        const float* wr = twiddleRe.data() + h;
        const float* wi = twiddleIm.data() + h;
        for (int k = 0; k < size; k += 2 * h)
            for (int j = 0; j < h; j += 4)
            {
                const auto ar = load4 (re + k + j), ai = load4 (im + k + j);
                const auto br = load4 (re + k + j + h), bi = load4 (im + k + j + h);
                const auto cr = load4 (wr + j), ci = load4 (wi + j);
                const auto tr = br * cr + bi * ci, ti = bi * cr - br * ci;
                store4 (re + k + j, ar + tr);
                store4 (im + k + j, ai + ti);
                store4 (re + k + j + h, ar - tr);
                store4 (im + k + j + h, ai - ti);
            }
    }
}

void PartitionedConvolver::forwardRealFrom (const float* samples, float* re, float* im) const noexcept
{
    for (size_t i = 0; i < (size_t) spectrumSize; ++i)
    {
        re[i] = samples[2 * i];
        im[i] = samples[2 * i + 1];
    }
    forwardReal (re, im);
}

void PartitionedConvolver::forwardReal (float* re, float* im) const noexcept
{
    forward (re, im, spectrumSize);

    // z = x_even + i x_odd gives Z; with E and O the spectra of the even and odd samples,
    // E_k = (Z_k + conj Z_(M-k)) / 2, O_k = (Z_k - conj Z_(M-k)) / 2i, X_k = E_k + W^k O_k and
    // X_(M-k) = conj (E_k - W^k O_k), where M = fftSize / 2 and W = e^(-2 pi i / fftSize).
    const float z0Re = re[0], z0Im = im[0];
    // Z_0 is (sum of even samples) + i (sum of odd ones), so re + im is X_0 and re - im is X_M,
    // both real and sharing slot 0 from here on.
    re[0] = z0Re + z0Im; // X_0
    im[0] = z0Re - z0Im; // X_M
    for (const auto& pair : splitPairs)
    {
        const float a = re[pair.first], b = im[pair.first];
        const float c = re[pair.second], d = im[pair.second];
        // With Z_k = a + ib in the first slot and Z_(M-k) = c + id in the second, these are E_k
        // and O_k of the formulas above, e.g. O_k = ((b + d) + i (c - a)) / 2.
        const float eRe = 0.5f * (a + c), eIm = 0.5f * (b - d);
        const float oRe = 0.5f * (b + d), oIm = 0.5f * (c - a);
        const float woRe = pair.cosine * oRe - pair.sine * oIm;
        const float woIm = pair.cosine * oIm + pair.sine * oRe;
        re[pair.first] = eRe + woRe;
        im[pair.first] = eIm + woIm;
        re[pair.second] = eRe - woRe;
        im[pair.second] = woIm - eIm;
    }
}

void PartitionedConvolver::inverseReal (float* re, float* im) const noexcept
{
    // Back from X to Z (twice over, which the unscaled inverse makes fftSize times the signal):
    // 2 E_k = X_k + conj X_(M-k), 2 O_k = (X_k - conj X_(M-k)) conj W^k, Z_k = E_k + i O_k.
    const float x0 = re[0], xM = im[0];
    // Slot 0 becomes X_0 + X_M and X_0 - X_M, twice the real and imaginary parts of Z_0.
    re[0] = x0 + xM;
    im[0] = x0 - xM;
    for (const auto& pair : splitPairs)
    {
        const float a = re[pair.first], b = im[pair.first];
        const float c = re[pair.second], d = im[pair.second];
        const float eRe = a + c, eIm = b - d;
        const float dRe = a - c, dIm = b + d;
        const float oRe = dRe * pair.cosine + dIm * pair.sine;
        const float oIm = dIm * pair.cosine - dRe * pair.sine;
        re[pair.first] = eRe - oIm;
        im[pair.first] = eIm + oRe;
        re[pair.second] = eRe + oIm;
        im[pair.second] = oRe - eIm;
    }

    inverse (re, im, spectrumSize);
}

void PartitionedConvolver::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (fftSize == 0 || numChannels < 1)
        return;

    float* left = channels[0];
    // Prepared for one channel, a second channel is left alone; a single channel on a two-channel
    // preparation leaves the imaginary block zero.
    float* right = numChannels >= 2 && !oneChannel ? channels[1] : nullptr;
    for (int done = 0; done < numSamples;)
    {
        // With blockSize 64, inputPos 40 and 100 samples, the runs are 24, 64 and 12.
        const int count = std::min (numSamples - done, blockSize - inputPos);
        processRun (left + done, right != nullptr ? right + done : nullptr, count);
        done += count;
    }
}

void PartitionedConvolver::processRun (float* left, float* right, int count) noexcept
{
    const auto bins = (size_t) spectrumSize;
    const bool blockStarts = inputPos == 0;
    const auto multiply = realInput ? multiplyAddPacked : multiplyAdd;

    std::copy (left, left + count, blockRe.begin() + inputPos);
    if (right != nullptr)
        std::copy (right, right + count, blockIm.begin() + inputPos);

    // Each run transforms the block so far (zero past inputPos + count) into the current slot and
    // emits its samples at once; a block split over several runs is transformed once per run, and
    // its last run leaves the whole block's spectrum in the slot.
    float* specRe = inputRe.data() + bins * (size_t) currentInput;
    float* specIm = inputIm.data() + bins * (size_t) currentInput;
    if (realInput)
    {
        forwardRealFrom (blockRe.data(), specRe, specIm);
    }
    else
    {
        std::copy (blockRe.begin(), blockRe.end(), specRe);
        std::copy (blockIm.begin(), blockIm.end(), specIm);
        forward (specRe, specIm, fftSize);
    }

    // The older blocks' share of this block's output is the same for every run within the block.
    if (blockStarts)
    {
        std::fill (earlierRe.begin(), earlierRe.end(), 0.0f);
        std::fill (earlierIm.begin(), earlierIm.end(), 0.0f);
        // currentInput drops by one at each block end, so slot currentInput + m (wrapped) holds
        // the block m blocks back; partition p takes the one p x partitionStep back, whose product
        // with it starts exactly at this block.
        int index = currentInput;
        for (int p = 1; p < numPartitions; ++p)
        {
            index += partitionStep;
            if (index >= numInputSpectra)
                index -= numInputSpectra;
            multiply (inputRe.data() + bins * (size_t) index, inputIm.data() + bins * (size_t) index,
                      partitionRe.data() + bins * (size_t) p, partitionIm.data() + bins * (size_t) p,
                      earlierRe.data(), earlierIm.data(), spectrumSize);
        }
    }

    // Only spectrumSize bins are copied, all a spectrum uses; the current block times partition 0
    // is then added.
    std::copy (earlierRe.begin(), earlierRe.begin() + (long) bins, outRe.begin());
    std::copy (earlierIm.begin(), earlierIm.begin() + (long) bins, outIm.begin());
    multiply (specRe, specIm, partitionRe.data(), partitionIm.data(), outRe.data(), outIm.data(),
              spectrumSize);

    // The output block as one real signal (left) or two (real and imaginary parts).
    const float* outLeft = outRe.data();
    const float* outRight = outIm.data();
    if (realInput)
    {
        inverseReal (outRe.data(), outIm.data());
        for (size_t i = 0; i < bins; ++i)
        {
            // inverseReal left even samples in outRe and odd ones in outIm; interleaving rebuilds
            // the real block.
            outReal[2 * i] = outRe[i];
            outReal[2 * i + 1] = outIm[i];
        }
        outLeft = outReal.data();
    }
    else
    {
        inverse (outRe.data(), outIm.data(), fftSize);
    }

    // The block is zero past the run, so samples up to inputPos + count are already final once the
    // earlier blocks' tail in the overlap is added.
    for (int i = 0; i < count; ++i)
        left[i] = outLeft[inputPos + i] + overlapRe[(size_t) (inputPos + i)];
    if (right != nullptr)
        for (int i = 0; i < count; ++i)
            right[i] = outRight[inputPos + i] + overlapIm[(size_t) (inputPos + i)];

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
            // The tail shifts down by blockSize in place, reading index blockSize + i before
            // writing i. With blockSize 64 and fftSize 256, new entries 0..127 add old 64..191 and
            // 128..191 hold only this block's output.
            const float pendingRe = i + blockSize < tail ? overlapRe[from] : 0.0f;
            const float pendingIm = i + blockSize < tail ? overlapIm[from] : 0.0f;
            overlapRe[(size_t) i] = outLeft[from] + pendingRe;
            overlapIm[(size_t) i] = outRight[from] + pendingIm;
        }

        // The slot below now takes the next block; it held the block numInputSpectra blocks back,
        // beyond the reach of (numPartitions - 1) x partitionStep.
        currentInput = currentInput > 0 ? currentInput - 1 : numInputSpectra - 1;
    }
}
