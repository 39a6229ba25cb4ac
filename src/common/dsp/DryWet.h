#pragma once

#include <juce_dsp/juce_dsp.h>

namespace juce::dsp
{
// A dry/wet mixer with latency compensation of the dry path. The dry block is stored by
// pushDrySamples() (through a Thiran delay when the wet path reports latency) and mixed back by
// mixWetSamples(). Both gains glide linearly so changing the proportion never clicks. The mixing rule
// is linear: dry gain 1 - p, wet gain p.
//
// Blocks must not be longer than the prepared maximum block size, and pushDrySamples() must be
// followed by mixWetSamples() on a block of the same length.
template <typename SampleType>
class DryWet
{
public:
    // Default ramp of both gains, in seconds.
    static constexpr double defaultRampSeconds = 0.1;
    // Longest wet latency the dry path can make up for, in samples (about 0.17 s at 48 kHz).
    static constexpr int maximumWetLatencySamples = 8192;

    DryWet();

    // Sizes the stored dry block for spec.numChannels x spec.maximumBlockSize, prepares the latency
    // delay and calls reset(). Allocates: message thread only.
    void prepare (const ProcessSpec& spec);

    // Clears the latency delay and sets both gain ramps to defaultRampSeconds with current = target.
    void reset() noexcept;

    // Sets the length of both gain ramps in seconds (floor(seconds x sample rate) steps) and jumps
    // both gains to their targets.
    void setRampLength (double seconds) noexcept;

    // Wet proportion 0 (all dry) .. 1 (all wet), clamped; the gains glide to the new values.
    void setWetMixProportion (SampleType newWetMixProportion) noexcept;
    SampleType getWetMixProportion() const noexcept { return mix; }

    // Latency of the wet path in samples (0 .. maximumWetLatencySamples, clamped); the dry path is
    // delayed by the same amount. A mixer whose latency is never set passes its dry block straight
    // through (no delay line).
    void setWetLatency (SampleType wetLatencyInSamples) noexcept;
    SampleType getWetLatency() const noexcept { return latency; }

    // Stores the dry block (one or more channels, at most the prepared size).
    void pushDrySamples (const AudioBlock<const SampleType> drySamples) noexcept;

    // wet = wet x wetGain + storedDry x dryGain, per sample with the gains' next values (the gains
    // advance once per sample, shared by all channels).
    void mixWetSamples (AudioBlock<SampleType> wetSamples) noexcept;

    // Re-applies the current proportion to the gain targets.
    void update() noexcept;

    // The gain ramps themselves, for owners that watch a fade's progress.
    SmoothedValue<SampleType, ValueSmoothingTypes::Linear>& getDryGain() noexcept { return dryVolume; }
    SmoothedValue<SampleType, ValueSmoothingTypes::Linear>& getWetGain() noexcept { return wetVolume; }

private:
    SmoothedValue<SampleType, ValueSmoothingTypes::Linear> dryVolume, wetVolume;
    DelayLine<SampleType, DelayLineInterpolationTypes::Thiran> dryDelayLine{ maximumWetLatencySamples };
    AudioBuffer<SampleType> bufferDry;

    SampleType mix = 1;
    SampleType latency = 0;
    double sampleRate = 44100.0;
    int storedSamples = 0;
    bool compensatesLatency = false; // set by the first setWetLatency call
};
} // namespace juce::dsp
