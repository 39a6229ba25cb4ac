#include "common/dsp/SmallRoom.h"

#include "common/dsp/Float4.h"

#include <algorithm>
#include <cstring>

namespace
{
// The framework reverb's tunings at 44.1 kHz (comb and all-pass lengths in samples) and the extra
// length of the right channel's delays.
constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] = { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// How the framework reverb turns its controls into gains and coefficients.
constexpr float wetScale = 3.0f;
constexpr float dryScale = 2.0f;
constexpr float roomScale = 0.28f;
constexpr float roomOffset = 0.7f;
constexpr float dampScale = 0.4f;
constexpr float inputScale = 0.015f;

// The framework's guard against denormals: adding and taking away 0.1 rounds tiny values to zero.
// It rounds every value it touches, so it stays part of the arithmetic.
constexpr float undenormalOffset = 0.1f;

// Calls body (from, to, count) over the up to two contiguous pieces of `count` samples starting at
// `position` in a ring of `size` samples; returns the position after them.
template <typename Body>
int forEachPiece (int position, int size, int count, Body&& body) noexcept
{
    const int first = std::min (count, size - position);
    body (position, 0, first);
    if (first < count)
        body (0, first, count - first);
    const int next = position + count;
    return next >= size ? next - size : next;
}
} // namespace

SmallRoom::SmallRoom (const Settings& s)
{
    const float wet = s.wetLevel * wetScale;
    dryGain = s.dryLevel * dryScale;
    wetGain1 = 0.5f * wet * (1.0f + s.width);
    wetGain2 = 0.5f * wet * (1.0f - s.width);
    inputGain = inputScale;
    damp = s.damping * dampScale;
    feedback = s.roomSize * roomScale + roomOffset;
}

void SmallRoom::prepare (double sampleRate)
{
    const int rate = (int) sampleRate;
    const auto length = [rate] (int tuning) { return std::max (1, (rate * tuning) / 44100); };

    stretch = maxStretch;
    for (int c = 0; c < 2; ++c)
    {
        const int spread = c * stereoSpread;
        for (int j = 0; j < numCombs; ++j)
        {
            channels[(size_t) c].combs[(size_t) j].buffer.assign ((size_t) length (combTunings[j] + spread),
                                                                  0.0f);
            stretch = std::min (stretch, length (combTunings[j] + spread));
        }
        for (int j = 0; j < numAllPasses; ++j)
        {
            channels[(size_t) c].allPasses[(size_t) j].buffer.assign (
                (size_t) length (allPassTunings[j] + spread), 0.0f);
            stretch = std::min (stretch, length (allPassTunings[j] + spread));
        }
    }

    reset();
}

void SmallRoom::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto& line : channel.combs)
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        for (auto& line : channel.allPasses)
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        channel.combMemory.fill (0.0f);
    }
}

void SmallRoom::runRoom (Channel& channel, const float* in, float* out, int n) noexcept
{
    // Each comb's output over the stretch was written at least a comb length ago: read it all first,
    // eight combs side by side per sample.
    for (int j = 0; j < numCombs; ++j)
    {
        auto& line = channel.combs[(size_t) j];
        const float* buffer = line.buffer.data();
        forEachPiece (line.position, (int) line.buffer.size(), n,
                      [&] (int from, int to, int count)
                      {
                          for (int i = 0; i < count; ++i)
                              combOut[(size_t) ((to + i) * numCombs + j)] = buffer[from + i];
                      });
    }

    // The damping low-passes and the fed-back values, one lane per comb.
    const Float4 keep = { damp, damp, damp, damp };
    const float pass = 1.0f - damp;
    const Float4 passOn = { pass, pass, pass, pass };
    const Float4 back = { feedback, feedback, feedback, feedback };
    Float4 memoryA = load4 (channel.combMemory.data());
    Float4 memoryB = load4 (channel.combMemory.data() + 4);

    for (int i = 0; i < n; ++i)
    {
        const float* o = combOut.data() + i * numCombs;
        float* w = combIn.data() + i * numCombs;
        const Float4 x = { in[i], in[i], in[i], in[i] };

        memoryA = load4 (o) * passOn + memoryA * keep;
        memoryB = load4 (o + 4) * passOn + memoryB * keep;
        memoryA += undenormalOffset;
        memoryA -= undenormalOffset;
        memoryB += undenormalOffset;
        memoryB -= undenormalOffset;

        Float4 writeA = x + memoryA * back;
        Float4 writeB = x + memoryB * back;
        writeA += undenormalOffset;
        writeA -= undenormalOffset;
        writeB += undenormalOffset;
        writeB -= undenormalOffset;
        store4 (w, writeA);
        store4 (w + 4, writeB);
    }

    store4 (channel.combMemory.data(), memoryA);
    store4 (channel.combMemory.data() + 4, memoryB);

    for (int j = 0; j < numCombs; ++j)
    {
        auto& line = channel.combs[(size_t) j];
        float* buffer = line.buffer.data();
        line.position = forEachPiece (line.position, (int) line.buffer.size(), n,
                                      [&] (int from, int to, int count)
                                      {
                                          for (int i = 0; i < count; ++i)
                                              buffer[from + i] = combIn[(size_t) ((to + i) * numCombs + j)];
                                      });
    }

    // The combs summed in order, then the all-passes in series.
    for (int i = 0; i < n; ++i)
    {
        const float* o = combOut.data() + i * numCombs;
        float sum = 0.0f;
        for (int j = 0; j < numCombs; ++j)
            sum += o[j];
        out[i] = sum;
    }

    for (auto& line : channel.allPasses)
    {
        float* buffer = line.buffer.data();
        line.position = forEachPiece (line.position, (int) line.buffer.size(), n,
                                      [&] (int from, int to, int count)
                                      {
                                          float* __restrict b = buffer + from;
                                          float* __restrict x = out + to;
                                          for (int i = 0; i < count; ++i)
                                          {
                                              const float delayed = b[i];
                                              float write = x[i] + delayed * 0.5f;
                                              write += undenormalOffset;
                                              write -= undenormalOffset;
                                              b[i] = write;
                                              x[i] = delayed - x[i];
                                          }
                                      });
    }
}

void SmallRoom::processMono (float* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        float* s = samples + start;

        for (int i = 0; i < n; ++i)
            scaledInput[(size_t) i] = s[i] * inputGain;

        runRoom (channels[0], scaledInput.data(), outLeft.data(), n);

        for (int i = 0; i < n; ++i)
            s[i] = outLeft[(size_t) i] * wetGain1 + s[i] * dryGain;
    }
}

void SmallRoom::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        for (int i = 0; i < n; ++i)
            scaledInput[(size_t) i] = (l[i] + r[i]) * inputGain;

        runRoom (channels[0], scaledInput.data(), outLeft.data(), n);
        runRoom (channels[1], scaledInput.data(), outRight.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const float wetL = outLeft[(size_t) i], wetR = outRight[(size_t) i];
            l[i] = wetL * wetGain1 + wetR * wetGain2 + l[i] * dryGain;
            r[i] = wetR * wetGain1 + wetL * wetGain2 + r[i] * dryGain;
        }
    }
}
