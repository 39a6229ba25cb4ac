#include "common/dsp/SpeakerEmulation.h"

#include "common/dsp/SampleRateScaling.h"

#include "common/dsp/FastMath.h"

#if VIREO_HAS_ASSETS
#include "BinaryData.h"
#endif

#include <cmath>

namespace
{
// A barely-there room: almost no size, fully damped, so it adds air without an audible tail. With the
// framework's scaling this is unity dry plus the room at 0.06.
SmallRoom::Settings roomSettings()
{
    SmallRoom::Settings s;
    s.roomSize = 0.001f;
    s.damping = 1.0f;
    s.wetLevel = 0.02f;
    s.dryLevel = 0.5f;
    s.width = 1.0f;
    return s;
}

// Below this level a sample is treated as silence and gets no noise.
constexpr double noiseGate = 0.0001;
// The noise is centred uniform noise (+-0.125), scaled by the sample's level and by the switch.
constexpr double noiseSpread = 0.25;
constexpr double noiseCentre = 0.125;
constexpr double noiseDepth = 0.025 * 0.55;
// The saturator takes half the signal in and gives 2.5 times the curve out. Its curve is the rational
// tanh of FastMath (within 2e-6 of the library's).
constexpr double saturatorInput = 0.5;
constexpr double saturatorOutput = 2.5;
} // namespace

SpeakerEmulation::SpeakerEmulation (Variant v)
    : variant (v)
    , room (roomSettings())
{
}

SpeakerEmulation::ImpulseResponse SpeakerEmulation::chooseImpulseResponse (Variant v,
                                                                           double sampleRate) noexcept
{
    if (v == Variant::synth)
        return (sampleRate == 88200.0 || sampleRate == 96000.0) ? ImpulseResponse::ir96k
                                                                : ImpulseResponse::ir44k;

    if (sampleRate <= 44100.0)
        return ImpulseResponse::ir44k;
    if (sampleRate == 48000.0)
        return ImpulseResponse::ir48k;
    if (sampleRate == 88200.0)
        return ImpulseResponse::ir88k;
    if (sampleRate == 96000.0)
        return ImpulseResponse::ir96k;
    if (sampleRate > 96000.0)
        return ImpulseResponse::ir192k;
    return ImpulseResponse::ir44k;
}

SpeakerEmulation::EmbeddedFile SpeakerEmulation::getEmbeddedFile (ImpulseResponse response) noexcept
{
#if VIREO_HAS_ASSETS
    switch (response)
    {
        case ImpulseResponse::ir44k:
            return { VireoBinary::ImpulseResponse44k_wav, (size_t) VireoBinary::ImpulseResponse44k_wavSize };
        case ImpulseResponse::ir48k:
            return { VireoBinary::ImpulseResponse48k_wav, (size_t) VireoBinary::ImpulseResponse48k_wavSize };
        case ImpulseResponse::ir88k:
            return { VireoBinary::ImpulseResponse88k_wav, (size_t) VireoBinary::ImpulseResponse88k_wavSize };
        case ImpulseResponse::ir96k:
            return { VireoBinary::ImpulseResponse96k_wav, (size_t) VireoBinary::ImpulseResponse96k_wavSize };
        case ImpulseResponse::ir192k:
            return { VireoBinary::ImpulseResponse192k_wav,
                     (size_t) VireoBinary::ImpulseResponse192k_wavSize };
    }
#else
    juce::ignoreUnused (response);
#endif
    return {};
}

void SpeakerEmulation::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    const auto channels = (juce::uint32) juce::jlimit (1, 2, numChannels);
    const juce::dsp::ProcessSpec setup{ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize),
                                        channels };

    chosen = chooseImpulseResponse (variant, sampleRate);
    const auto file = getEmbeddedFile (chosen);
    if (file.data != nullptr)
        responseLoader.loadImpulseResponse (file.data, file.size, juce::dsp::Convolution::Stereo::no,
                                            juce::dsp::Convolution::Trim::no, impulseResponseSamples,
                                            juce::dsp::Convolution::Normalise::yes);
    responseLoader.prepare (setup);
    captureImpulse (sampleRate, (int) setup.maximumBlockSize);
    cabinet.prepare (impulse.data(), (int) impulse.size(), (int) setup.maximumBlockSize, (int) channels);

    // The convolution has no latency, so the mixer is never given one: its dry path is a plain copy.
    mixer.prepare (setup);
    settleMixer();

    // The convolution scales its response to a fixed energy at the rate it runs at, and the same
    // response holds more samples (more energy) at higher rates: without this its level would
    // rise with the square root of the sample rate (+3.4 dB at 96 kHz over 44.1 kHz).
    convolutionGain = sampleRate == SampleRateScaling::referenceRate
                          ? cabinetGain
                          : (float) (cabinetGain * std::sqrt (SampleRateScaling::referenceRate / sampleRate));

    room.prepare (sampleRate);

    switchSmoother.reset (sampleRate, switchRampSeconds);
    switchSmoother.setCurrentAndTargetValue (switchValue);

    maxBlockSize = (int) setup.maximumBlockSize;
    preparedChannels = (int) channels;
    switchBuffer.assign ((size_t) maxBlockSize, 0.0f);
    saturatorInputs.assign ((size_t) maxBlockSize, 0.0);
    prepared = true;
}

