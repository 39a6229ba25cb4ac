#pragma once

#include "common/dsp/DryWet.h"
#include "common/dsp/PartitionedConvolver.h"
#include "common/dsp/SmallRoom.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Plays the signal through a small speaker in a small room: a faint, heavily damped room, a short
// cabinet impulse response, make-up gain and a soft saturation with a touch of signal-dependent
// noise. Switching it on or off cross-fades between the processed and the untouched signal; once it
// is off and the fade has settled, the unit costs nothing and passes the audio unchanged.
class SpeakerEmulation
{
public:
    // Which program owns the unit: the synthesizer offers two responses and a per-block switch, the
    // effect plug-in a response for each common rate and a per-sample switch with a slower fade.
    enum class Variant
    {
        synth,
        fxStrip
    };

    // The embedded cabinet responses, by their sample rate.
    enum class ImpulseResponse
    {
        ir44k,
        ir48k,
        ir88k,
        ir96k,
        ir192k
    };

    // A response's WAV file as compiled into the program (nullptr/0 in a build without assets).
    struct EmbeddedFile
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    // Ramp of the on/off switch, in seconds.
    static constexpr double switchRampSeconds = 0.08;
    // The effect plug-in fades the dry/wet mixer more slowly than the mixer's default, in seconds.
    static constexpr double fxStripMixerRampSeconds = 0.25;
    // Only this many samples of a response are used, whatever the sample rate.
    static constexpr size_t impulseResponseSamples = 1024;
    // Make-up gain after the convolution.
    static constexpr float cabinetGain = 6.0f;

    explicit SpeakerEmulation (Variant variant);

    // Chooses and loads the response for the sample rate (Hz), prepares the convolution, the mixer
    // and the room for blocks of up to maximumBlockSize samples on numChannels (1 or 2) channels.
    // Allocates: message thread only.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // The switch: 0 = off, 1 = on (values between blend, outside are clamped by the mixer).
    void setSwitch (float value) noexcept { switchValue = value; }

    // Restarts the noise generator from a seed (renders that must repeat bit for bit).
    void setNoiseSeed (juce::int64 seed) noexcept { noise.setSeed (seed); }

    // Works in place on one or two channels. Does nothing before the first prepare().
    void process (juce::dsp::AudioBlock<float> block) noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Clears the room, the convolution and the mixer's delay and gain ramps (the mixer settles at
    // the current switch position).
    void reset() noexcept;

    // Jumps the switch fade and the mixer to the switch's position (no fade); memories are kept.
    void settle() noexcept;

    // Latency of the convolution in samples (always 0); owners mixing the unit's output against a
    // dry copy delay that copy by this much.
    int getLatencySamples() const { return 0; }

    // The response chosen by the last prepare().
    ImpulseResponse getImpulseResponse() const noexcept { return chosen; }

    // The response a variant uses at a sample rate (Hz).
    static ImpulseResponse chooseImpulseResponse (Variant variant, double sampleRate) noexcept;

    // A response's embedded WAV file.
    static EmbeddedFile getEmbeddedFile (ImpulseResponse response) noexcept;

private:
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void settleMixer() noexcept;
    // Plays a unit impulse through the loader and keeps its reply as the cabinet response.
    void captureImpulse (double sampleRate, int maximumBlockSize);

    const Variant variant;
    SmallRoom room;
    // Decodes, resamples and normalises the response at prepare(); its impulse reply is what the
    // cabinet convolver plays.
    juce::dsp::Convolution responseLoader;
    std::vector<float> impulse;
    PartitionedConvolver cabinet;
    juce::dsp::DryWet<float> mixer;
    juce::SmoothedValue<float> switchSmoother;
    float convolutionGain = cabinetGain; // cabinetGain, corrected for the sample rate
    std::vector<float> switchBuffer;
    std::vector<double> saturatorInputs; // one block's saturator arguments
    juce::Random noise;

    ImpulseResponse chosen = ImpulseResponse::ir44k;
    float switchValue = 0.0f;
    int maxBlockSize = 0;
    int preparedChannels = 0;
    bool prepared = false;
};
