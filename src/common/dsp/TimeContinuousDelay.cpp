#include "common/dsp/TimeContinuousDelay.h"

#include <algorithm>
#include <array>
#include <utility>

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
    for (auto* scratch : { &blockDelays, &blockEchoLeft, &blockEchoRight })
        scratch->assign ((size_t) maximumBlockSize, 0.0f);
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

std::pair<float, float> TimeContinuousDelay::fillDelaySamples (float* delays, int numSamples) noexcept
{
    const float timeBefore = smoothedTime;
    const float first = nextDelaySamples();
    delays[0] = first;

    // A steady time whose follower has come to rest (its step no longer changes it) gives the same
    // delay for every sample that follows: the remaining calls would return exactly this value.
    if (!firstBlock && !timeSmoother.isSmoothing() && smoothedTime == timeBefore)
    {
        std::fill (delays + 1, delays + numSamples, first);
        return { first, first };
    }

    float smallest = first, largest = first;
    for (int n = 1; n < numSamples; ++n)
    {
        const float d = nextDelaySamples();
        delays[n] = d;
        smallest = juce::jmin (smallest, d);
        largest = juce::jmax (largest, d);
    }
    return { smallest, largest };
}

void TimeContinuousDelay::processStereo (float* left, float* right, int numSamples) noexcept
{
    // While the level ramps, every sample takes four steps of its smoother: keep the plain loop.
    if (amountSmoother.isSmoothing())
    {
        processStereoRamping (left, right, numSamples);
        return;
    }

    // A steady level is what the ramping loop would read four times per sample.
    const float level = amountSmoother.getTargetValue();
    float* delays = blockDelays.data();
    const auto [shortest, longest] = fillDelaySamples (delays, numSamples);

    // When every read lies behind all of this block's writes (and not just ahead of the write
    // position, where the ring wraps), the reads cannot see what the block writes: they can all be
    // made first. Two samples of margin cover the interpolation's second point and rounding.
    const float margin = 2.0f;
    if (shortest >= (float) numSamples + margin && longest <= (float) (size - 1) - margin)
        processStereoInPasses (left, right, delays, level, numSamples);
    else
        processStereoSampleBySample (left, right, delays, level, numSamples);
}

void TimeContinuousDelay::processStereoSampleBySample (float* left, float* right, const float* delays,
                                                       float level, int numSamples) noexcept
{
    float* leftRing = leftBuffer.getWritePointer (0);
    float* rightRing = rightBuffer.getWritePointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        delaySamples = delays[n];

        leftRing[writeIndex] = (left[n] + feedbackLeft) * level;
        rightRing[writeIndex] = (right[n] + feedbackRight) * level;

        const float outL = readInterpolated (leftRing, size, writeIndex, delaySamples, readPosition);
        const float outR = readInterpolated (rightRing, size, writeIndex, delaySamples, readPosition);

        feedbackLeft = outL * feedback;
        feedbackRight = outR * feedback;

        left[n] = left[n] + stereoEchoGain * outL * level;
        right[n] = right[n] + stereoEchoGain * outR * level;

        if (++writeIndex >= size)
            writeIndex = 0;
    }
}

void TimeContinuousDelay::processStereoInPasses (float* left, float* right, const float* delays, float level,
                                                 int numSamples) noexcept
{
    float* leftRing = leftBuffer.getWritePointer (0);
    float* rightRing = rightBuffer.getWritePointer (0);
    float* echoLeft = blockEchoLeft.data();
    float* echoRight = blockEchoRight.data();
    const float loopGain = feedback;

    // 1. Reads: independent of each other, so they overlap; both sides read at the same point.
    float position = readPosition;
    for (int n = 0, w = writeIndex; n < numSamples; ++n)
    {
        const auto point = readPointAt (size, w, delays[n], position);
        const float weight = 1.0f - point.fraction;
        echoLeft[n] = weight * leftRing[point.first] + point.fraction * leftRing[point.second];
        echoRight[n] = weight * rightRing[point.first] + point.fraction * rightRing[point.second];
        if (++w >= size)
            w = 0;
    }
    readPosition = position;
    delaySamples = delays[numSamples - 1];

    // 2. Writes: input plus the previous sample's recirculated echo, scaled by the level, in runs
    // that end where the ring wraps.
    const auto writeRing = [&] (float* ring, const float* input, const float* echo, float recirculated)
    {
        int w = writeIndex;
        ring[w] = (input[0] + recirculated) * level;
        for (int n = 1; n < numSamples;)
        {
            if (++w >= size)
                w = 0;
            const int run = juce::jmin (numSamples - n, size - w);
            float* out = ring + w;
            const float* x = input + n;
            const float* e = echo + n - 1;
            for (int k = 0; k < run; ++k)
                out[k] = (x[k] + e[k] * loopGain) * level;
            n += run;
            w += run - 1;
        }
    };
    writeRing (leftRing, left, echoLeft, feedbackLeft);
    writeRing (rightRing, right, echoRight, feedbackRight);
    feedbackLeft = echoLeft[numSamples - 1] * loopGain;
    feedbackRight = echoRight[numSamples - 1] * loopGain;
    writeIndex = (int) (((long long) writeIndex + numSamples) % size);

    // 3. Outputs.
    for (int n = 0; n < numSamples; ++n)
    {
        left[n] = left[n] + stereoEchoGain * echoLeft[n] * level;
        right[n] = right[n] + stereoEchoGain * echoRight[n] * level;
    }
}

void TimeContinuousDelay::processStereoRamping (float* left, float* right, int numSamples) noexcept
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
