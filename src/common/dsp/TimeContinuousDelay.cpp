#include "common/dsp/TimeContinuousDelay.h"

#include <array>

namespace
{
// Beats per synced length 1..8 ("1/16", "1/8t", "1/8", "1/8D", "1/4t", "1/4", "1/4D", "1/2"). The
// triplet entries are 5/12 and 5/6 of a beat: a slightly lazier feel than strict triplets.
constexpr std::array<float, 8> syncedBeats{ 0.25f, 0.41666666f, 0.5f, 0.75f, 0.8333333f, 1.0f, 1.5f, 2.0f };

// Host tempo range the synced times are computed for, in beats per minute.
constexpr float minimumBpm = 20.0f;
constexpr float maximumBpm = 300.0f;

// A clear completes once the cross-fade has all but reached fully dry.
constexpr float fadedOutWetGain = 0.0000001f;
constexpr float fadedOutDryGain = 0.9999999f;
} // namespace

TimeContinuousDelay::TimeContinuousDelay() = default;

void TimeContinuousDelay::prepareToPlay (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = (float) newSampleRate;
    maximumBlockSize = juce::jmax (1, newMaximumBlockSize);

    // One guard slot beyond the six seconds: the write happens before the read, so a delay of the
    // full six seconds must still find the oldest sample instead of the one just written.
    size = (int) (maximumSeconds * newSampleRate) + 1;
    leftBuffer.setSize (1, size, false, false, false);
    rightBuffer.setSize (1, size, false, false, false);
    leftBuffer.clear();
    rightBuffer.clear();
    writeIndex = 0;
    readPosition = 0.0f;
    delaySamples = 0.0f;
    smoothedTime = (float) maximumSeconds;
    feedbackLeft = feedbackRight = 0.0f;

    timeSmoother.reset (newSampleRate, timeRampSeconds);
    amountSmoother.reset (newSampleRate, amountRampSeconds);

    mixer.setWetMixProportion (1.0f);
    mixer.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, 2 });
    mixer.setRampLength (crossFadeSeconds);

    firstBlock = true;
    wasRunning = false;
    active = true;
    clearRequested.store (false);

    feedback = defaultFeedback;
    amount = 0.0f;
    time = 0.0f;
}

void TimeContinuousDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if ((numChannels != 1 && numChannels != 2) || size == 0 || numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Hosts may exceed the announced block size: work in pieces the cross-fader can hold.
    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        float* piece[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        processBlock (piece, numChannels, juce::jmin (maximumBlockSize, numSamples - start));
    }
}

void TimeContinuousDelay::processBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (clearRequested.exchange (false, std::memory_order_acquire))
        startPendingClear();

    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);
    mixer.pushDrySamples (block);

    if (firstBlock)
    {
        timeSmoother.setCurrentAndTargetValue (time);
        amountSmoother.setCurrentAndTargetValue (amount);
    }
    else if (active)
    {
        timeSmoother.setTargetValue (time);
        amountSmoother.setTargetValue (amount);
    }

    const float a = amountSmoother.getNextValue();

    if (a > 0.0f || firstBlock)
    {
        if (numChannels == 2)
            processStereo (channels[0], channels[1], numSamples);
        else
            processMono (channels[0], numSamples);

        wasRunning = true;
        firstBlock = false;
    }
    else if (wasRunning)
    {
        // Gone idle: the loop stops, the echoes stay in the buffers for when the level comes back.
        writeIndex = 0;
        timeSmoother.setTargetValue (0.0f);
        wasRunning = false;
    }

    mixer.mixWetSamples (block);
    finishClearWhenFaded();
}

void TimeContinuousDelay::startPendingClear() noexcept
{
    mixer.setWetMixProportion (0.0f);
    amountSmoother.setTargetValue (0.0f);
    active = false;
}

