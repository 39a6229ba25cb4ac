#include "synth/engine/PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace wavePitchShifter
{
PitchShifter::PitchShifter (int crossfadeWindow)
    : history (static_cast<size_t> (2 * bufferLength), 0.0f)
{
    setCrossfadeWindow (crossfadeWindow);
}

void PitchShifter::setCrossfadeWindow (int crossfadeWindow) noexcept
{
    window = crossfadeWindow > 1 ? crossfadeWindow : 1;
}

void PitchShifter::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    writeIndex = 0;
    readPosition = 0.0f;
    gain = 0.0f;
    ratio = 1.0f;
    output = 0.0f;
}

void PitchShifter::process (float* samples, int n, float newRatio) noexcept
{
    // A negative or non-finite ratio would send the heads outside the history.
    ratio = (std::isfinite (newRatio) && newRatio > 0.0f) ? newRatio : 0.0f;

    for (int i = 0; i < n; ++i)
        samples[i] = processSample (samples[i]);
}

float PitchShifter::readAt (float position) const noexcept
{
    // Four-point Lagrange interpolation around the position. The points start one before the
    // integer part (at 0 for the first point), so the fraction is measured from the first point.
    const int i = static_cast<int> (position);
    float f = position - static_cast<float> (i);
    int start = 0;
    if (i > 0)
    {
        start = i - 1;
        f += 1.0f;
    }

    // The weights' divisions by 6 are multiplications by its reciprocal (within a rounding step of
    // the quotient, far below what the picture shows); halving is exact either way.
    constexpr float oneSixth = 1.0f / 6.0f;
    const float* x = history.data() + start;
    const float fm1 = f - 1.0f;
    const float fm2 = f - 2.0f;
    const float fm3 = f - 3.0f;
    return -fm1 * fm2 * fm3 * oneSixth * x[0] + f * fm2 * fm3 * 0.5f * x[1] - f * fm1 * fm3 * 0.5f * x[2] +
           f * fm1 * fm2 * oneSixth * x[3];
}

float PitchShifter::processSample (float x) noexcept
{
    // Store twice so the reads above never need to wrap.
    history[static_cast<size_t> (writeIndex)] = x;
    history[static_cast<size_t> (writeIndex + bufferLength)] = x;

    const float r1 = readPosition;
    const float r2 = r1 < halfLength ? r1 + halfLength : r1 - halfLength;
    const float head1 = readAt (r1);
    const float head2 = readAt (r2);

    // Fade over to the head that has just fallen within one window behind the write position.
    const int i1 = static_cast<int> (r1);
    const int i2 = static_cast<int> (r2);
    const float w = static_cast<float> (writeIndex);
    const float windowLength = static_cast<float> (window);

    if (writeIndex - i1 <= window && w - r1 >= 0.0f)
        gain = (w - r1) / windowLength;
    else if (writeIndex == i1)
        gain = 0.0f;

    if (writeIndex - i2 <= window && w - r2 >= 0.0f)
        gain = 1.0f - (w - r2) / windowLength;
    else if (writeIndex == i2)
        gain = 1.0f;

    if (++writeIndex >= bufferLength)
        writeIndex = 0;

    readPosition += ratio;
    if (readPosition >= static_cast<float> (bufferLength))
        readPosition = 0.0f;

    output = smoothingInput * (gain * head1 + (1.0f - gain) * head2) + smoothingFeedback * output;
    return output;
}
} // namespace wavePitchShifter
