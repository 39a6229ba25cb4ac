#pragma once

#include <cmath>

// The units' one-pole filters, DC blockers and followers were voiced with fixed per-sample
// coefficients at 44.1 kHz. These helpers re-derive such a coefficient for another sample rate so
// that it keeps the corner frequency (or time constant) it has at 44.1 kHz; at 44.1 kHz they return
// the given number itself, so that rate renders exactly as it always has.
namespace SampleRateScaling
{
// The sample rate the fixed coefficients were chosen for, in Hz.
inline constexpr double referenceRate = 44100.0;

// A pole (the feedback weight of a one-pole low-pass, DC blocker or leaky follower, 0..1) that gives
// at sampleRate the corner the given pole gives at 44.1 kHz: pole ^ (44100 / sampleRate).
template <typename T>
T pole (T poleAt44k, double sampleRate) noexcept
{
    if (sampleRate == referenceRate || !(sampleRate > 0.0))
        return poleAt44k;
    return static_cast<T> (std::pow (static_cast<double> (poleAt44k), referenceRate / sampleRate));
}

// The input weight that goes with pole () for a unity-gain one-pole low-pass y = g x + p y': the
// given weight at 44.1 kHz, 1 - the scaled pole elsewhere.
template <typename T>
T lowPassGain (T gainAt44k, T poleAt44k, double sampleRate) noexcept
{
    if (sampleRate == referenceRate || !(sampleRate > 0.0))
        return gainAt44k;
    return static_cast<T> (1) - pole (poleAt44k, sampleRate);
}

// The step weight c of a follower y += c (x - y) (a one-pole low-pass with pole 1 - c).
template <typename T>
T followerStep (T stepAt44k, double sampleRate) noexcept
{
    if (sampleRate == referenceRate || !(sampleRate > 0.0))
        return stepAt44k;
    return static_cast<T> (1) - pole (static_cast<T> (1) - stepAt44k, sampleRate);
}
} // namespace SampleRateScaling
