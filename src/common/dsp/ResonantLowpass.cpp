#include "common/dsp/ResonantLowpass.h"

#include "common/dsp/SineTable.h"

#include <cmath>

namespace
{
// Damping never reaches zero, so even full resonance stays a (very sharp) stable filter.
constexpr float minDamping = 0.001f;
// The bilinear warp tan(pi * fc / sr) turns over at Nyquist; keeping the corner below this fraction
// of the sample rate keeps the filter stable at low sample rates (it never binds from 40 kHz up).
constexpr double maxCutoffFraction = 0.45;
} // namespace

ResonantLowpass::ResonantLowpass()
    : sineData (getSineTable().data())
{
    cutoff.setCurrentAndTargetValue (maxCutoffHz);
    resonance.setCurrentAndTargetValue (minResonance);
}

void ResonantLowpass::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = (float) newSampleRate;
    coefficients = {}; // they belong to the old rate
    cutoff.reset (newSampleRate, rampSeconds);
    resonance.reset (0);
    blend.reset (newSampleRate, rampSeconds);
    cutoff.setTargetValue (maxCutoffHz);
    blend.setCurrentAndTargetValue (0.0f);
}

void ResonantLowpass::setParameters (float cutoffHz, float newResonance) noexcept
{
    cutoff.setTargetValue (juce::jmin (cutoffHz, maxCutoffHz));
    resonance.setTargetValue (juce::jmax (newResonance, minResonance));
    blend.setTargetValue (newResonance >= selfOscillationThreshold ? 1.0f : 0.0f);
}

void ResonantLowpass::settle() noexcept
{
    cutoff.setCurrentAndTargetValue (cutoff.getTargetValue());
    resonance.setCurrentAndTargetValue (resonance.getTargetValue());
    blend.setCurrentAndTargetValue (blend.getTargetValue());
}

void ResonantLowpass::reset() noexcept
{
    channelStates = {};
}

float ResonantLowpass::filterSample (float x, float fc, float r, ChannelState& state) noexcept
{
    if (fc != coefficients.fc || r != coefficients.r)
    {
        const double k = juce::jmax (2.0f * (1.0f - r), minDamping);
        const double sr = sampleRate;
        const double corner = juce::jmin ((double) fc, maxCutoffFraction * sr);
        const double g = std::tan (juce::MathConstants<double>::pi * corner / sr);
        const double g2 = g * g;
        const double D = 1.0 + k * g + g2;
        coefficients = { fc, r, g2 / D, 2.0 * g2 / D, g2 / D, 2.0 * (g2 - 1.0) / D, (1.0 - k * g + g2) / D };
    }

    const double b0 = coefficients.b0, b1 = coefficients.b1, b2 = coefficients.b2;
    const double a1 = coefficients.a1, a2 = coefficients.a2;

    auto& lin = state.linear;
    const double in = x;
    const double y1d = b0 * in + lin.s1;
    lin.s1 = b1 * in - a1 * y1d + lin.s2;
    lin.s2 = b2 * in - a2 * y1d;
    const double y1 = (float) y1d;

    // The second section saturates its output and feeds the saturated value back, which tames the
    // peak at high resonance the way an overdriven filter stage does.
    auto& sat = state.saturating;
    const double y2 = std::tanh (b0 * y1 + sat.s1);
    sat.s1 = b1 * y1 - a1 * y2 + sat.s2;
    sat.s2 = b2 * y1 - a2 * y2;
    return (float) y2;
}

float ResonantLowpass::nextOscillatorValue (float frequencyHz) noexcept
{
    constexpr float size = (float) sineTableSize;
    increment = frequencyHz * size / sampleRate;

    float readPosition = phase + phaseOffset * size;
    phaseOffset = 0.0f;
    readPosition -= size * std::floor (readPosition / size);

    phase += increment;
    while (phase >= size)
        phase -= size;
    while (phase < 0.0f)
        phase += size;

    auto index = (int) readPosition;
    if (index >= sineTableSize || index < 0) // rounding can land exactly on the period's end
        index = 0;
    return sineData[index];
}

void ResonantLowpass::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels >= 2)
    {
        auto* left = channels[0];
        auto* right = channels[1];

        // Each channel reads the cutoff and resonance once per sample, so in stereo a cutoff ramp runs
        // at twice the nominal speed; one sine value serves both sides of the frame.
        for (int i = 0; i < numSamples; ++i)
        {
            float fc = juce::jmax (cutoff.getNextValue(), minCutoffHz);
            const float yl = filterSample (left[i], fc, resonance.getNextValue(), channelStates[0]);
            fc = juce::jmax (cutoff.getNextValue(), minCutoffHz);
            const float yr = filterSample (right[i], fc, resonance.getNextValue(), channelStates[1]);

            const float s = nextOscillatorValue (fc);
            const float fl = blend.getNextValue();
            left[i] = (1.0f - fl) * yl + fl * oscillatorLevel * s;
            const float fr = blend.getNextValue();
            right[i] = (1.0f - fr) * yr + fr * oscillatorLevel * s;
        }
        return;
    }

    if (numChannels < 1)
        return;

    auto* mono = channels[0];
    for (int i = 0; i < numSamples; ++i)
    {
        const float fc = juce::jmax (cutoff.getNextValue(), minCutoffHz);
        const float y = filterSample (mono[i], fc, resonance.getNextValue(), channelStates[0]);
        const float s = nextOscillatorValue (juce::jmin (fc, monoOscillatorMaxHz));
        const float f = blend.getNextValue();
        mono[i] = (1.0f - f) * y + f * oscillatorLevel * s;
    }
}