void TimeContinuousDelay::finishClearWhenFaded() noexcept
{
    auto& wetGain = mixer.getWetGain();
    if (wetGain.getNextValue() > fadedOutWetGain || wetGain.getTargetValue() != 0.0f)
        return;

    auto& dryGain = mixer.getDryGain();
    if (dryGain.getNextValue() < fadedOutDryGain || dryGain.getTargetValue() != 1.0f)
        return;

    leftBuffer.clear();
    rightBuffer.clear();
    // The recirculation holds one sample of the old echoes; it goes with them.
    feedbackLeft = feedbackRight = 0.0f;
    mixer.setWetMixProportion (1.0f);
    active = true;
}

void TimeContinuousDelay::reset() noexcept
{
    leftBuffer.clear();
    rightBuffer.clear();
    writeIndex = 0;
    feedbackLeft = feedbackRight = 0.0f;
}

float TimeContinuousDelay::nextDelaySamples() noexcept
{
    const float t = timeSmoother.getNextValue();
    smoothedTime += (t - smoothedTime) * timeFollowerCoefficient;
    const float d = firstBlock ? time : smoothedTime;
    const float samples = (float) ((double) d * (double) sampleRate);

    // Times outside 0..6 s (or not a number) would read outside the ring.
    if (!(samples >= 0.0f))
        return 0.0f;
    return juce::jmin (samples, (float) (size - 1));
}

void TimeContinuousDelay::processStereo (float* left, float* right, int numSamples) noexcept
{
    float* leftRing = leftBuffer.getWritePointer (0);
    float* rightRing = rightBuffer.getWritePointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        delaySamples = nextDelaySamples();

        // The level scales what enters the loop as well as what leaves it, so the repeats die away
        // faster at low levels (loop gain feedback x amount).
        leftRing[writeIndex] = (left[n] + feedbackLeft) * amountSmoother.getNextValue();
        rightRing[writeIndex] = (right[n] + feedbackRight) * amountSmoother.getNextValue();

        const float outL = readInterpolated (leftRing, size, writeIndex, delaySamples, readPosition);
        const float outR = readInterpolated (rightRing, size, writeIndex, delaySamples, readPosition);

        feedbackLeft = outL * feedback;
        feedbackRight = outR * feedback;

        left[n] = left[n] + stereoEchoGain * outL * amountSmoother.getNextValue();
        right[n] = right[n] + stereoEchoGain * outR * amountSmoother.getNextValue();

        if (++writeIndex >= size)
            writeIndex = 0;
    }
}

void TimeContinuousDelay::processMono (float* io, int numSamples) noexcept
{
    float* ring = leftBuffer.getWritePointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        delaySamples = nextDelaySamples();

        // One channel: the repeats decay by the feedback alone and the level cross-fades dry to echo.
        ring[writeIndex] = io[n] + feedbackLeft;
        const float out = readInterpolated (ring, size, writeIndex, delaySamples, readPosition);
        feedbackLeft = feedback * out;

        const float a1 = amountSmoother.getNextValue();
        const float a2 = amountSmoother.getNextValue();
        io[n] = monoEchoGain * out * a2 + io[n] * (1.0f - a1);

        if (++writeIndex >= size)
            writeIndex = 0;
    }
}

float TimeContinuousDelay::beatsForSyncedLength (float syncedLength) noexcept
{
    if (!(syncedLength >= 1.0f && syncedLength < 9.0f))
        return 1.0f;
    return syncedBeats[(size_t) ((int) syncedLength - 1)];
}

float TimeContinuousDelay::timeFor (bool synced, float syncedLength, float freeSeconds, float bpm) noexcept
{
    if (!synced)
        return freeSeconds;

    // Clamped here as well so a missing tempo can never produce an endless time.
    const float tempo = juce::jlimit (minimumBpm, maximumBpm, bpm > 0.0f ? bpm : minimumBpm);
    return beatsForSyncedLength (syncedLength) * 60.0f / tempo;
}