void SpeakerEmulation::captureImpulse (double sampleRate, int maximumBlockSize)
{
    // The loader stretches the response by the rate ratio; the lowest embedded rate is 44.1 kHz.
    const int length =
        (int) std::ceil ((double) impulseResponseSamples * juce::jmax (1.0, sampleRate / 44100.0)) + 64;
    juce::AudioBuffer<float> reply (1, length);
    reply.clear();
    reply.setSample (0, 0, 1.0f);
    responseLoader.reset();
    for (int start = 0; start < length; start += maximumBlockSize)
    {
        auto block = juce::dsp::AudioBlock<float> (reply).getSubBlock (
            (size_t) start, (size_t) juce::jmin (maximumBlockSize, length - start));
        responseLoader.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    responseLoader.reset();

    // Past the response the reply holds only the loader's rounding noise.
    const float* samples = reply.getReadPointer (0);
    int used = length;
    while (used > 1 && std::abs (samples[used - 1]) < 1.0e-9f)
        --used;
    impulse.assign (samples, samples + used);
}

void SpeakerEmulation::settleMixer() noexcept
{
    // The mixer starts settled at the switch's position, so a unit that is off from the start is
    // skipped from the very first block instead of fading out of the full wet path.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, switchValue));
    mixer.setRampLength (variant == Variant::fxStrip ? fxStripMixerRampSeconds
                                                     : juce::dsp::DryWet<float>::defaultRampSeconds);
}

void SpeakerEmulation::settle() noexcept
{
    settleMixer();
    switchSmoother.setCurrentAndTargetValue (switchValue);
}

void SpeakerEmulation::reset() noexcept
{
    room.reset();
    cabinet.reset();
    mixer.reset();
    settleMixer();
    switchSmoother.setCurrentAndTargetValue (switchValue);
}

void SpeakerEmulation::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    process (
        juce::dsp::AudioBlock<float> (channels, (size_t) juce::jmax (0, numChannels), (size_t) numSamples));
}

void SpeakerEmulation::process (juce::dsp::AudioBlock<float> block) noexcept
{
    if (!prepared)
        return;

    block = block.getSubsetChannelBlock (0, juce::jmin ((size_t) preparedChannels, block.getNumChannels()));

    // Hosts may hand over more than they announced; the stored buffers are only that long.
    for (size_t start = 0; start < block.getNumSamples(); start += (size_t) maxBlockSize)
        processChunk (
            block.getSubBlock (start, juce::jmin ((size_t) maxBlockSize, block.getNumSamples() - start)));
}

void SpeakerEmulation::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int numChannels = (int) block.getNumChannels();
    const int numSamples = (int) block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    switchSmoother.setTargetValue (switchValue);

    if (variant == Variant::fxStrip)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float s = switchSmoother.getNextValue();
            switchBuffer[(size_t) i] = s;
            mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, s));
        }
    }
    else
    {
        mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, switchValue));
    }

    // Off and settled: the block passes untouched and the whole unit is skipped.
    if (mixer.getWetGain().getNextValue() <= 0.0f)
        return;

    if (numChannels >= 2)
        room.processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else
        room.processMono (block.getChannelPointer (0), numSamples);

    mixer.pushDrySamples (block);

    float* channels[2] = { block.getChannelPointer (0),
                           numChannels >= 2 ? block.getChannelPointer (1) : nullptr };
    cabinet.process (channels, numChannels, numSamples);
    block.multiplyBy (convolutionGain);

    // In the synthesizer the saturation depth follows the switch ramp sample by sample here.
    if (variant == Variant::synth)
        for (int i = 0; i < numSamples; ++i)
            switchBuffer[(size_t) i] = switchSmoother.getNextValue();

    // The noise draws go in order first; the saturator then runs two samples at a time.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = samples[i];
            const double s = switchBuffer[(size_t) i];
            const double level = std::abs (x);

            double hiss = 0.0;
            if (level > noiseGate)
                hiss =
                    (noise.nextDouble() * noiseSpread - noiseCentre) * (s * s * s * s * level * noiseDepth);

            saturatorInputs[(size_t) i] = hiss + x * saturatorInput * s;
        }

        int i = 0;
        for (; i + 1 < numSamples; i += 2)
        {
            const auto y =
                saturatorOutput * FastMath::tanh (FastMath::Double2{ saturatorInputs[(size_t) i],
                                                                     saturatorInputs[(size_t) i + 1] });
            samples[i] = (float) y[0];
            samples[i + 1] = (float) y[1];
        }
        if (i < numSamples)
            samples[i] = (float) (saturatorOutput * FastMath::tanh (saturatorInputs[(size_t) i]));
    }

    mixer.mixWetSamples (block);
}
