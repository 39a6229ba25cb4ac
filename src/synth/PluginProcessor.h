#pragma once

#include "synth/arpeggiator/Arpeggiator.h"
#include "synth/ChorusSetting.h"
#include "synth/DataVisualization.h"
#include "synth/engine/GlobalSynth.h"
#include "synth/OutputDip.h"
#include "synth/ParameterList.h"
#include "synth/PlayerTuning.h"
#include "synth/presets/FactoryPrograms.h"
#include "synth/presets/HostState.h"
#include "synth/presets/PresetSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The synthesizer's audio processor: owns the parameter tree, the engine, the arpeggiator and the
// scope feed, keeps the settings that are not parameters and tracks tempo and transport for
// everything that follows the beat.
class TestSynthAudioProcessor : public juce::AudioProcessor,
                                public juce::VST3ClientExtensions,
                                public juce::Timer,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    // A new instance plays the factory start-up preset (loaded here, before any host can see the
    // parameters, so a state the host restores afterwards always wins).
    TestSynthAudioProcessor();
    // A new instance that plays startupPreset instead; an empty File keeps the parameter defaults.
    explicit TestSynthAudioProcessor (const juce::File& startupPreset);
    ~TestSynthAudioProcessor() override;

    // The factory preset every new instance starts with.
    static juce::File getStartupPresetFile();

    // The 45 parameters in host order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();

    //==============================================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // The one input bus is the sidechain that keys the pump, so VST3 hosts see it as an auxiliary
    // (sidechain) input, not as the instrument's main input.
    bool getPluginHasMainInput() const override { return false; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Vireo"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // The programs are the factory presets (FactoryPrograms); choosing one loads its file from the
    // data folder like the preset browser does (message thread). The current program is the current
    // preset's, or 0 when that is no factory preset.
    int getNumPrograms() override { return FactoryPrograms::count(); }
    int getCurrentProgram() override
    {
        return juce::jmax (0, FactoryPrograms::indexOf (getCurrentPreset(), FactoryPrograms::presetRoot()));
    }
    void setCurrentProgram (int index) override
    {
        loadState (FactoryPrograms::file (index, FactoryPrograms::presetRoot()));
    }
    const juce::String getProgramName (int index) override { return FactoryPrograms::name (index); }
    void changeProgramName (int, const juce::String&) override {}
    void processorLayoutsChanged() override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================================
    // Runs on whichever thread changed the parameter (audio thread for MIDI CC).
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // 10 Hz on the message thread: bypass, CC map file, resume after bypass.
    void timerCallback() override;

    // Re-applies the mono/poly mode from the MONOPOLYSLIDER parameter.
    void monoPolyChange();

    // Seeds every random generator (engine and arpeggiator) from this seed, so that a render repeats
    // bit for bit; without it they are seeded randomly. Message thread, audio stopped.
    void setRandomSeed (juce::int64 seed);

    // The parameter the user touched last (empty when none, or when it was not a tree parameter).
    juce::String getLastTouchedParameterID() const;

    // Loads a preset file: the parameters (except the output level) with host notification, the
    // nine other settings through the open editor or, without one, straight into the processor,
    // and the file becomes the current preset. Returns false and changes nothing when the file is
    // missing, not a regular file, too large or not a preset; whyNot then receives a short reason.
    // Message thread.
    bool loadState (const juce::File& presetFile, juce::String* whyNot = nullptr);

    // Writes the current sound to a preset file ("&" in the file name becomes "and"; "#", "$" and
    // double quotes are dropped), replacing the file in one step. The current preset does not
    // change; callers reload the file. Returns the file written, or an empty File when nothing
    // could be written (the disk is then unchanged). Message thread.
    juce::File saveState (const juce::File& presetFile);

    // The current preset: preset root / pack ("P1") / path ("P2"); an absolute path is the file.
    juce::File getCurrentPreset() const;

    // Stores the packs selected in the browser as the tree property "LAST_PACKS" (host state).
    void setLastSelectedPacksAsState (const juce::Array<juce::File>& selectedPacks);

    // The nine non-parameter settings a preset stores, as the processor holds them now.
    PresetSettings getPresetSettings() const;

    // Raw value of a parameter by ID (the tree's atomic).
    std::atomic<float>* rawValue (const juce::String& id) const;

    //==============================================================================================
    juce::AudioProcessorValueTreeState apvts;
    // The chorus: the "CHORUS" switch and the level it plays (see ChorusSetting).
    ChorusSetting chorus{ apvts };

    // Output dip used while switching sounds: set from any thread, the next block starts the dip
    // (0.07 s down, 0.13 s silent, 0.07 s up, counted in samples). Set at construction, so playback
    // starts with one dip.
    std::atomic<bool> fadeRequested{ true };
    float batteryLevel = 0.0f;            // 1 - DRIFTAMNT, clamped, times the engine's bypass fade
    float hostSampleRate = 0.0f;          // Hz, from prepareToPlay
    int hostBlockSize = 0;                // samples, from prepareToPlay (0 before)
    int velocityMode = 1;                 // 1 = notes follow velocity, 0 = fixed velocity
    int appliedVelocityMode = -1;         // last mode pushed to voices and arpeggiator (-1: none yet)
    int colourTheme = 0;                  // editor theme 0..4
    float guiScale = 0.6007359623908997f; // editor width / 2174
    int sidechainOn = 0;                  // 1 = the sidechain input keys the pump
    std::atomic<bool> bypassed{ false };
    bool wasPlaying = false; // host transport state of the previous block
    bool prepared = false;
    bool startupAnimationRequested = true;
    std::atomic<bool> monoPolyPending{ true };
    double tempoBpm = 120.0;     // current tempo, 20..300
    float lastTempoBpm = 121.0f; // tempo the beat-derived times were computed for
    int monoPolyMirror = 1;      // mode restored from host state, applied in prepareToPlay
    float lfoFadeTime = 0.0f;    // seconds of LFO fade-in after a note
    float chaosAmount = 0.0f;    // chorus width and reverb modulation 0..1
    float lastDelayBeats = 0.1f, lastDelaySeconds = 0.1f, lastDelaySync = 0.1f;
    float lastLfoRate = 1.0f;
    float syncedLfoPeriod = 1.0f;   // seconds per LFO cycle when synced
    float lastDelayTime = 0.0f;     // seconds last handed to the delay
    juce::String currentPresetPath; // "P2": full path of the current preset
    juce::String currentPresetPack; // "P1": pack of the current preset (only older states set it)

    DataVisualization visualization;

    // Beat lengths (in beats) of the synced LFO rates and synced delay times, by parameter value - 1.
    static constexpr std::array<float, 6> rateBeats{ 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f };
    static constexpr std::array<float, 8> delayBeats{ 0.25f,       0.41666666f, 0.5f, 0.75f,
                                                      0.83333331f, 1.0f,        1.5f, 2.0f };

private:
    std::atomic<float>* fetch (const char* id);
    float computeDelaySeconds() const noexcept;
    float computeSyncedLfoPeriod() const noexcept;
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }
    HostState::Fields getHostStateFields() const;
    void setHostStateFields (const HostState::Fields& fields);

    std::atomic<int> lastTouchedIndex{ -1 }; // index into iParametri, -1 = none

    OutputDip outputDip;

    // Raw values the processor reads itself.
    juce::RangedAudioParameter* driftParameter = nullptr; // its normalised value goes to the engine

    std::atomic<float>*pDriftAmount, *pRevAmount, *pRevTime, *pRates, *pDelayTime, *pDelayTimeC, *pDelaySync,
        *pMonoPoly, *pSyncLfo;

public:
    GlobalSynth synth;
    // The arpeggiator's six values belong to the processor; the arpeggiator reads them every block.
    Arpeggiator::Controls arpControls;
    Arpeggiator arpeggiator{ arpControls };
    // The player's scale, keyboard map and MPE switch (host state, never presets).
    PlayerTuning tuning{ synth };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSynthAudioProcessor)
};
