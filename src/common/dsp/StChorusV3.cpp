#include "common/dsp/StChorusV3.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sweep spans 0.1 .. 0.7 of the 7 ms modulation time: 0.4 centre, 0.3 depth.
constexpr float sweepCentre = 0.4f;
constexpr float sweepDepth = 0.3f;
constexpr float msToSeconds = 0.001f;
// One-pole low-pass on the voice output (about 1.9 kHz at 44.1 kHz): takes the edge off the
// interpolated copy so the chorus sits behind the dry sound.
constexpr float toneInput = 0.24872541f;
constexpr float toneFeedback = 0.7512746f;

int ringSizeFor (float sampleRate)
{
    // Twice the longest modulation time; never fewer than two slots.
    return std::max (2, 2 * (int) std::floor (StChorusV3::maximumModulationMs * sampleRate * msToSeconds));
}
} // namespace

StChorusV3::StChorusV3 (float sr, float lfoStart, float increment)
    : buffer ((size_t) ringSizeFor (sr), 0.0f)
    , sampleRate (sr)
    , lfoValue (lfoStart)
    , lfoIncrement (increment)
{
    writeIndex = (int) buffer.size() - 1;
}

float StChorusV3::process (float x) noexcept
{
    // Triangle LFO bouncing between -1 and +1.
    if (lfoValue >= 1.0f)
        lfoDirection = -1.0f;
    else if (lfoValue <= -1.0f)
        lfoDirection = 1.0f;
    lfoValue += lfoDirection * lfoIncrement;

    const int size = (int) buffer.size();
    const float d = (sweepDepth * lfoValue + sweepCentre) * maxModTime * sampleRate * msToSeconds;
    const float whole = std::floor (d);

    int p = writeIndex - (int) whole;
    if (p < 0)
        p += size;
    int q = p - 1;
    if (q < 0)
        q += size;
    const float frac = d - whole;

    // First-order allpass interpolation between the two neighbouring samples.
    const float eta = 1.0f - frac;
    const float y = eta * buffer[(size_t) p] + buffer[(size_t) q] - eta * interpolatorMemory;
    interpolatorMemory = y;

    const float z = toneInput * y + toneFeedback * toneMemory;
    toneMemory = z;

    // The read above sees only past input; the current sample goes in afterwards.
    buffer[(size_t) writeIndex] = x;
    if (++writeIndex >= size)
        writeIndex = 0;

    return z;
}
