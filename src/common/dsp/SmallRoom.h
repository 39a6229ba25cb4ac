#pragma once

#include <array>
#include <cstddef>
#include <vector>

// A small room of fixed settings: per channel eight parallel damped feedback combs into four series
// all-passes, mixed back over the dry signal. It gives the same output, bit for bit, as
// juce::Reverb set once to the same parameters and left there (its smoothers settled), but works
// block by block: every delay is at least as long as the stretch of samples handled at once, so a
// stretch reads only what earlier stretches wrote, and the combs of a channel run side by side.
class SmallRoom
{
public:
    // The room's controls, as juce::Reverb::Parameters takes them (0..1 each, freeze off).
    struct Settings
    {
        float roomSize = 0.5f;
        float damping = 0.5f;
        float wetLevel = 0.33f;
        float dryLevel = 0.4f;
        float width = 1.0f;
    };

    explicit SmallRoom (const Settings& settings);

    // Sizes the delays for sampleRate (Hz), clears them and starts every line over at its beginning
    // (any rate, any number of times). Allocates: message thread only.
    void prepare (double sampleRate);

    // Clears every delay.
    void reset() noexcept;

    // In place; the mono form runs the left channel's room.
    void processMono (float* samples, int numSamples) noexcept;
    // In place; both rooms hear the sum of the channels.
    void processStereo (float* left, float* right, int numSamples) noexcept;

private:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    // The longest stretch processed in one go (at most the shortest delay).
    static constexpr int maxStretch = 256;

    // One delay line: the sample written now comes out again `size` samples later.
    struct Line
    {
        std::vector<float> buffer;
        int position = 0;
    };

    struct Channel
    {
        std::array<Line, numCombs> combs;
        std::array<Line, numAllPasses> allPasses;
        std::array<float, numCombs> combMemory{}; // each comb's damping low-pass
    };

    // The first numRooms channels' rooms over a stretch of n <= stretch samples, side by side: input
    // (already scaled) in, each room alone (before the wet gain) out.
    template <int numRooms>
    void runRooms (const float* in, std::array<float*, (std::size_t) numRooms> outs, int n) noexcept;

    // Settings turned into coefficients exactly as juce::Reverb does.
    float inputGain = 0.015f, damp = 0.0f, feedback = 0.0f, dryGain = 0.0f, wetGain1 = 0.0f, wetGain2 = 0.0f;
    std::array<Channel, 2> channels;
    int stretch = 1; // samples handled in one go: min (maxStretch, shortest delay)

    // Scratch for one stretch.
    std::array<float, maxStretch> scaledInput{}, outLeft{}, outRight{};
    // The combs' outputs and inputs, line by line: [room][comb][sample].
    std::array<float, 2 * numCombs * maxStretch> combOut{}, combIn{};
};
