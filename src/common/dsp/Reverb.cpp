#include "common/dsp/Reverb.h"

#include "common/dsp/SampleRateScaling.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace
{
// Every line read and the pre-delay output are scaled by 0.9 before they go on.
constexpr float lineReadGain = 0.9f;
// Wet level of each side's four-line sum.
constexpr float wetGain = 1.6f;
// Per-sample follower of the modulated line times at 44.1 kHz (time constant about 1000 samples,
// 23 ms; other rates keep the time).
constexpr float timeFollowerCoefficient = 0.001f;
// Read delays from this many samples on (one second at 44.1 kHz) read at 0 instead.
constexpr float longestLineDelaySamples = 44100.0f;
// Recirculating values this small are dropped so the tail never decays into denormals.
constexpr float flushThreshold = 1e-25f;
// Chaos deepens the modulation by up to ten times its own depth.
constexpr float chaosDepthScale = 10.0f;
// The feedback sum weighs each older line by a quarter of the next: y7/4 + y6/16 + ... + y0/65536.
constexpr float lineWeightRatio = 0.25f;
constexpr float feedbackSumGain = 0.5f;
// After a rest the rings are silenced this far behind their write positions: past the longest line
// (0.094 s) with full chaos modulation (0.011 s) and the pre-delay, with room for the time glide.
constexpr float readableSeconds = 0.2f;
// The low-pass corner stays below the Nyquist frequency at low sample rates.
constexpr double highestLowPassFraction = 0.45;
// Damping coefficients of every line output.
constexpr float dampingA = 0.9934386f;
constexpr float dampingB = 0.0065614f;

inline float flushTiny (float v) noexcept
{
    return std::abs (v) < flushThreshold ? 0.0f : v;
}

// Clamps a read delay the way the network expects: negative or one second and beyond read at 0.
inline float lineReadDelay (float samples, int ringSize) noexcept
{
    if (!(samples >= 0.0f) || samples >= longestLineDelaySamples)
        return 0.0f;
    return juce::jmin (samples, (float) (ringSize - 1));
}
} // namespace

ReverbEffect::ReverbEffect()
{
    amountSmoother.setCurrentAndTargetValue (0.0f);
    feedbackSmoother.setCurrentAndTargetValue (rawFeedback);
}

float ReverbEffect::lineTime (int line, float lfoValue, float chaosValue) const noexcept
{
    const auto& settings = tabellinaRev[(size_t) line];
    return std::abs (lfoValue * modulationDepth * (chaosDepthScale * chaosValue + 1.0f) *
                         settings.depthSeconds +
                     settings.baseSeconds);
}

void ReverbEffect::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = (float) newSampleRate;
    timeFollowerStep = SampleRateScaling::followerStep (timeFollowerCoefficient, newSampleRate);

    preDelay.prepareToPlay (newSampleRate, maximumBlockSize);
    for (auto& line : lines)
        line.prepareToPlay (newSampleRate, maximumBlockSize);

    chaosSmoother.reset (newSampleRate, chaosRampSeconds);
    chaosSmoother.setCurrentAndTargetValue (chaos);

    for (int k = 0; k < numLines; ++k)
    {
        lfos[(size_t) k] = LFO (sampleRate, tabellinaRev[(size_t) k].rateHz, LFO::triangleWave);
        lines[(size_t) k].time = lineTime (k, lfos[(size_t) k].nextSample(), chaosSmoother.getCurrentValue());
    }

    preDelay.time = preDelaySeconds;

    inputMemory.fill (0.0f);
    for (auto& d : damping)
        d.y = 0.0f;
    highPass.s1 = highPass.s2 = 0.0f;
    lowPass.s1 = lowPass.s2 = 0.0f;

    amountSmoother.reset (newSampleRate, amountRampSeconds);
    amountSmoother.setCurrentAndTargetValue (0.0f);
    feedbackSmoother.reset (newSampleRate, feedbackRampSeconds);
    feedbackSmoother.setCurrentAndTargetValue (0.1f);

    firstCall = true;
    resting = false;
    setCoefficients (0.0f, 0.0f);
}

