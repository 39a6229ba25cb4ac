/*
 * Filters each of up to two channels through its own 12 dB-per-octave high-pass and then low-pass.
 * Each pair's corners and resonances are set once, in the constructor. Call prepare before
 * process; reset clears the filter memory and keeps the settings.
 */
#include "common/dsp/HiLowCut.h"

namespace
{
void setUp (juce::dsp::LadderFilter<float>& filter, juce::dsp::LadderFilterMode mode, float cutoffHz,
            float resonance)
{
    filter.setMode (mode);
    filter.setCutoffFrequencyHz (cutoffHz);
    filter.setResonance (resonance);
}
} // namespace

HiLowCut::HiLowCut()
{
    using Mode = juce::dsp::LadderFilterMode;
    setUp (filters[0].highpass, Mode::HPF12, leftHighpassHz, leftHighpassResonance);
    setUp (filters[0].lowpass, Mode::LPF12, leftLowpassHz, leftLowpassResonance);
    setUp (filters[1].highpass, Mode::HPF12, rightHighpassHz, rightHighpassResonance);
    setUp (filters[1].lowpass, Mode::LPF12, rightLowpassHz, rightLowpassResonance);
}

void HiLowCut::prepare (const juce::dsp::ProcessSpec& setup)
{
    for (auto& f : filters)
    {
        f.highpass.prepare (setup);
        f.lowpass.prepare (setup);
    }
}

void HiLowCut::reset() noexcept
{
    for (auto& f : filters)
    {
        f.highpass.reset();
        f.lowpass.reset();
    }
}

void HiLowCut::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Channels past the second are left untouched, and a single channel uses only the left pair.
    numChannels = juce::jmin (numChannels, (int) filters.size());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Wrapping one channel pointer in a block lets each channel pass through its own pair of
        // filters, each with its own corner frequencies.
        juce::dsp::AudioBlock<float> block (channels + ch, 1, (size_t) numSamples);
        juce::dsp::ProcessContextReplacing<float> context (block);
        filters[(size_t) ch].highpass.process (context);
        filters[(size_t) ch].lowpass.process (context);
    }
}
