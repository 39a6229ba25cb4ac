#pragma once

#include <array>
#include <cmath>
#include <vector>

// One voice of the stereo chorus: a short modulated delay (0.7 ms to 4.9 ms, swept by a triangle
// LFO) read through a first-order allpass interpolator and darkened by a gentle one-pole low-pass.
class StChorusV3
{
public:
    // Longest modulation time in milliseconds; the ring holds twice that.
    static constexpr float maximumModulationMs = 7.0f;

    // sampleRate in Hz; lfoStart -1..1 (where the sweep starts, moving upwards); lfoIncrement is
    // the LFO travel per sample (4 x rate / sampleRate: one cycle covers four units).
    StChorusV3 (float sampleRate, float lfoStart, float lfoIncrement);

    // LFO travel per sample, 4 x rate / sample rate.
    void setLfoIncrement (float newIncrement) noexcept { lfoIncrement = newIncrement; }
    float getLfoIncrement() const noexcept { return lfoIncrement; }

    // Feeds one input sample and returns the voice's wet output for it. Inline: the chorus runs four
    // voices per stereo frame.
    float process (float x) noexcept
    {
        // Triangle LFO bouncing between -1 and +1.
        if (lfoValue >= 1.0f)
            lfoDirection = -1.0f;
        else if (lfoValue <= -1.0f)
            lfoDirection = 1.0f;
        lfoValue += lfoDirection * lfoIncrement;

        const int size = (int) buffer.size();
        const float d = (sweepDepth * lfoValue + sweepCentre) * maxModTime * sampleRate * msToSeconds;
        const float whole = std::floor (d);

        int p = writeIndex - (int) whole;
        if (p < 0)
            p += size;
        int q = p - 1;
        if (q < 0)
            q += size;
        const float frac = d - whole;

        // First-order allpass interpolation between the two neighbouring samples.
        const float eta = 1.0f - frac;
        const float y = eta * buffer[(size_t) p] + buffer[(size_t) q] - eta * interpolatorMemory;
        interpolatorMemory = y;

        const float z = toneGain * y + tonePole * toneMemory;
        toneMemory = z;

        // The read above sees only past input; the current sample goes in afterwards.
        buffer[(size_t) writeIndex] = x;
        if (++writeIndex >= size)
            writeIndex = 0;

        return z;
    }

    // Runs four voices side by side, each on its own input, in the lanes of one vector: exactly what
    // process() sample by sample on each would give. output receives numSamples frames of the four
    // voices' samples, interleaved ([n * 4 + voice]) and 16-byte aligned.
    static void processFour (std::array<StChorusV3, 4>& voices, const std::array<const float*, 4>& inputs,
                             float* output, int numSamples) noexcept;

    // Silences the ring and the filter memories (the LFO keeps its place). No allocation.
    void reset() noexcept;

    // Samples in the ring: 2 x floor(7 ms x sampleRate).
    int getBufferSize() const noexcept { return (int) buffer.size(); }

private:
    // The sweep spans 0.1 .. 0.7 of the 7 ms modulation time: 0.4 centre, 0.3 depth.
    static constexpr float sweepCentre = 0.4f;
    static constexpr float sweepDepth = 0.3f;
    static constexpr float msToSeconds = 0.001f;
    // One-pole low-pass on the voice output (about 2 kHz at every sample rate; these are its weights
    // at 44.1 kHz): takes the edge off the interpolated copy so the chorus sits behind the dry sound.
    static constexpr float toneInput = 0.24872541f;
    static constexpr float toneFeedback = 0.7512746f;

    // Samples processFour works through at a time.
    static constexpr int maximumStretch = 64;
    // Samples of ring each voice's reads of one stretch may span (a stretch, the offsets' movement
    // within it and the older neighbour).
    static constexpr int windowLength = 2 * maximumStretch;

    // One stretch of processFour; false (nothing done) where a read would meet a sample the
    // stretch writes.
    static bool processFourStretch (std::array<StChorusV3, 4>& voices,
                                    const std::array<const float*, 4>& inputs, float* output,
                                    int length) noexcept;

    // Ring length for a sample rate (Hz): 2 x floor(7 ms x sampleRate), at least 2.
    static int ringSizeFor (float sampleRate);

    std::vector<float> buffer;
    int writeIndex = 0;
    float maxModTime = maximumModulationMs;
    float sampleRate;
    float lfoValue;
    float lfoDirection = 1.0f;
    float lfoIncrement;
    float interpolatorMemory = 0.0f;
    float toneGain = toneInput;
    float tonePole = toneFeedback;
    float toneMemory = 0.0f;
};
