#include "common/dsp/StChorusV3Global.h"

#include "common/dsp/RandomSequence.h"
#include "common/dsp/SampleRateScaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Travel per cycle of the triangle LFO (-1 -> +1 -> -1): four units.
constexpr float lfoUnitsPerCycle = 4.0f;
// Two-stage DC blocking between and after the voice pairs, then a gentle high-pass (coefficients at
// 44.1 kHz; other rates keep the corners).
constexpr float dcBlockerCoefficient = 0.99896f;
constexpr float highPassCoefficient = 0.995f;
// One-pole low-pass on the wet sum (about 3.5 kHz).
constexpr float lowPassInput = 0.39483434f;
constexpr float lowPassFeedback = 0.60516566f;
// The wet sum is added at 0.22 x 1.8 = 0.396 of the level.
constexpr double wetScale = 0.22;
constexpr double wetDrive = 1.8;
// Side gain of the widening: half the difference, raised by half again.
constexpr float sideGain = 0.5f * 1.5f;
// Chaos widening: the side grows by chaos x (2 .. 2.125), jittered per sample.
constexpr float chaosSideBase = 2.0f;
constexpr float chaosSideJitter = 0.125f;

// The chaos jitter's draws come four at a time, each from the seed before the four by the
// generator's exact k-step jump, so four draws hang on one link of the chain instead of four.
constexpr RandomSequence::Jump jump1 = RandomSequence::jump (1);
constexpr RandomSequence::Jump jump2 = RandomSequence::jump (2);
constexpr RandomSequence::Jump jump3 = RandomSequence::jump (3);
constexpr RandomSequence::Jump jump4 = RandomSequence::jump (4);
} // namespace

StChorusV3Global::StChorusV3Global (float sampleRate, Widening wideningMode)
    : voices{ StChorusV3 (sampleRate, 1.0f, lfoUnitsPerCycle * fastRateHz / sampleRate),
              StChorusV3 (sampleRate, -1.0f, lfoUnitsPerCycle * fastRateHz / sampleRate),
              StChorusV3 (sampleRate, -1.0f, lfoUnitsPerCycle * slowRateHz / sampleRate),
              StChorusV3 (sampleRate, 1.0f, lfoUnitsPerCycle * slowRateHz / sampleRate) }
    , dcPole (SampleRateScaling::pole (dcBlockerCoefficient, sampleRate))
    , highPassPole (SampleRateScaling::pole (highPassCoefficient, sampleRate))
    , lowPassGain (SampleRateScaling::lowPassGain (lowPassInput, lowPassFeedback, sampleRate))
    , lowPassPole (SampleRateScaling::pole (lowPassFeedback, sampleRate))
    , widening (wideningMode)
{
    levelSmoother.reset (sampleRate, levelRampSeconds);
    levelSmoother.setCurrentAndTargetValue (0.0f);
    chaosSmoother.reset (sampleRate, chaosRampSeconds);
    chaosSmoother.setCurrentAndTargetValue (0.0f);
}

void StChorusV3Global::settle() noexcept
{
    levelSmoother.setCurrentAndTargetValue (level);
    chaosSmoother.setCurrentAndTargetValue (chaos);
}

void StChorusV3Global::reset() noexcept
{
    for (auto& voice : voices)
        voice.reset();
    for (auto* filter : { &dcLeft1, &dcRight1, &dcLeft2, &dcRight2, &highPassLeft, &highPassRight })
        *filter = OnePoleHighPass{};
    lowPassLeft = lowPassRight = 0.0f;

    // The targets are finite (the owner's values); the ramps jump there.
    levelSmoother.setCurrentAndTargetValue (std::isfinite (level) ? level : 0.0f);
    chaosSmoother.setCurrentAndTargetValue (std::isfinite (chaos) ? chaos : 0.0f);
}

void StChorusV3Global::setLfoIncrements (float voice1, float voice2, float voice3, float voice4) noexcept
{
    voices[0].setLfoIncrement (voice1);
    voices[1].setLfoIncrement (voice2);
    voices[2].setLfoIncrement (voice3);
    voices[3].setLfoIncrement (voice4);
}

