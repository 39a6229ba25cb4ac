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

    // 1. The sweep does not depend on the audio: the read offsets of the whole stretch, per sample
    // and voice ([n * 4 + v]).
    alignas (16) std::array<float, 4 * maximumStretch> wholes, etas;
    Lanes lfo = gather (&StChorusV3::lfoValue);
    Lanes direction = gather (&StChorusV3::lfoDirection);
    {
        const Lanes increment = gather (&StChorusV3::lfoIncrement);
        const Lanes modTime = gather (&StChorusV3::maxModTime);
        const Lanes rate = gather (&StChorusV3::sampleRate);
        const Lanes depth = Lanes::expand (sweepDepth), centre = Lanes::expand (sweepCentre);
        const Lanes toSeconds = Lanes::expand (msToSeconds);
        for (size_t n = 0; n < count; ++n)
        {
            // The direction flips at the ends (never both at once): exactly one of the three
            // masked terms is not zero.
            const auto atTop = Lanes::greaterThanOrEqual (lfo, one);
            const auto atBottom = Lanes::lessThanOrEqual (lfo, minusOne);
            direction = (minusOne & atTop) + (one & atBottom) + (direction & ~(atTop | atBottom));
            lfo = lfo + direction * increment;

            const Lanes d = (depth * lfo + centre) * modTime * rate * toSeconds;
            // floor (d): the truncation, one lower where it rounded up (negative values).
            const Lanes truncated = Lanes::truncate (d);
            const Lanes whole = truncated - (one & Lanes::greaterThan (truncated, d));
            whole.copyToRawArray (wholes.data() + 4 * n);
            (one - (d - whole)).copyToRawArray (etas.data() + 4 * n);
        }
    }

    // Every read must reach behind the sample being written and stay clear of the ones the stretch
    // writes later, so that the stretch's input can go into the rings first.
    for (size_t v = 0; v < 4; ++v)
    {
        const auto furthest = (float) ((int) voices[v].buffer.size() - length - 1);
        bool clear = true;
        for (size_t n = 0; n < count; ++n)
            clear = clear && wholes[4 * n + v] >= 1.0f && wholes[4 * n + v] <= furthest;
        if (!clear)
            return false;
    }

    // 2. The input goes into the rings; the reads gather the two neighbours of every offset.
    alignas (16) std::array<float, 4 * maximumStretch> newer, older;
    for (size_t v = 0; v < 4; ++v)
    {
        auto& voice = voices[v];
        float* ring = voice.buffer.data();
        const int size = (int) voice.buffer.size();
        const int first = voice.writeIndex;
        const int untilEnd = std::min (length, size - first);
        std::copy (inputs[v], inputs[v] + untilEnd, ring + first);
        std::copy (inputs[v] + untilEnd, inputs[v] + length, ring);

        for (size_t n = 0; n < count; ++n)
        {
            int w = first + (int) n;
            if (w >= size)
                w -= size;
            int p = w - (int) wholes[4 * n + v];
            if (p < 0)
                p += size;
            int q = p - 1;
            if (q < 0)
                q += size;
            newer[4 * n + v] = ring[p];
            older[4 * n + v] = ring[q];
        }

        voice.writeIndex = first + length >= size ? first + length - size : first + length;
    }

    // 3. The allpass interpolators and the tone filters, four voices at a time.
    Lanes memory = gather (&StChorusV3::interpolatorMemory);
    Lanes tone = gather (&StChorusV3::toneMemory);
    {
        const Lanes toneGain = gather (&StChorusV3::toneGain);
        const Lanes tonePole = gather (&StChorusV3::tonePole);
        for (size_t n = 0; n < count; ++n)
        {
            const Lanes eta = Lanes::fromRawArray (etas.data() + 4 * n);
            memory = eta * Lanes::fromRawArray (newer.data() + 4 * n) +
                     Lanes::fromRawArray (older.data() + 4 * n) - eta * memory;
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
