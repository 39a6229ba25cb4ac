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

    // The state is worked on in locals: with it in members, every history write would force the
    // compiler to reload it.
    float* h = history.data();
    int w = writeIndex;
    float r = readPosition;
    float g = gain;
    float y = output;
    const float step = ratio;
    const int windowSamples = window;
    const float windowLength = static_cast<float> (window);

    for (int n0 = 0; n0 < n; ++n0)
    {
        // Store twice so the reads below never need to wrap.
        const float x = samples[n0];
        h[w] = x;
        h[w + bufferLength] = x;

        const float r1 = r;
        const float r2 = r1 < halfLength ? r1 + halfLength : r1 - halfLength;
        const float head1 = readAt (h, r1);
        const float head2 = readAt (h, r2);

        // Fade over to the head that has just fallen within one window behind the write position.
        const int i1 = static_cast<int> (r1);
        const int i2 = static_cast<int> (r2);
        const float wf = static_cast<float> (w);

        if (w - i1 <= windowSamples && wf - r1 >= 0.0f)
            g = (wf - r1) / windowLength;
        else if (w == i1)
            g = 0.0f;

        if (w - i2 <= windowSamples && wf - r2 >= 0.0f)
            g = 1.0f - (wf - r2) / windowLength;
        else if (w == i2)
            g = 1.0f;

        if (++w >= bufferLength)
            w = 0;

        r += step;
        if (r >= static_cast<float> (bufferLength))
            r = 0.0f;

        y = smoothingInput * (g * head1 + (1.0f - g) * head2) + smoothingFeedback * y;
        samples[n0] = y;
    }

    writeIndex = w;
    readPosition = r;
    gain = g;
    output = y;
}
} // namespace wavePitchShifter
