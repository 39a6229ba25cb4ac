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

    // The lines have new lengths: each starts over at its beginning (a position kept from a longer
    // line would lie past the end of the new one).
    for (auto& channel : channels)
    {
        for (auto& line : channel.combs)
            line.position = 0;
        for (auto& line : channel.allPasses)
            line.position = 0;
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

template <int numRooms>
void SmallRoom::runRooms (const float* in, std::array<float*, (std::size_t) numRooms> outs, int n) noexcept
{
    // Each comb's output over the stretch was written at least a comb length ago: read it all first
    // (line by line, [room][comb][sample]).
    for (size_t c = 0; c < (size_t) numRooms; ++c)
        for (int j = 0; j < numCombs; ++j)
        {
            auto& line = channels[c].combs[(size_t) j];
            const float* buffer = line.buffer.data();
            float* lineOut = combOut.data() + (c * numCombs + (size_t) j) * maxStretch;
            forEachPiece (line.position, (int) line.buffer.size(), n,
                          [&] (int from, int to, int count)
                          { std::memcpy (lineOut + to, buffer + from, sizeof (float) * (size_t) count); });
        }

    // The damping low-passes and the fed-back values, one lane per comb, the rooms side by side.
    const Float4 keep = { damp, damp, damp, damp };
    const float pass = 1.0f - damp;
    const Float4 passOn = { pass, pass, pass, pass };
    const Float4 back = { feedback, feedback, feedback, feedback };
    std::array<Float4, (size_t) numRooms> memoryA, memoryB;
    for (size_t c = 0; c < (size_t) numRooms; ++c)
    {
        memoryA[c] = load4 (channels[c].combMemory.data());
        memoryB[c] = load4 (channels[c].combMemory.data() + 4);
    }

    // One sample of one room: o holds the eight combs' outputs, w receives what goes back in.
    const auto step = [&] (size_t c, float x, Float4& oA, Float4& oB)
    {
        memoryA[c] = oA * passOn + memoryA[c] * keep;
        memoryB[c] = oB * passOn + memoryB[c] * keep;
        memoryA[c] += undenormalOffset;
        memoryA[c] -= undenormalOffset;
        memoryB[c] += undenormalOffset;
        memoryB[c] -= undenormalOffset;

        const Float4 input = { x, x, x, x };
        Float4 writeA = input + memoryA[c] * back;
        Float4 writeB = input + memoryB[c] * back;
        writeA += undenormalOffset;
        writeA -= undenormalOffset;
        writeB += undenormalOffset;
        writeB -= undenormalOffset;
        oA = writeA;
        oB = writeB;
    };

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // Four samples at a time: the lines' values turned into per-sample lanes and back.
        std::array<std::array<Float4, numCombs>, (size_t) numRooms> v;
        for (size_t c = 0; c < (size_t) numRooms; ++c)
        {
            const float* lineOut = combOut.data() + c * numCombs * maxStretch + i;
            for (size_t j = 0; j < (size_t) numCombs; ++j)
                v[c][j] = load4 (lineOut + j * maxStretch);
            transpose4 (v[c][0], v[c][1], v[c][2], v[c][3]);
            transpose4 (v[c][4], v[c][5], v[c][6], v[c][7]);
        }
        for (size_t s = 0; s < 4; ++s)
            for (size_t c = 0; c < (size_t) numRooms; ++c)
                step (c, in[i + (int) s], v[c][s], v[c][s + 4]);
        for (size_t c = 0; c < (size_t) numRooms; ++c)
        {
            transpose4 (v[c][0], v[c][1], v[c][2], v[c][3]);
            transpose4 (v[c][4], v[c][5], v[c][6], v[c][7]);
            float* lineIn = combIn.data() + c * numCombs * maxStretch + i;
            for (size_t j = 0; j < (size_t) numCombs; ++j)
                store4 (lineIn + j * maxStretch, v[c][j]);
        }
    }
    for (; i < n; ++i)
    {
        for (size_t c = 0; c < (size_t) numRooms; ++c)
        {
            const float* lineOut = combOut.data() + c * numCombs * maxStretch + i;
            Float4 oA = { lineOut[0], lineOut[maxStretch], lineOut[2 * maxStretch], lineOut[3 * maxStretch] };
            Float4 oB = { lineOut[4 * maxStretch], lineOut[5 * maxStretch], lineOut[6 * maxStretch],
                          lineOut[7 * maxStretch] };
            step (c, in[i], oA, oB);
            float* lineIn = combIn.data() + c * numCombs * maxStretch + i;
            for (size_t j = 0; j < 4; ++j)
            {
                lineIn[j * maxStretch] = oA[j];
                lineIn[(j + 4) * maxStretch] = oB[j];
            }
        }
    }

    for (size_t c = 0; c < (size_t) numRooms; ++c)
    {
        auto& channel = channels[c];
        store4 (channel.combMemory.data(), memoryA[c]);
        store4 (channel.combMemory.data() + 4, memoryB[c]);

        for (int j = 0; j < numCombs; ++j)
        {
            auto& line = channel.combs[(size_t) j];
            float* buffer = line.buffer.data();
            const float* lineIn = combIn.data() + (c * numCombs + (size_t) j) * maxStretch;
            line.position =
                forEachPiece (line.position, (int) line.buffer.size(), n,
                              [&] (int from, int to, int count)
                              { std::memcpy (buffer + from, lineIn + to, sizeof (float) * (size_t) count); });
        }

        // The combs summed in order, then the all-passes in series.
        float* out = outs[c];
        const float* lines = combOut.data() + c * numCombs * maxStretch;
        for (int k = 0; k < n; ++k)
        {
            float sum = 0.0f;
            for (int j = 0; j < numCombs; ++j)
                sum += lines[j * maxStretch + k];
            out[k] = sum;
        }

        for (auto& line : channel.allPasses)
        {
            float* buffer = line.buffer.data();
            line.position = forEachPiece (line.position, (int) line.buffer.size(), n,
                                          [&] (int from, int to, int count)
                                          {
                                              float* __restrict b = buffer + from;
                                              float* __restrict x = out + to;
                                              for (int k = 0; k < count; ++k)
                                              {
                                                  const float delayed = b[k];
                                                  float write = x[k] + delayed * 0.5f;
                                                  write += undenormalOffset;
                                                  write -= undenormalOffset;
                                                  b[k] = write;
                                                  x[k] = delayed - x[k];
                                              }
                                          });
        }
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

        runRooms<1> (scaledInput.data(), { outLeft.data() }, n);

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

        runRooms<2> (scaledInput.data(), { outLeft.data(), outRight.data() }, n);

        for (int i = 0; i < n; ++i)
        {
            const float wetL = outLeft[(size_t) i], wetR = outRight[(size_t) i];
            l[i] = wetL * wetGain1 + wetR * wetGain2 + l[i] * dryGain;
            r[i] = wetR * wetGain1 + wetL * wetGain2 + r[i] * dryGain;
        }
    }
}
