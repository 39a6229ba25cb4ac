#include "common/dsp/StChorusV3.h"

#include "common/dsp/SampleRateScaling.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

int StChorusV3::ringSizeFor (float sampleRate)
{
    // Twice the longest modulation time; never fewer than two slots.
    return std::max (2, 2 * (int) std::floor (maximumModulationMs * sampleRate * msToSeconds));
}

StChorusV3::StChorusV3 (float sr, float lfoStart, float increment)
    : buffer ((size_t) ringSizeFor (sr), 0.0f)
    , sampleRate (sr)
    , lfoValue (lfoStart)
    , lfoIncrement (increment)
    , toneGain (SampleRateScaling::lowPassGain (toneInput, toneFeedback, sr))
    , tonePole (SampleRateScaling::pole (toneFeedback, sr))
{
    writeIndex = (int) buffer.size() - 1;
}

void StChorusV3::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    interpolatorMemory = 0.0f;
    toneMemory = 0.0f;
}

void StChorusV3::processFour (std::array<StChorusV3, 4>& voices, const std::array<const float*, 4>& inputs,
                              float* output, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += maximumStretch)
    {
        const int length = std::min (maximumStretch, numSamples - start);
        const std::array<const float*, 4> stretchInputs{ inputs[0] + start, inputs[1] + start,
                                                         inputs[2] + start, inputs[3] + start };
        if (!processFourStretch (voices, stretchInputs, output + 4 * start, length))
        {
            // A read would land on a sample the stretch writes (rings too short for the stretch,
            // at very low rates): one sample at a time instead.
            for (int n = 0; n < length; ++n)
                for (size_t v = 0; v < 4; ++v)
                    output[4 * (start + n) + (int) v] = voices[v].process (stretchInputs[v][n]);
        }
    }
}