void ReverbEffect::setCoefficients (float length, float amount) noexcept
{
    // Length 0.25 gives feedback 0.35; from 0.855 on the feedback stays at its 0.955 ceiling.
    const double c = juce::jmin ((double) length + 0.1, maximumFeedback);
    rawFeedback = (float) c;
    rawAmount = amount;

    if (firstCall)
    {
        feedbackSmoother.setCurrentAndTargetValue (rawFeedback);
        amountSmoother.setCurrentAndTargetValue (amount);
    }
    else
    {
        feedbackSmoother.setTargetValue (rawFeedback);
        amountSmoother.setTargetValue (amount);
    }

    for (auto& d : damping)
    {
        d.a = dampingA;
        d.b = dampingB;
    }

    const double pi = juce::MathConstants<double>::pi;
    const double sr = (double) sampleRate;

    // Butterworth-style high-pass at 80 Hz (bilinear transform with pre-warping).
    const double e = std::tan (pi * highPassHz / sr);
    const double l = 1.0 + 2.0 * e + e * e;
    highPass.b0 = (float) (1.0 / l);
    highPass.b1 = (float) (-2.0 / l);
    highPass.b2 = (float) (1.0 / l);
    highPass.a1 = (float) (2.0 * (e * e - 1.0) / l);
    highPass.a2 = (float) ((1.0 - 2.0 * e + e * e) / l);

    // Low-pass at 12 kHz, the same way.
    const double d = std::tan (pi * juce::jmin (lowPassHz, highestLowPassFraction * sr) / sr);
    const double u = 1.0 + 2.0 * d + d * d;
    lowPass.b0 = (float) (d * d / u);
    lowPass.b1 = (float) (2.0 * d * d / u);
    lowPass.b2 = (float) (d * d / u);
    lowPass.a1 = (float) (2.0 * (d * d - 1.0) / u);
    lowPass.a2 = (float) ((1.0 - 2.0 * d + d * d) / u);
}

