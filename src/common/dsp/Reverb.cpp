#include "common/dsp/Reverb.h"

#include "common/dsp/Float4.h"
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

// flushTiny on four lanes: the magnitude (sign bit cleared) compared, the value's bits cleared to +0.
inline Float4 flushTiny4 (Float4 v) noexcept
{
    const Int4 bits = (Int4) v;
    const Float4 magnitude = (Float4) (bits & 0x7fffffff);
    const Float4 threshold = { flushThreshold, flushThreshold, flushThreshold, flushThreshold };
    return (Float4) (bits & ~(magnitude < threshold));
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

    // The network's state is worked on in a local copy and written back after the block: the ring
    // and output writes are float stores, and with the state in members the compiler would have to
    // assume each of them might change it and reload everything after every write.
    Network net;
    net.starts = lines[0].firstBlock;
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        const auto& line = lines[k];
        net.ring[k] = lines[k].leftBuffer.getWritePointer (0);
        net.size[k] = line.size;
        net.writeIndex[k] = line.writeIndex;
        net.time[k] = line.time;
        net.smoothedTime[k] = line.smoothedTime;
        net.delaySamples[k] = line.delaySamples;
        net.readPosition[k] = line.readPosition;
        net.memory[k] = inputMemory[k];
        net.dampA[k] = damping[k].a;
        net.dampB[k] = damping[k].b;
        net.dampY[k] = damping[k].y;
        net.lastRingIndex[k] = (float) (line.size - 1);
    }

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = juce::jmin (chunkLength, numSamples - start);
        processChunk (net, left + start, right != nullptr ? right + start : nullptr, length);
    }

    // Back into the members.
    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        auto& line = lines[k];
        line.writeIndex = net.writeIndex[k];
        line.time = net.time[k];
        line.smoothedTime = net.smoothedTime[k];
        line.delaySamples = net.delaySamples[k];
        line.readPosition = net.readPosition[k];
        line.firstBlock = false;
        inputMemory[k] = net.memory[k];
        damping[k].y = net.dampY[k];
    }

    preDelay.firstBlock = false;
    firstCall = false;
}

