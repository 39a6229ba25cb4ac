#pragma once

#include "common/dsp/DryWet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace reverb
{
class ReverbEffect;
}

// The echo: a feedback delay with six seconds of memory whose time glides when it changes (a
// tape-like pitch bend on the repeats instead of a click), whose level fades in and out, and which
// can be reset cleanly (fade to dry, clear, fade back) when the tempo-sync switch is flipped.
//
// Owners write the echo level and time each block (setAmount, setTime) and call process(). The
// reverb reuses instances of this class purely as buffer holders for its own per-sample network.
class TimeContinuousDelay
{
public:
    // Memory of each side, in seconds.
    static constexpr double maximumSeconds = 6.0;
    // Ramp lengths (s) of the time and level smoothers and of the dry/wet cross-fade used by clears.
    static constexpr double timeRampSeconds = 0.06;
    static constexpr double amountRampSeconds = 0.03;
    static constexpr double crossFadeSeconds = 0.33;
    // Per-sample coefficient of the follower that turns the ramped time into the read delay (a time
    // constant of about 1000 samples): it rounds off the corners of the ramp so the bend is smooth.
    static constexpr float timeFollowerCoefficient = 0.001f;
    // Feedback written by prepareToPlay, as the owners use it.
    static constexpr float defaultFeedback = 0.99f;
    // Echo gains: two-channel echoes are added at 3 x amount; one channel cross-fades to 1.2 x echo.
    static constexpr float stereoEchoGain = 3.0f;
    static constexpr float monoEchoGain = 1.2f;

    // Time 6 s, feedback 1.2 and active until prepared.
    TimeContinuousDelay();

    // Allocates and clears both 6 s buffers, resets the smoothers and the cross-fader and sets
    // feedback 0.99, amount 0 and time 0. Message thread only.
    void prepareToPlay (double sampleRate, int maximumBlockSize);

    // Echo level written by the owner each block: 0 (idle) .. 1.
    void setAmount (float newAmount) noexcept { amount = newAmount; }
    // Target delay time in seconds, 0 .. 6.
    void setTime (float newTimeSeconds) noexcept { time = newTimeSeconds; }
    // Recirculation factor (0.99 in both products).
    void setFeedback (float newFeedback) noexcept { feedback = newFeedback; }

    float getAmount() const noexcept { return amount; }
    float getTime() const noexcept { return time; }

    // The longest an echo already in the memory may still take to come out, in seconds: the larger
    // of the target time and the gliding one (the longest, 6 s, if either is not a number).
    double getLongestEchoSeconds() const noexcept
    {
        const double seconds = (double) juce::jmax (time, smoothedTime);
        return seconds >= 0.0 && seconds <= maximumSeconds ? seconds : maximumSeconds;
    }
    float getFeedback() const noexcept { return feedback; }
    // The read delay of the last processed sample, in samples.
    float getDelaySamples() const noexcept { return delaySamples; }
    // Length of each side's ring, in samples (int(6 x sample rate) plus one guard slot).
    int getBufferSize() const noexcept { return size; }

    // Processes one block in place; one or two channels (other counts pass unchanged).
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Starts a clean reset: the output fades to the dry input over 0.33 s, the buffers are cleared and
    // the echo path fades back in. Safe to call from any thread; takes effect at the next block.
    void clearBuffers() noexcept { clearRequested.store (true, std::memory_order_release); }

    // Immediately silences the memory: both buffers, the write position and the feedback paths.
    // Audio thread (or while processing is stopped).
    void reset() noexcept;

    // The delay time in seconds for the owners' delay controls. Free mode: freeSeconds. Synced mode:
    // the beats of syncedLength (1..8, see beatsForSyncedLength) at bpm beats per minute.
    static float timeFor (bool synced, float syncedLength, float freeSeconds, float bpm) noexcept;
    // Beats of the synced lengths 1..8: 1/16, 1/8t, 1/8, 1/8D, 1/4t, 1/4, 1/4D, 1/2; 1 outside.
    static float beatsForSyncedLength (float syncedLength) noexcept;

    // Where a linear read at writeIndex - delayInSamples falls in a ring of ringSize samples: the two
    // neighbouring slots and the weight of the second. The delay must lie in 0 .. ringSize - 1.
    struct ReadPoint
    {
        int first, second;
        float fraction;
    };
    static ReadPoint readPointAt (int ringSize, int index, float delayInSamples, float& position) noexcept
    {
        position = (float) index - delayInSamples;
        if (position < 0.0f)
            position += (float) ringSize;

        int i = (int) position;
        const float frac = position - (float) i;
        // Float rounding can land exactly on the ring's end, which is its start.
        if (i >= ringSize)
            i -= ringSize;
        int j = i + 1;
        if (j >= ringSize)
            j = 0;
        return { i, j, frac };
    }

    // Linear read at writeIndex - delayInSamples from a ring of ringSize samples. The delay must lie
    // in 0 .. ringSize - 1. Inline: the echo reads two rings and the reverb nine per sample.
    static float readInterpolated (const float* ring, int ringSize, int index, float delayInSamples,
                                   float& position) noexcept
    {
        const auto point = readPointAt (ringSize, index, delayInSamples, position);
        return (1.0f - point.fraction) * ring[point.first] + point.fraction * ring[point.second];
    }

private:
    friend class reverb::ReverbEffect;

    void startPendingClear() noexcept;
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    void processStereo (float* left, float* right, int numSamples) noexcept;
    // The stereo echo sample by sample, its level ramping or steady (see processStereo).
    void processStereoRamping (float* left, float* right, int numSamples) noexcept;
    void processStereoSampleBySample (float* left, float* right, const float* delays, float level,
                                      int numSamples) noexcept;
    void processStereoInPasses (float* left, float* right, const float* delays, float level,
                                int numSamples) noexcept;
    void processMono (float* io, int numSamples) noexcept;
    // Time follower for one sample; returns the read delay in samples.
    float nextDelaySamples() noexcept;
    // Read delays of the next numSamples samples into delays; returns the smallest and largest.
    std::pair<float, float> fillDelaySamples (float* delays, int numSamples) noexcept;
    void finishClearWhenFaded() noexcept;

    bool firstBlock = true;
    float delaySamples = 0.0f;
    bool wasRunning = false;
    juce::dsp::DryWet<float> mixer;
    float sampleRate = 44100.0f;
    bool active = true;
    float feedback = 1.2f;
    float amount = 0.0f;
    float time = 6.0f;
    juce::SmoothedValue<float> timeSmoother;
    juce::SmoothedValue<float> amountSmoother;
    juce::AudioBuffer<float> leftBuffer, rightBuffer;
    int writeIndex = 0, size = 0;
    float readPosition = 0.0f;
    float smoothedTime = 6.0f;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    int maximumBlockSize = 0;
    std::atomic<bool> clearRequested{ false };

    // Per-block work space of the stereo echo (maximumBlockSize each): read delays and the two
    // channels' delayed samples.
    std::vector<float> blockDelays, blockEchoLeft, blockEchoRight;
};