void StChorusV3Global::processFrame (float* left, float* right) noexcept
{
    const float a = voices[0].process (*left);
    const float b = voices[1].process (*right);

    const float a1 = dcLeft1.process (a, dcPole);
    const float b1 = dcRight1.process (b, dcPole);

    const float c = voices[2].process (*left) + a1;
    const float e = voices[3].process (*right) + b1;

    const float c2 = dcLeft2.process (c, dcPole);
    const float e2 = dcRight2.process (e, dcPole);

    const float h = highPassLeft.process (c2, highPassPole);
    lowPassLeft = lowPassGain * h + lowPassPole * lowPassLeft;
    const float hr = highPassRight.process (e2, highPassPole);
    lowPassRight = lowPassGain * hr + lowPassPole * lowPassRight;

    // The level advances once for each side; the sums are formed in double.
    const float gL = levelSmoother.getNextValue();
    *left = (float) ((double) *left + wetScale * (wetDrive * lowPassLeft * gL));
    const float gR = levelSmoother.getNextValue();
    *right = (float) ((double) *right + wetScale * (wetDrive * lowPassRight * gR));
}

void StChorusV3Global::processChunk (float* left, float* right, int numSamples) noexcept
{
    // processFrame() for each frame, worked as passes: the voices (side by side), then the
    // filters, then the mix. Every voice reads the dry input, so the voices can run ahead.
    alignas (16) std::array<float, 4 * chunkLength> voiceOutputs; // [n * 4 + voice]
    StChorusV3::processFour (voices, { left, right, left, right }, voiceOutputs.data(), numSamples);

    alignas (16) std::array<float, chunkLength> wetLeft, wetRight, gainLeft, gainRight;
    // The level advances once for each side of every frame; settled, it gives its target each time.
    if (levelSmoother.isSmoothing())
    {
        for (size_t n = 0; n < (size_t) numSamples; ++n)
        {
            gainLeft[n] = levelSmoother.getNextValue();
            gainRight[n] = levelSmoother.getNextValue();
        }
    }
    else
    {
        std::fill (gainLeft.begin(), gainLeft.begin() + numSamples, levelSmoother.getTargetValue());
        std::fill (gainRight.begin(), gainRight.begin() + numSamples, levelSmoother.getTargetValue());
    }
    {
        auto dl1 = dcLeft1, dr1 = dcRight1, dl2 = dcLeft2, dr2 = dcRight2;
        auto hl = highPassLeft, hr = highPassRight;
        float lpl = lowPassLeft, lpr = lowPassRight;
        for (size_t n = 0; n < (size_t) numSamples; ++n)
        {
            const float* frame = voiceOutputs.data() + 4 * n;
            const float a1 = dl1.process (frame[0], dcPole);
            const float b1 = dr1.process (frame[1], dcPole);
            const float c2 = dl2.process (frame[2] + a1, dcPole);
            const float e2 = dr2.process (frame[3] + b1, dcPole);
            lpl = lowPassGain * hl.process (c2, highPassPole) + lowPassPole * lpl;
            lpr = lowPassGain * hr.process (e2, highPassPole) + lowPassPole * lpr;
            wetLeft[n] = lpl;
            wetRight[n] = lpr;
        }
        dcLeft1 = dl1;
        dcRight1 = dr1;
        dcLeft2 = dl2;
        dcRight2 = dr2;
        highPassLeft = hl;
        highPassRight = hr;
        lowPassLeft = lpl;
        lowPassRight = lpr;
    }

    // The sums are formed in double; with one channel both sides land on the same samples in turn.
    const auto mix = [] (float dry, float wet, float gain)
    { return (float) ((double) dry + wetScale * (wetDrive * wet * gain)); };
    if (left != right)
    {
        for (size_t n = 0; n < (size_t) numSamples; ++n)
            left[n] = mix (left[n], wetLeft[n], gainLeft[n]);
        for (size_t n = 0; n < (size_t) numSamples; ++n)
            right[n] = mix (right[n], wetRight[n], gainRight[n]);
    }
    else
    {
        for (size_t n = 0; n < (size_t) numSamples; ++n)
        {
            left[n] = mix (left[n], wetLeft[n], gainLeft[n]);
            left[n] = mix (left[n], wetRight[n], gainRight[n]);
        }
    }
}

