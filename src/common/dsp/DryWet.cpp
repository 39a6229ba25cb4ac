#include "common/dsp/DryWet.h"

namespace juce::dsp
{
template <typename SampleType>
DryWet<SampleType>::DryWet()
{
    dryDelayLine.setDelay (0);
    update();
    reset();
}

template <typename SampleType>
void DryWet<SampleType>::prepare (const ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0 && spec.numChannels > 0);

    sampleRate = spec.sampleRate;
    dryDelayLine.prepare (spec);
    dryDelayLine.setDelay (latency);
    bufferDry.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);

    update();
    reset();
}

template <typename SampleType>
void DryWet<SampleType>::reset() noexcept
{
    dryVolume.reset (sampleRate, defaultRampSeconds);
    wetVolume.reset (sampleRate, defaultRampSeconds);
    dryDelayLine.reset();
    storedSamples = 0;
}

template <typename SampleType>
void DryWet<SampleType>::setRampLength (double seconds) noexcept
{
    dryVolume.reset (sampleRate, seconds);
    wetVolume.reset (sampleRate, seconds);
}

template <typename SampleType>
void DryWet<SampleType>::setWetMixProportion (SampleType newWetMixProportion) noexcept
{
    mix = jlimit (static_cast<SampleType> (0), static_cast<SampleType> (1), newWetMixProportion);
    update();
}

template <typename SampleType>
void DryWet<SampleType>::setWetLatency (SampleType wetLatencyInSamples) noexcept
{
    latency = jlimit (static_cast<SampleType> (0), static_cast<SampleType> (maximumWetLatencySamples),
                      wetLatencyInSamples);
    dryDelayLine.setDelay (latency);
    compensatesLatency = true;
}

template <typename SampleType>
void DryWet<SampleType>::update() noexcept
{
    dryVolume.setTargetValue (static_cast<SampleType> (1) - mix);
    wetVolume.setTargetValue (mix);
}

template <typename SampleType>
void DryWet<SampleType>::pushDrySamples (const AudioBlock<const SampleType> drySamples) noexcept
{
    const auto numChannels = jmin ((int) drySamples.getNumChannels(), bufferDry.getNumChannels());
    const auto numSamples = jmin ((int) drySamples.getNumSamples(), bufferDry.getNumSamples());
    jassert (numSamples == (int) drySamples.getNumSamples()); // block longer than prepared

    // Once the owner has given the wet path a latency, the delay line runs even at zero latency (where
    // it returns the pushed sample unchanged), so its history is in place whenever the latency grows.
    // Mixers that never compensate a latency store the dry block as it is.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (!compensatesLatency)
        {
            FloatVectorOperations::copy (bufferDry.getWritePointer (ch),
                                         drySamples.getChannelPointer ((size_t) ch), numSamples);
            continue;
        }

        const auto* in = drySamples.getChannelPointer ((size_t) ch);
        auto* out = bufferDry.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            dryDelayLine.pushSample (ch, in[i]);
            out[i] = dryDelayLine.popSample (ch);
        }
    }

    // Channels the caller did not supply mix in as silence.
    for (int ch = numChannels; ch < bufferDry.getNumChannels(); ++ch)
        bufferDry.clear (ch, 0, numSamples);

    storedSamples = numSamples;
}

template <typename SampleType>
void DryWet<SampleType>::mixWetSamples (AudioBlock<SampleType> wetSamples) noexcept
{
    const auto numChannels = (int) wetSamples.getNumChannels();
    const auto numSamples = (int) wetSamples.getNumSamples();
    const auto dryChannels = jmin (numChannels, bufferDry.getNumChannels());
    jassert (numSamples <= storedSamples);

    // Settled gains (no fade running): the same sums, one channel at a time.
    if (!wetVolume.isSmoothing() && !dryVolume.isSmoothing() && numSamples <= storedSamples)
    {
        const auto wetGain = wetVolume.getTargetValue();
        const auto dryGain = dryVolume.getTargetValue();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* io = wetSamples.getChannelPointer ((size_t) ch);
            if (ch < dryChannels)
            {
                const auto* dry = bufferDry.getReadPointer (ch);
                for (int i = 0; i < numSamples; ++i)
                    io[i] = io[i] * wetGain + dry[i] * dryGain;
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                    io[i] = io[i] * wetGain + SampleType (0) * dryGain;
            }
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto wetGain = wetVolume.getNextValue();
        const auto dryGain = dryVolume.getNextValue();
        // Past the stored dry block (a caller error) only the wet part is left.
        const bool haveDry = i < storedSamples;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* io = wetSamples.getChannelPointer ((size_t) ch);
            const auto dry = (haveDry && ch < dryChannels) ? bufferDry.getSample (ch, i) : SampleType (0);
            io[i] = io[i] * wetGain + dry * dryGain;
        }
    }
}

template class DryWet<float>;
} // namespace juce::dsp
