#pragma once

#include <vector>

namespace wavePitchShifter
{
// Makes the scope picture: resamples a signal in place by a ratio with two read heads half a buffer
// apart, crossfading between them as the faster (or slower) head passes the write position, then
// smooths the result with a one-pole low-pass. Only meant for display: the crossfade is crude, the
// output is delayed by up to half a buffer.
class PitchShifter
{
public:
    static constexpr int bufferLength = 16384;              // L: samples of history
    static constexpr float halfLength = 8192.0f;            // H: offset of the second read head
    static constexpr float smoothingInput = 0.16646683f;    // one-pole low-pass on the output:
    static constexpr float smoothingFeedback = 0.83353317f; // y = a x + (1 - a) y

    // crossfadeWindow: length (samples, >= 1) of the head crossfade, normally the host block size.
    // Allocates the history here; nothing allocates afterwards.
    explicit PitchShifter (int crossfadeWindow = 512);

    // Changes the crossfade window (samples, values below 1 count as 1) without allocating.
    void setCrossfadeWindow (int crossfadeWindow) noexcept;
    int getCrossfadeWindow() const noexcept { return window; }

    // Clears the history, the read and write positions, the crossfade gain and the output smoother.
    void reset() noexcept;

    // Shifts n samples in place. ratio is the read speed relative to the write speed (2 = one octave
    // up); negative or non-finite ratios hold the heads still.
    void process (float* samples, int n, float ratio) noexcept;

private:
    // Inline: two reads per sample.
    static float readAt (const float* history, float position) noexcept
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
        const float* x = history + start;
        const float fm1 = f - 1.0f;
        const float fm2 = f - 2.0f;
        const float fm3 = f - 3.0f;
        return -fm1 * fm2 * fm3 * oneSixth * x[0] + f * fm2 * fm3 * 0.5f * x[1] -
               f * fm1 * fm3 * 0.5f * x[2] + f * fm1 * fm2 * oneSixth * x[3];
    }

    std::vector<float> history; // 2 L: every sample stored twice so four-point reads never wrap
    int window = 512;           // W
    int writeIndex = 0;         // w
    float readPosition = 0.0f;  // r
    float gain = 0.0f;          // g, crossfade gain of head 1; persists between samples
    float ratio = 1.0f;         // p
    float output = 0.0f;        // y
};
} // namespace wavePitchShifter