void StChorusV3Global::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels < 1 || numSamples <= 0)
        return;

    levelSmoother.setTargetValue (level);

    if (levelSmoother.getNextValue() <= 0.0f)
        return;

    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : channels[0];

    for (int start = 0; start < numSamples; start += chunkLength)
        processChunk (left + start, right + start, juce::jmin (chunkLength, numSamples - start));

    const float v = levelSmoother.getNextValue();

    if (numChannels > 1)
    {
        if (widening == Widening::chaos)
            widenWithChaos (left, right, numSamples, v);
        else
            widenPlain (left, right, numSamples, v);
    }

    active = true;
}

void StChorusV3Global::widenPlain (float* left, float* right, int numSamples, float v) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        const float l = left[n];
        const float r = right[n];
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * sideGain;
        left[n] = (mid + side) * v + (1.0f - v) * l;
        right[n] = r * (1.0f - v) + (mid - side) * v;
    }
}

void StChorusV3Global::widenWithChaos (float* left, float* right, int numSamples, float v) noexcept
{
    // The chaos control holds still within a block, so one retarget covers it; a value that is not a
    // number never compares equal to the target and restarts the ramp at every sample.
    chaosSmoother.setTargetValue (chaos);
    const bool retargetEachSample = std::isnan (chaos);
    auto seed = (juce::uint64) random.getSeed();

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = juce::jmin (chunkLength, numSamples - start);

        // The jitter draws of the stretch, four from each link of the generator's chain.
        alignas (16) std::array<float, chunkLength> draws;
        int n = 0;
        for (; n + 4 <= length; n += 4)
        {
            draws[(size_t) n] = RandomSequence::unitFloat (RandomSequence::jumped (seed, jump1));
            draws[(size_t) n + 1] = RandomSequence::unitFloat (RandomSequence::jumped (seed, jump2));
            draws[(size_t) n + 2] = RandomSequence::unitFloat (RandomSequence::jumped (seed, jump3));
            seed = RandomSequence::jumped (seed, jump4);
            draws[(size_t) n + 3] = RandomSequence::unitFloat (seed);
        }
        for (; n < length; ++n)
        {
            seed = RandomSequence::jumped (seed, jump1);
            draws[(size_t) n] = RandomSequence::unitFloat (seed);
        }

        float* l = left + start;
        float* r = right + start;
        const auto widen = [&] (int i, float c1, float c2)
        {
            const float k = chaosSideBase + chaosSideJitter * draws[(size_t) i];
            const float dryLeft = l[i];
            const float dryRight = r[i];
            const float mid = (dryLeft + dryRight) * 0.5f;
            const float side = (dryLeft - dryRight) * sideGain * (c1 * k + 1.0f);
            const float thinnedMid = (1.0f - c2) * mid;
            l[i] = dryLeft * (1.0f - v) + (thinnedMid + side) * v;
            r[i] = dryRight * (1.0f - v) + (thinnedMid - side) * v;
        };

        if (!retargetEachSample && !chaosSmoother.isSmoothing())
        {
            // A settled ramp gives its target at every step.
            const float c = chaosSmoother.getTargetValue();
            for (int i = 0; i < length; ++i)
                widen (i, c, c);
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                if (retargetEachSample && start + i > 0)
                    chaosSmoother.setTargetValue (chaos);
                const float c1 = chaosSmoother.getNextValue();
                const float c2 = chaosSmoother.getNextValue();
                widen (i, c1, c2);
            }
        }
    }
    random.setSeed ((juce::int64) seed);
}
