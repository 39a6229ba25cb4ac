#include "synth/engine/SidechainPump.h"

#include <algorithm>
#include <cmath>

std::array<float, SidechainPump::shapeSize> SidechainPump::makePumpShape()
{
    std::array<float, shapeSize> shape{};

    // Points 0..107: the floor, where the key stays under the threshold and nothing ducks.
    for (int i = 0; i <= 107; ++i)
        shape[(size_t) i] = 0.05f;

    // Points 108..127: a 20-point rise into the plateau.
    for (int k = 0; k < 20; ++k)
        shape[(size_t) (108 + k)] = 0.05f + 0.0475f * (float) k;

    // Points 128..239: the plateau, half a beat to about 0.94 of a beat.
    for (int i = 128; i <= 239; ++i)
        shape[(size_t) i] = 1.0f;

    // Points 240..255: a 16-point fall back toward the floor.
    for (int k = 0; k < 16; ++k)
        shape[(size_t) (240 + k)] = 1.05f - 0.0625f * (float) k;

    shape[256] = 0.05f; // guard point: the cycle closes on the floor
    return shape;
}

void SidechainPump::prepare (double sampleRate, int maxBlockSize)
{
    gains.assign ((size_t) juce::jmax (1, maxBlockSize), 0.0f);

    attackCoefficient = (float) (1.0 - std::exp (-1.0 / (sampleRate * attackSeconds)));
    releaseCoefficient = (float) (1.0 - std::exp (-1.0 / (sampleRate * releaseSeconds)));

    depth.reset (sampleRate, rampSeconds);
    preWeight.reset (sampleRate, rampSeconds);
    postWeight.reset (sampleRate, rampSeconds);
}

void SidechainPump::runDetector (const float* sidechainKey, int numSamples, float depthAmount) noexcept
{
    // The key may be the gain buffer itself (the pump shape): each sample is read before its slot is
    // written, and never again.
    const float* key = sidechainKey != nullptr ? sidechainKey : gains.data();
    float* out = gains.data();
    const float halfKnee = kneeWidthDb * 0.5f;

    // At depth 0 both stages weight the gain by exactly 0, so its value is never heard.
    const bool gainUnheard = depthAmount == 0.0f && depth.getCurrentValue() == 0.0f && !depth.isSmoothing();

    // 1. The smoothed gain in dB, sample by sample. The state stays in locals so the chain from one
    // sample's gain to the next does not pass through memory.
    const float attack = attackCoefficient, release = releaseCoefficient;
    float smoothed = smoothedGainDb;
    float magnitudeSeen = lastMagnitude, levelDbSeen = lastLevelDb;

    for (int i = 0; i < numSamples; ++i)
    {
        float magnitude = std::abs (key[i]);

        // A NaN key counts as silence and an infinite one as very loud, so one bad input sample can
        // never leave the smoothed gain at NaN for the rest of the session.
        if (magnitude != magnitude)
            magnitude = 0.0f;
        else if (magnitude > maxKeyLevel)
            magnitude = maxKeyLevel;

        // A silent key gives -inf dB, which is below the threshold: no gain reduction. The pump shape
        // holds each level for many samples, so the logarithm is only taken when the level moves.
        if (!(magnitude == magnitudeSeen))
        {
            magnitudeSeen = magnitude;
            levelDbSeen = 20.0f * std::log10 (magnitude);
        }
        const float over = levelDbSeen - thresholdDb;

        float target = 0.0f;

        if (over > -halfKnee)
        {
            if (over < halfKnee)
                target = slope * (over + halfKnee) * (over + halfKnee) / (2.0f * kneeWidthDb);
            else
                target = slope * over;
        }

        const float difference = target - smoothed;
        smoothed += difference * (difference < 0.0f ? attack : release);
        out[i] = smoothed + makeUpDb;
    }

    smoothedGainDb = smoothed;
    lastMagnitude = magnitudeSeen;
    lastLevelDb = levelDbSeen;

    if (gainUnheard)
    {
        std::fill (out, out + numSamples, 1.0f);
        return;
    }

    // 2. The gains as factors. The smoothed gain settles between the shape's steps: the power only
    // follows it while it moves.
    float gainDbSeen = lastGainDb, gainSeen = lastGain;
    for (int i = 0; i < numSamples; ++i)
    {
        const float gainDb = out[i];
        if (!(gainDb == gainDbSeen))
        {
            gainDbSeen = gainDb;
            gainSeen = std::pow (10.0f, gainDb / 20.0f);
        }
        out[i] = gainSeen;
    }
    lastGainDb = gainDbSeen;
    lastGain = gainSeen;
}

void SidechainPump::settle (float depthAmount, bool routedPre) noexcept
{
    depth.setCurrentAndTargetValue (depthAmount);
    preWeight.setCurrentAndTargetValue (routedPre ? 1.0f : 0.0f);
    postWeight.setCurrentAndTargetValue (routedPre ? 0.0f : 1.0f);
}

void SidechainPump::processPre (float* samples, int numSamples, float depthAmount, bool routedPre) noexcept
{
    depth.setTargetValue (depthAmount);
    preWeight.setTargetValue (routedPre ? 1.0f : 0.0f);

    if (!depth.isSmoothing() && !preWeight.isSmoothing())
    {
        // Settled weights: the same sum with fixed factors, which the compiler can vectorise.
        const float p = preWeight.getTargetValue();
        const float a = depth.getTargetValue();
        const float* g = gains.data();
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            samples[i] = p * (a * x * g[i] + (1.0f - a) * x) + (1.0f - p) * x;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float p = preWeight.getNextValue();
        const float a = depth.getNextValue();
        const float x = samples[i];
        samples[i] = p * (a * x * gains[(size_t) i] + (1.0f - a) * x) + (1.0f - p) * x;
    }
}

void SidechainPump::processPost (float* left, float* right, int numSamples, float depthAmount,
                                 bool routedPre) noexcept
{
    depth.setTargetValue (depthAmount);
    postWeight.setTargetValue (routedPre ? 0.0f : 1.0f);

    if (!depth.isSmoothing() && !postWeight.isSmoothing())
    {
        // Settled weights: the same sums with fixed factors, channel by channel.
        const float q = postWeight.getTargetValue();
        const float a = depth.getTargetValue();
        const float* g = gains.data();
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i];
            left[i] = q * (a * l * g[i] + (1.0f - a) * l) + (1.0f - q) * l;
        }
        if (right != left)
            for (int i = 0; i < numSamples; ++i)
            {
                const float r = right[i];
                right[i] = q * (a * r * g[i] + (1.0f - a) * r) + (1.0f - q) * r;
            }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float q = postWeight.getNextValue();
        const float a = depth.getNextValue();
        const float gain = gains[(size_t) i];

        const float l = left[i];
        left[i] = q * (a * l * gain + (1.0f - a) * l) + (1.0f - q) * l;

        if (right != left)
        {
            const float r = right[i];
            right[i] = q * (a * r * gain + (1.0f - a) * r) + (1.0f - q) * r;
        }
    }
}
