#pragma once

#include "common/dsp/LFO.h"
#include "common/dsp/TimeContinuousDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace reverb
{
// One line of the network: base delay and modulation depth in seconds, LFO rate in Hz. Even lines
// feed the left output, odd lines the right. The base times are whole samples at 44.1 kHz
// (2572, 2768, 3215, 3657, 3904, 4128, 2144, 1935).
struct LineSettings
{
    float baseSeconds;
    float depthSeconds;
    float rateHz;
};

inline constexpr std::array<LineSettings, 8> tabellinaRev{ {
    { 0.05832199546485261f, 0.0011f, 3.1f },
    { 0.06276643990929705f, 0.0012f, 2.5f },
    { 0.07290249433106576f, 0.0016f, 1.1f },
    { 0.08292517006802722f, 0.0006f, 3.9f },
    { 0.08852607709750566f, 0.0014f, 2.3f },
    { 0.09360544217687075f, 0.0012f, 1.8f },
    { 0.04861678004535147f, 0.0018f, 1.3f },
    { 0.04387755102040816f, 0.0007f, 1.2f },
} };

// The algorithmic reverb: mono in (the first channel), stereo out. A band-limited 15 ms pre-delay
// feeds eight slowly modulated delay lines that share a common feedback sum; even lines are added
// to the left channel, odd lines to the right. Two controls: length (the feedback) and amount (the
// wet level).
class ReverbEffect
{
public:
    static constexpr int numLines = 8;
    // Pre-delay time in seconds.
    static constexpr float preDelaySeconds = 0.015f;
    // Ramps of the amount and feedback smoothers, and of the synthesizer's chaos, in seconds.
    static constexpr double amountRampSeconds = 0.12;
    static constexpr double feedbackRampSeconds = 0.12;
    static constexpr double chaosRampSeconds = 0.08;
    // The feedback is length + 0.1, held at or below this value.
    static constexpr double maximumFeedback = 0.955;
    // Corners of the input band limit in Hz.
    static constexpr double highPassHz = 80.0;
    static constexpr double lowPassHz = 12000.0;

    ReverbEffect();

    // Allocates the pre-delay and the eight lines (6 s each), rebuilds the LFOs for the sample rate,
    // resets the smoothers and calls setCoefficients (0, 0). Message thread only.
    void prepare (double sampleRate, int maximumBlockSize);

    // Per block: length 0..1 (feedback = min (length + 0.1, 0.955)) and amount (wet level, 0..1;
    // the effect plug-in uses 0..0.8). The first block after prepare takes both without a ramp.
    void setCoefficients (float length, float amount) noexcept;

    // Chaos 0..1 (synthesizer): deepens the line modulation up to elevenfold. Written each block.
    void setChaos (float newChaos) noexcept { chaos = newChaos; }

    // In place; reads the first channel only, adds the even lines to it and the odd lines to the
    // second channel when there is one. While the amount is settled at 0 the output is the input
    // exactly and the network rests (costs nothing); when the amount rises again the network starts
    // from silence, so nothing from before the rest comes back.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // True while the network rests at amount 0 (the last process call did nothing).
    bool isResting() const noexcept { return resting; }

    // Silences the network at once: lines, pre-delay, per-line memories and filter states.
    void reset() noexcept;

    // The same silence for what follows, far cheaper than reset(): only the stretch of each ring
    // the network can still read (just behind its write position: the longest read delay plus a
    // margin) is cleared, with the per-line memories and filter states. Audio thread.
    void clearReadableState() noexcept;

    // The feedback computed by the last setCoefficients call.
    float getFeedback() const noexcept { return rawFeedback; }
    // The read delay of a line's last processed sample, in samples.
    float getLineDelaySamples (int line) const noexcept { return lines[(size_t) line].delaySamples; }

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // y = a x - b y_prev: the one-pole at the output of each line.
    struct Damping
    {
        float a = 0.9934386f, b = 0.0065614f, y = 0.0f;
    };

    // Samples worked through at a time: the read delays, reads and filters of a chunk are passes
    // over arrays.
    static constexpr int chunkLength = 64;

    // The lines' per-sample state, copied out of the members for a block.
    struct Network
    {
        std::array<float*, numLines> ring;
        std::array<int, numLines> size, writeIndex;
        std::array<float, numLines> time, smoothedTime, delaySamples, readPosition, lastRingIndex;
        std::array<float, numLines> memory, dampA, dampB, dampY;
        bool starts = false; // first block after prepare: the read delays take the times without gliding
    };

    float lineTime (int line, float lfoValue, float chaosValue) const noexcept;
    void processChunk (Network& net, float* left, float* right, int length) noexcept;

    TimeContinuousDelay preDelay;
    Biquad highPass, lowPass;
    std::array<TimeContinuousDelay, numLines> lines;
    std::array<float, numLines> inputMemory{};
    std::array<Damping, numLines> damping;
    std::array<LFO, numLines> lfos;
    float sampleRate = 44100.0f;
    float timeFollowerStep = 0.001f; // per-sample glide of the line times (about 23 ms)
    bool firstCall = true;
    bool resting = false;
    float rawFeedback = 0.1f;
    float modulationDepth = 0.6f;
    float rawAmount = 0.0f;
    juce::SmoothedValue<float> amountSmoother;
    juce::SmoothedValue<float> feedbackSmoother;
    float chaos = 0.0f;
    juce::SmoothedValue<float> chaosSmoother;
};
} // namespace reverb
