#pragma once

#include "common/dsp/DriveStage.h"
#include "common/dsp/DryWet.h"
#include "common/dsp/HiLowCut.h"
#include "common/dsp/ResonantLowpass.h"
#include "common/dsp/Reverb.h"
#include "common/dsp/SpeakerEmulation.h"
#include "common/dsp/StChorusV3Global.h"
#include "common/dsp/TimeContinuousDelay.h"
#include "common/dsp/ToneShelves.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

// IDs of the effect plug-in's sixteen host parameters. The processor and its editor both address
// the parameters through these names; they are stored in hosts' projects and never change.
namespace Global
{
inline const juce::String cutoffParamID{ "CUTOFF" };
inline const juce::String resonanceParamID{ "RESONANCE" };
inline const juce::String darkParamID{ "DARK" };
inline const juce::String brightParamID{ "BRIGHT" };
inline const juce::String driveAmtParamID{ "DRIVEAMT" };
inline const juce::String odModeParamID{ "DRIVEMODE" };
inline const juce::String delayAmtParamID{ "DELAYAMT" };
inline const juce::String delayLengthSParamID{ "DELAYLENGTHS" };
inline const juce::String delayLengthParamID{ "DELAYLENGTH" };
inline const juce::String delaySyncParamID{ "DELAYSYNC" };
inline const juce::String reverbAmtParamID{ "REVAMT" };
inline const juce::String reverbLengthParamID{ "REVLENGTH" };
inline const juce::String chorusParamID{ "CHORUS" };
inline const juce::String speakerParamID{ "SPEAKER" };
inline const juce::String mixParamID{ "MIX" };
inline const juce::String volParamID{ "VOL" };
} // namespace Global

// The audio processor of "Vireo FX Strip": the synthesizer's effect chain as an effect for any
// audio track. Per block it runs a fixed band limiter, the drive, the resonant low-pass, the tone
// shelves, a fixed make-up gain, the speaker emulation, the echo, the reverb and the chorus, mixes
// the result with the untouched input and applies the output volume.
class VireoFXStripAudioProcessor : public juce::AudioProcessor,
                                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    // Number of host parameters (the VST3 wrapper adds its own bypass on top).
    static constexpr int numParameters = 16;
    // Type of the parameter tree and root tag of the saved state.
    static constexpr const char* stateType = "VireoFXStrip";
    // Root attribute of the saved state holding the editor's scale (width / 1700).
    static constexpr const char* sizeAttribute = "SIZE";
    // Root attributes of the saved state holding the bypass (1 or 0) and the MIX it gives back.
    static constexpr const char* bypassAttribute = "BYPASS";
    static constexpr const char* bypassMixAttribute = "BYPASSMIX";
    // Fixed make-up gain between the tone shelves and the speaker emulation.
    static constexpr float chainGain = 1.7f;
    // Host tempo range used for the synced echo times, in beats per minute.
    static constexpr float minimumBpm = 20.0f;
    static constexpr float maximumBpm = 300.0f;
    // The chorus's four LFO rates as travel per second (4 x 0.936 Hz twice, 4 x 0.61 Hz twice).
    static constexpr float chorusFastTravel = 3.744f;
    static constexpr float chorusSlowTravel = 2.44f;
    // Echo recirculation set at every preparation.
    static constexpr float delayFeedback = 0.99f;
    // Largest state accepted; a state is about 2 kB.
    static constexpr int maxStateBytes = 1 << 20;
    // The editor's smallest scale (850 of its 1700 design width); the largest is 1.
    static constexpr float minimumEditorSize = 0.5f;

    VireoFXStripAudioProcessor();
    ~VireoFXStripAudioProcessor() override;

    // The sixteen parameters in host order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();

    //==============================================================================================
    // Prepares every unit for the sample rate (Hz) and the largest block (samples). Allocates.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    // Main input and output: stereo/stereo, mono/mono, or a mono input spread to stereo.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // Runs the chain in place on the first one or two channels. Audio thread; never allocates.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Vireo FX Strip"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // A few named settings of the controls (FXStripPrograms); choosing one sets the parameters as
    // host gestures (message thread). The current program is the one chosen last.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // The parameter tree as XML (root "VireoFXStrip" with the attributes "SIZE" = editorSize,
    // "BYPASS" = bypassed and "BYPASSMIX" = savedMix) in the framework's binary envelope: "VC2!", a
    // 32-bit little-endian text length, the text, a zero byte.
    void getStateInformation (juce::MemoryBlock& destData) override;
    // Restores what getStateInformation wrote (and the older layout that kept the size as a
    // parameter child "SIZE" in tenths). Anything else is ignored: data that is not our state,
    // too large or not plain XML changes nothing; a parameter value that is not a finite number in
    // its range keeps the current value; the size is limited to the editor's range. A state without
    // the bypass attributes (saved before they were kept) is a strip that is not bypassed; a
    // bypassed state without a usable MIX to give back gives back MIX's default.
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================================
    // "DELAYSYNC" changed: the echo fades to dry, clears and fades back in. Any thread.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Toggles the bypass. Bypass works through the "MIX" parameter, as host gestures, so the host
    // sees and records it: switching on remembers MIX and sets it to 0, switching off restores it.
    // Message thread.
    void switchBypass();

    // True when the last block was skipped: the input was silent and every tail had died away.
    bool isIdle() const noexcept { return idle; }

    // Seeds the speaker's noise so that a render repeats bit for bit (without it the generator is
    // seeded randomly; nothing else in the chain is random). Message thread, audio stopped.
    void setRandomSeed (juce::int64 seed) noexcept { speakerUnit.setNoiseSeed (seed); }

    //==============================================================================================
    juce::AudioProcessorValueTreeState apvts;

    std::atomic<bool> bypassed{ false };
    float savedMix = 0.0f;   // MIX when the bypass was switched on
    float editorSize = 0.7f; // the editor's scale: its width / 1700, kept in the state

    // Tempo bookkeeping for the synced echo times.
    float bpm = 120.0f;
    float lastBpm = 119.0f;
    float lastDelayLengthS = 0.1f, lastDelayLength = 0.1f, lastDelaySync = 0.1f;
    float lastVolumeDb = 0.0f;
    // Samples of silence in and out up to the last processed block (capped), and whether the last
    // block was skipped.
    int silentSamples = 0;
    bool idle = false;

    // A restored state is a new starting point, not a move of the controls: the next block starts
    // at it instead of gliding there.
    std::atomic<bool> settleRequested{ false };