void ReverbEffect::processChunk (Network& net, float* left, float* right, int length) noexcept
{
    if (length <= 0 || length > chunkLength)
        return;

    constexpr size_t lines8 = (size_t) numLines;
    const auto count = (size_t) length;

    // 1. The input path, sample by sample: low-pass, pre-delay ring, high-pass.
    alignas (16) std::array<float, chunkLength> input;
    struct InputPath
    {
        float* ring;
        int size, writeIndex;
        float smoothedTime, delay, position, time, step, rate;
        bool starts;
        Biquad low, high;

        float process (float x) noexcept
        {
            const float x1 = low.process (x);

            if (starts)
                smoothedTime = time;
            else
                smoothedTime += (time - smoothedTime) * step;
            delay = lineReadDelay (rate * smoothedTime, size);

            ring[writeIndex] = x1;
            const float delayed =
                TimeContinuousDelay::readInterpolated (ring, size, writeIndex, delay, position);
            if (++writeIndex >= size)
                writeIndex = 0;

            return high.process (lineReadGain * delayed);
        }
    };
    InputPath inputPath{ preDelay.leftBuffer.getWritePointer (0),
                         preDelay.size,
                         preDelay.writeIndex,
                         preDelay.smoothedTime,
                         preDelay.delaySamples,
                         preDelay.readPosition,
                         preDelay.time,
                         timeFollowerStep,
                         sampleRate,
                         net.starts,
                         lowPass,
                         highPass };

    // 2. Everything that does not depend on the audio: the feedback and amount ramps and the eight
    // read delays. Arrays of line values are line-major: [k * chunkLength + n].
    alignas (16) std::array<float, chunkLength> feedback, leftAmount, rightAmount;
    if (firstCall || !feedbackSmoother.isSmoothing())
        std::fill (feedback.begin(), feedback.begin() + length,
                   firstCall ? rawFeedback : feedbackSmoother.getTargetValue());
    else
        for (size_t n = 0; n < count; ++n)
            feedback[n] = feedbackSmoother.getNextValue();
    if (!amountSmoother.isSmoothing())
    {
        // A settled ramp gives its target at every step.
        std::fill (leftAmount.begin(), leftAmount.begin() + length, amountSmoother.getTargetValue());
        std::fill (rightAmount.begin(), rightAmount.begin() + length, amountSmoother.getTargetValue());
    }
    else
    {
        for (size_t n = 0; n < count; ++n)
        {
            leftAmount[n] = amountSmoother.getNextValue();
            if (right != nullptr)
                rightAmount[n] = amountSmoother.getNextValue();
        }
    }

    // The line times follow the LFOs; the chaos ramp advances once per line and sample, in line order.
    alignas (16) std::array<float, chunkLength * numLines> times;
    {
        const bool chaosRamps = chaosSmoother.isSmoothing();
        alignas (16) std::array<float, chunkLength * numLines> chaosValues; // sample-major
        if (chaosRamps)
            for (size_t i = 0; i < count * lines8; ++i)
                chaosValues[i] = chaosSmoother.getNextValue();
        const float steadyChaos = chaosSmoother.getTargetValue();

        alignas (16) std::array<int, chunkLength> tableIndex;
        alignas (16) std::array<float, chunkLength> tableFraction, lfoValues;
        for (size_t k = 0; k < lines8; ++k)
        {
            // The LFO's reads, phase by phase (its nextSample() for each sample of the chunk).
            auto& lfo = lfos[k];
            const uint32_t startPhase = lfo.phase;
            const auto increment = static_cast<uint32_t> (lfo.increment);
            for (size_t n = 0; n < count; ++n)
            {
                const uint32_t phase = startPhase + increment * static_cast<uint32_t> (n);
                tableIndex[n] = static_cast<int> (phase >> 24);
                tableFraction[n] =
                    static_cast<float> (static_cast<int> (phase & 0xFFFFFFu)) * LFO::phaseScale;
            }
            const float* table = lfo.getTable();
            // The LFOs are slow: a chunk mostly stays between two table points or crosses one, and
            // the two segments' points then serve every sample without a lookup each.
            const int startIndex = tableIndex[0], endIndex = tableIndex[count - 1];
            int elsewhere = 0;
            for (size_t n = 0; n < count; ++n)
                elsewhere |= (int) ((tableIndex[n] != startIndex) & (tableIndex[n] != endIndex));
            if (elsewhere == 0)
            {
                const float a0 = table[startIndex], a1 = table[startIndex + 1];
                const float b0 = table[endIndex], b1 = table[endIndex + 1];
                for (size_t n = 0; n < count; ++n)
                {
                    const bool atStart = tableIndex[n] == startIndex;
                    const float p0 = atStart ? a0 : b0;
                    const float p1 = atStart ? a1 : b1;
                    lfoValues[n] = (1.0f - tableFraction[n]) * p0 + tableFraction[n] * p1;
                }
            }
            else
            {
                for (size_t n = 0; n < count; ++n)
                {
                    const auto i = (size_t) tableIndex[n];
                    lfoValues[n] = (1.0f - tableFraction[n]) * table[i] + tableFraction[n] * table[i + 1];
                }
            }
            lfo.advance (length);

            const float depth = tabellinaRev[k].depthSeconds;
            const float base = tabellinaRev[k].baseSeconds;
            float* lineTimes = times.data() + k * chunkLength;
            if (chaosRamps)
            {
                for (size_t n = 0; n < count; ++n)
                    lineTimes[n] =
                        std::abs (lfoValues[n] * modulationDepth *
                                      (chaosDepthScale * chaosValues[n * lines8 + k] + 1.0f) * depth +
                                  base);
            }
            else
            {
                for (size_t n = 0; n < count; ++n)
                    lineTimes[n] = std::abs (lfoValues[n] * modulationDepth *
                                                 (chaosDepthScale * steadyChaos + 1.0f) * depth +
                                             base);
            }
            net.time[k] = lineTimes[count - 1];
        }
    }

    // The follower glides the eight times side by side; then the glided times become read delays.
    alignas (16) std::array<float, chunkLength * numLines> delays;
    {
        alignas (16) std::array<float, numLines> smoothed;
        std::copy (net.smoothedTime.begin(), net.smoothedTime.end(), smoothed.begin());
        const float step = timeFollowerStep;
        for (size_t n = 0; n < count; ++n)
            for (size_t k = 0; k < lines8; ++k)
            {
                const float t = times[k * chunkLength + n];
                const float glided = smoothed[k] + (t - smoothed[k]) * step;
                smoothed[k] = net.starts ? t : glided;
                delays[k * chunkLength + n] = smoothed[k];
            }
        std::copy (smoothed.begin(), smoothed.end(), net.smoothedTime.begin());
    }

    // 3. The lines. A line written at sample n is read again no sooner than its shortest delay
    // (over 30 ms), so as long as every read of the chunk reaches behind the chunk's first write,
    // all reads can happen before the writes and the recursion shrinks to the eight output filters.
    bool readsBehind = true;
    const float rate = sampleRate;
    // Per line: whether some read of the chunk reaches back past the ring's start.
    std::array<bool, numLines> readsWrap;
    for (size_t k = 0; k < lines8; ++k)
    {
        float* lineDelays = delays.data() + k * chunkLength;
        const float lastIndex = net.lastRingIndex[k];
        const float farthest = (float) (net.size[k] - chunkLength - 1);
        int inside = 0, wraps = 0;
        const auto startIndex = (float) net.writeIndex[k];
        // Written without branches so the compiler runs it four samples at a time.
        for (int n = 0; n < length; ++n)
        {
            const float samples = rate * lineDelays[n];
            const bool outside = !(samples >= 0.0f) | (samples >= longestLineDelaySamples);
            const float clamped = std::min (samples, lastIndex);
            const float d = outside ? 0.0f : clamped;
            lineDelays[n] = d;
            inside |= (int) ((d < (float) n + 2.0f) | (d > farthest));
            wraps |= (int) (d > startIndex);
        }
        readsBehind = readsBehind && inside == 0;
        readsWrap[k] = wraps != 0;
        net.delaySamples[k] = lineDelays[count - 1];
    }

    // The output filters' values, line-major with one leading slot: [k * (chunkLength + 1) + n + 1];
    // slot 0 holds the value from before the chunk.
    constexpr size_t stride = (size_t) chunkLength + 1;
    alignas (16) std::array<float, stride * numLines> damped;
    for (size_t k = 0; k < lines8; ++k)
        damped[k * stride] = net.dampY[k];

    alignas (16) std::array<float, chunkLength> sums;
    const auto sumAt = [&damped, &input] (size_t n) noexcept
    {
        // The input plus every line's previous output, newer lines weighing more.
        float s = damped[n];
        for (size_t k = 1; k < lines8; ++k)
            s = s * lineWeightRatio + damped[k * stride + n];
        return (s * lineWeightRatio + input[n]) * feedbackSumGain;
    };

    if (readsBehind)
    {
        alignas (16) std::array<float, chunkLength * numLines> reads;
        alignas (16) std::array<int, chunkLength> first, second;
        alignas (16) std::array<float, chunkLength> fraction;
        for (size_t k = 0; k < lines8; ++k)
        {
            // The linear reads of TimeContinuousDelay::readInterpolated, positions first.
            const int size = net.size[k];
            const float sizeF = (float) size;
            const int startIndex = net.writeIndex[k];
            const float* lineDelays = delays.data() + k * chunkLength;
            const float* ring = net.ring[k];
            float* lineReads = reads.data() + k * chunkLength;

            if (startIndex + length <= size && !readsWrap[k])
            {
                // Neither the write positions nor the reads wrap in this chunk: every position is
                // at or above 0 and, with each read at least two samples behind its write, the next
                // point is inside the ring too. The same arithmetic without the wrapping.
                for (int n = 0; n < length; ++n)
                {
                    const float p = (float) (startIndex + n) - lineDelays[n];
                    const int i = (int) p;
                    const float f = p - (float) i;
                    lineReads[n] = (1.0f - f) * ring[i] + f * ring[i + 1];
                }
                net.readPosition[k] = (float) (startIndex + length - 1) - lineDelays[count - 1];
                continue;
            }

            float position = 0.0f;
            float* fractions = fraction.data();
            int* firsts = first.data();
            int* seconds = second.data();
            for (int n = 0; n < length; ++n)
            {
                int index = startIndex + n;
                index = index >= size ? index - size : index;
                float p = (float) index - lineDelays[n];
                // Adding 0 leaves p as it is (it is never -0), and without a branch the loop runs
                // four samples at a time.
                p = p + (p < 0.0f ? sizeF : 0.0f);
                int i = (int) p;
                fractions[n] = p - (float) i;
                i = i >= size ? i - size : i;
                const int j = i + 1;
                firsts[n] = i;
                seconds[n] = j >= size ? 0 : j;
                position = p;
            }
            net.readPosition[k] = position;

            for (size_t n = 0; n < count; ++n)
                lineReads[n] = (1.0f - fraction[n]) * ring[first[n]] + fraction[n] * ring[second[n]];
        }

        // The eight output filters, side by side in two vectors of four lines, and the input path
        // (both chains of dependent steps, so one runs while the other waits). Four samples at a
        // time, the lines' reads are turned into per-sample lanes and the filtered values back.
        {
            const Float4 readGain = { lineReadGain, lineReadGain, lineReadGain, lineReadGain };
            const Float4 aLow = load4 (net.dampA.data()), aHigh = load4 (net.dampA.data() + 4);
            const Float4 bLow = load4 (net.dampB.data()), bHigh = load4 (net.dampB.data() + 4);
            Float4 yLow = load4 (net.dampY.data()), yHigh = load4 (net.dampY.data() + 4);
            const auto filter = [&readGain] (Float4 a, Float4 b, Float4 x, Float4 y)
            { return flushTiny4 (a * (readGain * x) - b * y); };

            size_t n = 0;
            for (; n + 4 <= count; n += 4)
            {
                std::array<Float4, numLines> v;
                for (size_t k = 0; k < lines8; ++k)
                    v[k] = load4 (reads.data() + k * chunkLength + n);
                transpose4 (v[0], v[1], v[2], v[3]);
                transpose4 (v[4], v[5], v[6], v[7]);
                for (size_t i = 0; i < 4; ++i)
                {
                    input[n + i] = inputPath.process (left[n + i]);
                    yLow = filter (aLow, bLow, v[i], yLow);
                    yHigh = filter (aHigh, bHigh, v[i + 4], yHigh);
                    v[i] = yLow;
                    v[i + 4] = yHigh;
                }
                transpose4 (v[0], v[1], v[2], v[3]);
                transpose4 (v[4], v[5], v[6], v[7]);
                for (size_t k = 0; k < lines8; ++k)
                    store4 (damped.data() + k * stride + n + 1, v[k]);
            }
            for (; n < count; ++n)
            {
                input[n] = inputPath.process (left[n]);
                alignas (16) float low[4], high[4];
                for (size_t k = 0; k < 4; ++k)
                {
                    low[k] = reads[k * chunkLength + n];
                    high[k] = reads[(k + 4) * chunkLength + n];
                }
                yLow = filter (aLow, bLow, load4 (low), yLow);
                yHigh = filter (aHigh, bHigh, load4 (high), yHigh);
                for (size_t k = 0; k < 4; ++k)
                {
                    damped[k * stride + n + 1] = yLow[k];
                    damped[(k + 4) * stride + n + 1] = yHigh[k];
                }
            }
        }

        for (size_t n = 0; n < count; ++n)
            sums[n] = sumAt (n);

        // The input reaches each line one sample late, through its one-sample memory.
        alignas (16) std::array<float, chunkLength + 1> lineInput;
        for (size_t k = 0; k < lines8; ++k)
        {
            const float* y = damped.data() + k * stride;
            lineInput[0] = net.memory[k];
            for (size_t n = 0; n < count; ++n)
                lineInput[n + 1] = flushTiny ((sums[n] - y[n]) * feedback[n]);
            net.memory[k] = lineInput[count];

            float* ring = net.ring[k];
            const int size = net.size[k];
            const int writeIndex = net.writeIndex[k];
            const int untilEnd = juce::jmin (length, size - writeIndex);
            std::copy (lineInput.begin(), lineInput.begin() + untilEnd, ring + writeIndex);
            std::copy (lineInput.begin() + untilEnd, lineInput.begin() + length, ring);
            net.writeIndex[k] =
                writeIndex + length >= size ? writeIndex + length - size : writeIndex + length;
        }
    }
    else
    {
        // Some read lands inside the chunk (very low sample rates, or the delays pushed to 0 at
        // very high ones): write and read in order, sample by sample.
        for (size_t n = 0; n < count; ++n)
            input[n] = inputPath.process (left[n]);
        for (size_t n = 0; n < count; ++n)
        {
            const float s = sumAt (n);
            for (size_t k = 0; k < lines8; ++k)
            {
                const float y = damped[k * stride + n];
                const float w = net.memory[k];
                net.memory[k] = flushTiny ((s - y) * feedback[n]);

                float* ring = net.ring[k];
                int& writeIndex = net.writeIndex[k];
                ring[writeIndex] = w;
                const float lineRead = TimeContinuousDelay::readInterpolated (
                    ring, net.size[k], writeIndex, delays[k * chunkLength + n], net.readPosition[k]);
                if (++writeIndex >= net.size[k])
                    writeIndex = 0;

                damped[k * stride + n + 1] =
                    flushTiny (net.dampA[k] * (lineReadGain * lineRead) - net.dampB[k] * y);
            }
        }
    }

    for (size_t k = 0; k < lines8; ++k)
        net.dampY[k] = damped[k * stride + count];

    preDelay.writeIndex = inputPath.writeIndex;
    preDelay.smoothedTime = inputPath.smoothedTime;
    preDelay.delaySamples = inputPath.delay;
    preDelay.readPosition = inputPath.position;
    lowPass = inputPath.low;
    highPass = inputPath.high;

    // 4. Even lines to the left, odd lines to the right.
    {
        const float* y0 = damped.data() + 1;
        const float* y2 = y0 + 2 * stride;
        const float* y4 = y0 + 4 * stride;
        const float* y6 = y0 + 6 * stride;
        for (size_t n = 0; n < count; ++n)
            left[n] = left[n] + wetGain * leftAmount[n] * (y0[n] + y2[n] + y4[n] + y6[n]);
    }
    if (right != nullptr)
    {
        const float* y1 = damped.data() + 1 + stride;
        const float* y3 = y1 + 2 * stride;
        const float* y5 = y1 + 4 * stride;
        const float* y7 = y1 + 6 * stride;
        for (size_t n = 0; n < count; ++n)
            right[n] = right[n] + wetGain * rightAmount[n] * (y1[n] + y3[n] + y5[n] + y7[n]);
    }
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