void ReverbEffect::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels < 1 || numSamples <= 0 || preDelay.size == 0)
        return;

    // Amount settled at 0: every wet sample is multiplied by exactly 0, so the output is the input.
    if (!firstCall && amountSmoother.getCurrentValue() == 0.0f && amountSmoother.getTargetValue() == 0.0f)
    {
        resting = true;
        return;
    }

    if (resting)
    {
        clearReadableState();
        resting = false;
    }

    juce::ScopedNoDenormals noDenormals;

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;

    chaosSmoother.setTargetValue (chaos);

    // The network's per-sample state is worked on in local copies and written back after the block:
    // the ring and output writes are float stores, and with the state in members the compiler would
    // have to assume each of them might change it and reload everything after every write.
    struct LineWork
    {
        float* ring;
        int size, writeIndex;
        float time, smoothedTime, delaySamples, readPosition;
        float memory, dampA, dampB, dampY;
        bool starts; // first block after prepare: the read delay takes the time without gliding
    };

    std::array<LineWork, numLines> work;
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        const auto& line = lines[k];
        work[k] = { lines[k].leftBuffer.getWritePointer (0),
                    line.size,
                    line.writeIndex,
                    line.time,
                    line.smoothedTime,
                    line.delaySamples,
                    line.readPosition,
                    inputMemory[k],
                    damping[k].a,
                    damping[k].b,
                    damping[k].y,
                    line.firstBlock };
    }

    LineWork pre{ preDelay.leftBuffer.getWritePointer (0),
                  preDelay.size,
                  preDelay.writeIndex,
                  preDelay.time,
                  preDelay.smoothedTime,
                  preDelay.delaySamples,
                  preDelay.readPosition,
                  0.0f,
                  0.0f,
                  0.0f,
                  0.0f,
                  preDelay.firstBlock };

    auto lowPassWork = lowPass;
    auto highPassWork = highPass;
    auto chaosWork = chaosSmoother;
    auto feedbackWork = feedbackSmoother;
    auto amountWork = amountSmoother;
    const float rate = sampleRate;
    // The line-time follower's state, one lane per line.
    std::array<float, numLines> lineBase, lineDepth, lineTimes, smoothedTimes, lastRingIndex;
    std::array<bool, numLines> linesStart;
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        lineBase[k] = tabellinaRev[k].baseSeconds;
        lineDepth[k] = tabellinaRev[k].depthSeconds;
        lineTimes[k] = work[k].time;
        smoothedTimes[k] = work[k].smoothedTime;
        lastRingIndex[k] = (float) (work[k].size - 1);
        linesStart[k] = work[k].starts;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const float x1 = lowPassWork.process (left[n]);

        // Pre-delay.
        if (pre.starts)
            pre.smoothedTime = pre.time;
        else
            pre.smoothedTime += (pre.time - pre.smoothedTime) * timeFollowerStep;
        pre.delaySamples = lineReadDelay (rate * pre.smoothedTime, pre.size);

        pre.ring[pre.writeIndex] = x1;
        const float preDelayed = TimeContinuousDelay::readInterpolated (pre.ring, pre.size, pre.writeIndex,
                                                                        pre.delaySamples, pre.readPosition);
        if (++pre.writeIndex >= pre.size)
            pre.writeIndex = 0;

        const float x3 = highPassWork.process (lineReadGain * preDelayed);

        // Feedback sum: the input plus every line's previous output, newer lines weighing more.
        float s = work[0].dampY;
        for (size_t k = 1; k < (size_t) numLines; ++k)
            s = s * lineWeightRatio + work[k].dampY;
        s = (s * lineWeightRatio + x3) * feedbackSumGain;

        const float u = firstCall ? rawFeedback : feedbackWork.getNextValue();

        // The line times do not depend on the audio: the eight lines follow their LFOs side by side
        // (the chaos ramp still advances once per line, in line order).
        std::array<float, numLines> lfoValue, chaosValue, delaySamples;
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            lfoValue[k] = lfos[k].nextSample();
            chaosValue[k] = chaosWork.getNextValue();
        }
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            const float t = std::abs (lfoValue[k] * modulationDepth *
                                          (chaosDepthScale * chaosValue[k] + 1.0f) * lineDepth[k] +
                                      lineBase[k]);
            lineTimes[k] = t;
            const float glided = smoothedTimes[k] + (t - smoothedTimes[k]) * timeFollowerStep;
            smoothedTimes[k] = linesStart[k] ? t : glided;
            const float samples = rate * smoothedTimes[k];
            const bool outside = !(samples >= 0.0f) || samples >= longestLineDelaySamples;
            delaySamples[k] = outside ? 0.0f : std::min (samples, lastRingIndex[k]);
        }

        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            auto& line = work[k];

            // The input reaches the line one sample late, through its one-sample memory.
            const float w = line.memory;
            line.memory = flushTiny ((s - line.dampY) * u);
            line.delaySamples = delaySamples[k];

            line.ring[line.writeIndex] = w;
            const float lineRead = TimeContinuousDelay::readInterpolated (
                line.ring, line.size, line.writeIndex, line.delaySamples, line.readPosition);
            if (++line.writeIndex >= line.size)
                line.writeIndex = 0;

            line.dampY = flushTiny (line.dampA * (lineReadGain * lineRead) - line.dampB * line.dampY);
        }

        const float a1 = amountWork.getNextValue();
        left[n] = left[n] + wetGain * a1 * (work[0].dampY + work[2].dampY + work[4].dampY + work[6].dampY);

        if (right != nullptr)
        {
            const float a2 = amountWork.getNextValue();
            right[n] =
                right[n] + wetGain * a2 * (work[1].dampY + work[3].dampY + work[5].dampY + work[7].dampY);
        }
    }

    // Back into the members.
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        work[k].time = lineTimes[k];
        work[k].smoothedTime = smoothedTimes[k];
        auto& line = lines[k];
        line.writeIndex = work[k].writeIndex;
        line.time = work[k].time;
        line.smoothedTime = work[k].smoothedTime;
        line.delaySamples = work[k].delaySamples;
        line.readPosition = work[k].readPosition;
        line.firstBlock = false;
        inputMemory[k] = work[k].memory;
        damping[k].y = work[k].dampY;
    }

    preDelay.writeIndex = pre.writeIndex;
    preDelay.smoothedTime = pre.smoothedTime;
    preDelay.delaySamples = pre.delaySamples;
    preDelay.readPosition = pre.readPosition;
    preDelay.firstBlock = false;
    lowPass = lowPassWork;
    highPass = highPassWork;
    chaosSmoother = chaosWork;
    feedbackSmoother = feedbackWork;
    amountSmoother = amountWork;
    firstCall = false;
}

void ReverbEffect::clearReadableState() noexcept
{
    const auto clearBehind = [this] (TimeContinuousDelay& ring)
    {
        const int span = juce::jmin (ring.size, (int) std::ceil (readableSeconds * sampleRate) + 4);
        float* data = ring.leftBuffer.getWritePointer (0);
        const int first = ring.writeIndex - span;

        if (first >= 0)
        {
            std::fill (data + first, data + ring.writeIndex, 0.0f);
        }
        else
        {
            std::fill (data, data + ring.writeIndex, 0.0f);
            std::fill (data + ring.size + first, data + ring.size, 0.0f);
        }
    };

    clearBehind (preDelay);
    for (auto& line : lines)
        clearBehind (line);

    inputMemory.fill (0.0f);
    for (auto& d : damping)
        d.y = 0.0f;
    highPass.s1 = highPass.s2 = 0.0f;
    lowPass.s1 = lowPass.s2 = 0.0f;
}

void ReverbEffect::reset() noexcept
{
    preDelay.reset();
    for (auto& line : lines)
        line.reset();
    inputMemory.fill (0.0f);
    for (auto& d : damping)
        d.y = 0.0f;
    highPass.s1 = highPass.s2 = 0.0f;
    lowPass.s1 = lowPass.s2 = 0.0f;
}
} // namespace reverb
