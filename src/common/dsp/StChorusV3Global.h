#pragma once

#include "common/dsp/StChorusV3.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The four-voice stereo chorus with its owner-side stereo widening. Two voices per side read the
// dry signal through slowly swept short delays; their sum is DC-blocked, high-passed and softened
// before it is added to the dry signal, and the image is then widened (mid/side).
//
// Create it for the sample rate in the owner's prepare step (a new prepare builds a new instance).
// Per block the owner writes the level (and, in the synthesizer, the chaos) and calls process().
class StChorusV3Global
{
public:
    // Which widening follows the chorus: the effect plug-in's plain mid/side widening, or the
    // synthesizer's, where chaos trades mid for a randomly jittered, wider side.
    enum class Widening
    {
        plain,
        chaos
    };

    // Ramp lengths of the level and chaos smoothers, in seconds.
    static constexpr double levelRampSeconds = 0.12;
    static constexpr double chaosRampSeconds = 0.08;
    // LFO rates of voices 1/2 and 3/4 in Hz.
    static constexpr float fastRateHz = 0.936f;
    static constexpr float slowRateHz = 0.61f;

    // sampleRate in Hz (>= 1 kHz); all voice buffers, rates and ramps follow it. Allocates.
    explicit StChorusV3Global (float sampleRate, Widening widening = Widening::plain);

    // Level target 0 (off) .. 1, written by the owner each block.
    void setLevel (float newLevel) noexcept { level = newLevel; }
    float getLevel() const noexcept { return level; }

    // Chaos 0..1 (synthesizer widening only), written by the owner each block.
    void setChaos (float newChaos) noexcept { chaos = newChaos; }

    // Restarts the widening's jitter generator from a seed (renders that must repeat bit for bit).
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    // Jumps the level and chaos smoothers to the values last set (no fade-in at start).
    void settle() noexcept;

    // LFO travel per sample of the four voices (4 x rate / sample rate).
    void setLfoIncrements (float voice1, float voice2, float voice3, float voice4) noexcept;

    // One frame in place: adds the filtered voice sum to each side. left and right may point at the
    // same sample (one-channel use), in which case that sample receives both sides' wet signals.
    void processFrame (float* left, float* right) noexcept;

    // The owner's block procedure: follows the level target, skips the block while the level is 0,
    // runs every frame (a single channel feeds both voice pairs) and widens two-channel buffers.
    // Channels beyond the second are left alone.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Silences the voices and the widening filters and lets the level and chaos ramps arrive at
    // their targets. No allocation; audio thread.
    void reset() noexcept;

    // True once a block has run the chorus.
    bool hasRun() const noexcept { return active; }

    const StChorusV3& getVoice (int index) const noexcept { return voices[(size_t) index]; }

private:
    // y = coefficient x y_prev + (x - x_prev): DC blocker / high-pass.
    struct OnePoleHighPass
    {
        float previousInput = 0.0f, previousOutput = 0.0f;

        float process (float x, float coefficient) noexcept
        {
            previousOutput = coefficient * previousOutput + (x - previousInput);
            previousInput = x;
            return previousOutput;
        }
    };

    // Frames worked through at a time by process().
    static constexpr int chunkLength = 64;

    void processChunk (float* left, float* right, int numSamples) noexcept;
    void widenPlain (float* left, float* right, int numSamples, float v) noexcept;
    void widenWithChaos (float* left, float* right, int numSamples, float v) noexcept;

    std::array<StChorusV3, 4> voices;
    OnePoleHighPass dcLeft1, dcRight1, dcLeft2, dcRight2, highPassLeft, highPassRight;
    float dcPole, highPassPole, lowPassGain, lowPassPole; // for the sample rate
    float lowPassLeft = 0.0f, lowPassRight = 0.0f;
    float level = 0.0f;
    juce::SmoothedValue<float> levelSmoother;
    bool active = false;
    Widening widening;
    float chaos = 0.0f;
    juce::SmoothedValue<float> chaosSmoother;
    juce::Random random;
};