bool StChorusV3::processFourStretch (std::array<StChorusV3, 4>& voices,
                                     const std::array<const float*, 4>& inputs, float* output,
                                     int length) noexcept
{
    using Lanes = juce::dsp::SIMDRegister<float>;
    static_assert (Lanes::SIMDNumElements == 4, "one lane per voice");

    const auto gather = [&voices] (auto member)
    {
        alignas (16) float values[4];
        for (size_t v = 0; v < 4; ++v)
            values[v] = voices[v].*member;
        return Lanes::fromRawArray (values);
    };

    const auto count = (size_t) length;
    const Lanes one = Lanes::expand (1.0f), minusOne = Lanes::expand (-1.0f);

    // 1. The sweep does not depend on the audio: the LFO values of the whole stretch, per sample and
    // voice ([n * 4 + v]).
    alignas (16) std::array<float, 4 * maximumStretch> sweep;
    Lanes lfo = gather (&StChorusV3::lfoValue);
    Lanes direction = gather (&StChorusV3::lfoDirection);
    const Lanes increment = gather (&StChorusV3::lfoIncrement);
    {
        // Mostly no voice turns within a stretch: then each step adds the same direction x increment
        // and the chain is one addition per sample. That holds exactly when every value a step
        // starts from lies strictly inside -1..1; otherwise the stretch is stepped again with the
        // turns.
        const Lanes step = direction * increment;
        Lanes x = lfo;
        for (size_t n = 0; n < count; ++n)
        {
            x = x + step;
            x.copyToRawArray (sweep.data() + 4 * n);
        }

        alignas (16) float first[4];
        lfo.copyToRawArray (first);
        bool steady = true;
        for (size_t v = 0; v < 4; ++v)
            steady = steady && first[v] > -1.0f && first[v] < 1.0f;
        for (size_t i = 0; i + 4 < 4 * count; ++i)
            steady = steady & (sweep[i] > -1.0f) & (sweep[i] < 1.0f);

        if (steady)
        {
            lfo = x;
        }
        else
        {
            for (size_t n = 0; n < count; ++n)
            {
                // The direction flips at the ends (never both at once): exactly one of the three
                // masked terms is not zero.
                const auto atTop = Lanes::greaterThanOrEqual (lfo, one);
                const auto atBottom = Lanes::lessThanOrEqual (lfo, minusOne);
                direction = (minusOne & atTop) + (one & atBottom) + (direction & ~(atTop | atBottom));
                lfo = lfo + direction * increment;
                lfo.copyToRawArray (sweep.data() + 4 * n);
            }
        }
    }

    // The read offsets: whole samples and the allpass weights.
    alignas (16) std::array<float, 4 * maximumStretch> wholes, etas;
    {
        const Lanes modTime = gather (&StChorusV3::maxModTime);
        const Lanes rate = gather (&StChorusV3::sampleRate);
        const Lanes depth = Lanes::expand (sweepDepth), centre = Lanes::expand (sweepCentre);
        const Lanes toSeconds = Lanes::expand (msToSeconds);
        for (size_t n = 0; n < count; ++n)
        {
            const Lanes d =
                (depth * Lanes::fromRawArray (sweep.data() + 4 * n) + centre) * modTime * rate * toSeconds;
            // floor (d): the truncation, one lower where it rounded up (negative values).
            const Lanes truncated = Lanes::truncate (d);
            const Lanes whole = truncated - (one & Lanes::greaterThan (truncated, d));
            whole.copyToRawArray (wholes.data() + 4 * n);
            (one - (d - whole)).copyToRawArray (etas.data() + 4 * n);
        }
    }

    // Every read must reach behind the sample being written and stay clear of the ones the stretch
    // writes later, so that the stretch's input can go into the rings first. The reads of a voice
    // then lie in a short window behind the write position (the offsets move slowly), which is
    // copied out in order so the reads need no wrapping.
    std::array<int, 4> farthest, span;
    for (size_t v = 0; v < 4; ++v)
    {
        const auto furthest = (float) ((int) voices[v].buffer.size() - length - 1);
        bool clear = true;
        float lowest = wholes[v], highest = wholes[v];
        for (size_t n = 0; n < count; ++n)
        {
            const float w = wholes[4 * n + v];
            clear = clear && w >= 1.0f && w <= furthest;
            lowest = std::min (lowest, w);
            highest = std::max (highest, w);
        }
        if (!clear || highest - lowest > (float) (windowLength - maximumStretch - 1))
            return false;
        // The window runs from the older neighbour of the oldest read to the newest read.
        farthest[v] = (int) highest;
        span[v] = (int) (highest - lowest) + length + 1;
    }

    alignas (16) std::array<int, 4 * maximumStretch> offsets; // [n * 4 + v]: window index of the newer sample
    alignas (16) std::array<float, 4 * windowLength> windows;
    for (size_t v = 0; v < 4; ++v)
    {
        auto& voice = voices[v];
        float* ring = voice.buffer.data();
        const int size = (int) voice.buffer.size();
        const int first = voice.writeIndex;
        const int untilEnd = std::min (length, size - first);
        std::copy (inputs[v], inputs[v] + untilEnd, ring + first);
        std::copy (inputs[v] + untilEnd, inputs[v] + length, ring);
        voice.writeIndex = first + length >= size ? first + length - size : first + length;

        int from = first - farthest[v] - 1;
        if (from < 0)
            from += size;
        float* window = windows.data() + v * windowLength;
        const int piece = std::min (span[v], size - from);
        std::copy (ring + from, ring + from + piece, window);
        std::copy (ring, ring + (span[v] - piece), window + piece);

        // The newer sample of read n sits at ring index first + n - whole, window index
        // n - whole + farthest + 1; the older one just before it.
        const int base = (int) v * windowLength + farthest[v] + 1;
        for (size_t n = 0; n < count; ++n)
            offsets[4 * n + v] = base + (int) n - (int) wholes[4 * n + v];
    }

    // 2. The allpass interpolators and the tone filters, four voices at a time.
    Lanes memory = gather (&StChorusV3::interpolatorMemory);
    Lanes tone = gather (&StChorusV3::toneMemory);
    {
        const Lanes toneGain = gather (&StChorusV3::toneGain);
        const Lanes tonePole = gather (&StChorusV3::tonePole);
        const float* w = windows.data();
        for (size_t n = 0; n < count; ++n)
        {
            const int* o = offsets.data() + 4 * n;
            alignas (16) const float newer[4] = { w[o[0]], w[o[1]], w[o[2]], w[o[3]] };
            alignas (16) const float older[4] = { w[o[0] - 1], w[o[1] - 1], w[o[2] - 1], w[o[3] - 1] };
            const Lanes eta = Lanes::fromRawArray (etas.data() + 4 * n);
            memory = eta * Lanes::fromRawArray (newer) + Lanes::fromRawArray (older) - eta * memory;
            tone = toneGain * memory + tonePole * tone;
            tone.copyToRawArray (output + 4 * n);
        }
    }

    alignas (16) float values[4];
    const auto scatter = [&voices, &values] (Lanes lanes, auto member)
    {
        lanes.copyToRawArray (values);
        for (size_t v = 0; v < 4; ++v)
            voices[v].*member = values[v];
    };
    scatter (lfo, &StChorusV3::lfoValue);
    scatter (direction, &StChorusV3::lfoDirection);
    scatter (memory, &StChorusV3::interpolatorMemory);
    scatter (tone, &StChorusV3::toneMemory);
    return true;
}