private:
    // Below this level (-120 dBFS) input and output count as silence.
    static constexpr float silenceLevel = 1.0e-6f;
    // Silence needed before blocks are skipped, on top of the echo's time: every other memory of
    // the chain (reverb lines, chorus, speaker, filters) is far shorter.
    static constexpr double idleMarginSeconds = 0.5;

    static float peakOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    int idleHoldSamples() const noexcept;

    // Steps 4 to 14 of the chain on at most preparedBlockSize samples.
    void processChunk (float* const* channels, int numChannels, int numSamples) noexcept;
    // Silences every unit's memory after the chain has rested (cheap enough for the audio thread).
    void restartChain() noexcept;
    // Starts every smoothed control at its current setting (no ramps towards it).
    void settleControls() noexcept;
    void updateDelayTime() noexcept;
    void applyOutputGain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void setMixAsGesture (float plainValue);
    float limitEditorSize (float size) noexcept;
    void restoreBypass (const juce::XmlElement& state);

    // The raw (atomic) value of a parameter as the processing reads it: a value that is not a finite
    // number (a host can send one) reads as the parameter's default, so it never reaches the units.
    struct RawParameter
    {
        std::atomic<float>* value = nullptr;
        float fallback = 0.0f;

        float load() const noexcept
        {
            const float v = value->load();
            return std::isfinite (v) ? v : fallback;
        }
    };
    RawParameter rawParameter (const juce::String& id) const;

    // Raw values of the sixteen parameters, in host order.
    RawParameter cutoff, resonance, dark, bright, driveAmt, driveMode, delayAmt, delayLengthS, delayLength,
        delaySync, reverbAmt, reverbLength, chorusAmt, speaker, mix, vol;

    juce::dsp::DryWet<float> mixer;
    std::unique_ptr<StChorusV3Global> chorus;
    reverb::ReverbEffect reverbUnit;
    std::unique_ptr<TimeContinuousDelay> delay;
    DriveStage drive;
    ResonantLowpass lowpass;
    ToneShelves shelves;
    SpeakerEmulation speakerUnit{ SpeakerEmulation::Variant::fxStrip };
    HiLowCut hiLowCut;

    int preparedBlockSize = 0;
    int currentProgram = 0;
    // The last chunk was passed dry without running the chain (mix settled at 0).
    bool chainResting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireoFXStripAudioProcessor)
};
