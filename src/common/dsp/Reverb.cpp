#include "common/dsp/Reverb.h"

#include <cmath>

namespace reverb
{
namespace
{
// Every line read and the pre-delay output are scaled by 0.9 before they go on.
constexpr float lineReadGain = 0.9f;
// Wet level of each side's four-line sum.
constexpr float wetGain = 1.6f;
// Per-sample follower of the modulated line times (time constant about 1000 samples).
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

    juce::ScopedNoDenormals noDenormals;

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;

    chaosSmoother.setTargetValue (chaos);

    float* const preDelayRing = preDelay.leftBuffer.getWritePointer (0);
    std::array<float*, numLines> lineRings{};
    for (int k = 0; k < numLines; ++k)
        lineRings[(size_t) k] = lines[(size_t) k].leftBuffer.getWritePointer (0);

    for (int n = 0; n < numSamples; ++n)
    {
        const float x1 = lowPass.process (left[n]);

        // Pre-delay.
        float preDelayed = 0.0f;
        {
            auto& pd = preDelay;
            if (pd.firstBlock)
                pd.smoothedTime = pd.time;
            else
                pd.smoothedTime += (pd.time - pd.smoothedTime) * timeFollowerCoefficient;
            pd.delaySamples = lineReadDelay (sampleRate * pd.smoothedTime, pd.size);

            preDelayRing[pd.writeIndex] = x1;
            preDelayed = TimeContinuousDelay::readInterpolated (preDelayRing, pd.size, pd.writeIndex,
                                                                pd.delaySamples, pd.readPosition);
            if (++pd.writeIndex >= pd.size)
                pd.writeIndex = 0;
        }

        const float x3 = highPass.process (lineReadGain * preDelayed);

        // Feedback sum: the input plus every line's previous output, newer lines weighing more.
        float s = damping[0].y;
        for (int k = 1; k < numLines; ++k)
            s = s * lineWeightRatio + damping[(size_t) k].y;
        s = (s * lineWeightRatio + x3) * feedbackSumGain;

        const float u = firstCall ? rawFeedback : feedbackSmoother.getNextValue();

        for (int k = 0; k < numLines; ++k)
        {
            auto& line = lines[(size_t) k];
            auto& damp = damping[(size_t) k];

            line.time = lineTime (k, lfos[(size_t) k].nextSample(), chaosSmoother.getNextValue());

            // The input reaches the line one sample late, through its one-sample memory.
            const float w = inputMemory[(size_t) k];
            inputMemory[(size_t) k] = flushTiny ((s - damp.y) * u);

            if (line.firstBlock)
                line.smoothedTime = line.time;
            else
                line.smoothedTime += (line.time - line.smoothedTime) * timeFollowerCoefficient;
            line.delaySamples = lineReadDelay (sampleRate * line.smoothedTime, line.size);

            float* const lineRing = lineRings[(size_t) k];
            lineRing[line.writeIndex] = w;
            const float lineRead = TimeContinuousDelay::readInterpolated (
                lineRing, line.size, line.writeIndex, line.delaySamples, line.readPosition);
            if (++line.writeIndex >= line.size)
                line.writeIndex = 0;

            damp.y = flushTiny (damp.a * (lineReadGain * lineRead) - damp.b * damp.y);
        }

        const float a1 = amountSmoother.getNextValue();
        left[n] = left[n] + wetGain * a1 * (damping[0].y + damping[2].y + damping[4].y + damping[6].y);

        if (right != nullptr)
        {
            const float a2 = amountSmoother.getNextValue();
            right[n] = right[n] + wetGain * a2 * (damping[1].y + damping[3].y + damping[5].y + damping[7].y);
        }
    }

    firstCall = false;
    preDelay.firstBlock = false;
    for (auto& line : lines)
        line.firstBlock = false;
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
