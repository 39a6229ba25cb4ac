#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "synth/engine/BatteryStage.h"
#include "synth/engine/DcBlockLowPass.h"
#include "synth/engine/MidiCCMap.h"
#include "synth/engine/MpeZone.h"
#include "synth/engine/SidechainPump.h"
#include "synth/engine/TuningExchange.h"
#include "synth/engine/VireoSynthesiser.h"
#include "synth/engine/VoiceContext.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SynthVoice;
class LFO;
class ToneShelves;
class DriveStage;
class SpeakerEmulation;
class StChorusV3Global;
class TimeContinuousDelay;
namespace reverb
{
class ReverbEffect;
}

// The synthesizer's sound engine: eight voices behind a synthesiser with mono routing, the per-sample
// modulation shared by all voices, the sidechain pump, the mono effect chain (tone, drive, speaker),
// the stereo chain (delay, reverb, chorus, battery, output stages) and the learnable MIDI CC map.
// Owned by the processor, which hands it raw parameter values and per-block settings.
class GlobalSynth
{
public:
    // Number of voices the engine owns.
    static constexpr int numVoices = 8;
    // Number of per-sample modulation arrays (m0..m16) the voices read.
    static constexpr int numModulationArrays = 17;

    // What each modulation array holds; every array is as long as the block.
    enum ModulationArray
    {
        modPulseWidth = 0,       // oscillator 1 pulse-width base
        modFmAmount = 1,         // smoothed |FM - 0.5| x 2
        modOsc1Ratio = 2,        // oscillator 1 frequency ratio
        modCutoff = 3,           // filter cutoff, Hz
        modOsc2Ratio = 4,        // oscillator 2 frequency ratio
        modCrossfade = 5,        // oscillator cross-fade (1 = oscillator 1 only)
        modFilterEnvDepth = 6,   // smoothed FILTEREG
        modResonance = 7,        // smoothed FILTERRES
        modFilteredWeight = 8,   // weight of the filtered signal
        modSineWeight = 9,       // weight of the self-oscillation sine
        modSustain = 10,         // smoothed SUSTAIN
        modFmValue = 11,         // smoothed FM
        modFmRatio = 12,         // FM modulator ratio
        modMixCompensation = 13, // cross-fade loudness compensation
        modDriftB = 14,          // slow drift LFO (battery wobble only)
        modLfoSecond = 15,       // second main-LFO reading per sample
        modPitchWheel = 16       // pitch-wheel ratio
    };

    // All pointers are the parameter tree's raw values; references are processor members. Everything
    // is kept for the engine's lifetime.
    GlobalSynth (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, int& sidechainOn,
                 std::atomic<float>* filterFreq, std::atomic<float>* filterRes, std::atomic<float>* filterEg,
                 std::atomic<float>* osc1WaveType, std::atomic<float>* osc2WaveType,
                 std::atomic<float>* oscMix, std::atomic<float>* feet, std::atomic<float>* feet2,
                 std::atomic<float>* modDest, std::atomic<float>* glideMod, std::atomic<float>* pitchBend,
                 std::atomic<float>* lfoFreq, std::atomic<float>* lfoMod, std::atomic<float>* pwmMod,
                 std::atomic<float>* detuneRange, std::atomic<float>* detune2, std::atomic<float>* detune,
                 std::atomic<float>* fm, std::atomic<float>* snap, std::atomic<float>* attack,
                 std::atomic<float>* attackSync, double& tempoBpm, std::atomic<float>* decay,
                 std::atomic<float>* sustain, std::atomic<float>* release, std::atomic<float>* drive,
                 std::atomic<float>* driveMode, std::atomic<float>* volume, std::atomic<float>* slope,
                 std::atomic<float>* sidechainAmount, std::atomic<float>* sidechainRouting,
                 std::atomic<float>* bassBoost, std::atomic<float>* highBoost,
                 std::atomic<float>* delayAmount, std::atomic<float>* speaker, std::atomic<float>* syncLfo,
                 std::atomic<float>* xfadeMod, float& lfoFadeTime, float& chaosAmount);

    ~GlobalSynth();

    // Prepares LFOs, effects, voices and buffers for sampleRate (Hz) and blocks of up to
    // maximumBlockSize samples. Message thread, audio stopped.
    void prepareToPlay (double sampleRate, int maximumBlockSize);

    // Renders one block in place into the first two channels of buffer from the block's MIDI.
    // sidechainSource: channel 0 keys the pump when sidechainOn is 1 (may be buffer itself; it is read
    // before buffer is cleared). Audio thread; no allocation.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                       juce::AudioBuffer<float>& sidechainSource);

    //==============================================================================================
    // Per-block values written by the processor before processBlock.

    // Battery drain 0 (full) .. 1 (empty), already multiplied by the bypass fade.
    void setBatteryLevel (float level) noexcept { batteryLevel = level; }
    // Normalised "Battery" slider position 0..1 (DRIFTAMNT's getValue()).
    void setDriftAmountNormalised (float value) noexcept { driftNormalised = value; }
    // Main-LFO frequency in Hz used while "LFO Sync" is on (1 / synced period).
    void setSyncedLfoFrequency (float hz) noexcept { syncedLfoFrequency = hz; }

    // Beat-clock (pump) LFO frequency in Hz: tempo / 60.
    void setBeatFrequency (float hz) noexcept;
    // Restarts the beat clock at phase 0 (transport start/stop).
    void restartBeatLfo() noexcept;
    // Restarts the main LFO at phase 0 (transport start/stop with "LFO Sync" on).
    void restartMainLfo() noexcept;

    // Reverb length (0.25..1) and amount (0..0.8), every block.
    void setReverbCoefficients (float length, float amount) noexcept;
    // Silences the reverb at once: its filter states, eight lines and pre-delay (releaseResources).
    void clearReverbFilterStates() noexcept;
    // Chorus level 0..1 (the chorus that plays, ChorusSetting::amount), every block.
    void setChorusAmount (float amount) noexcept;
    // Delay time in seconds (0..6).
    void setDelayTime (float seconds) noexcept;
    // Fades the echo path out, clears it and fades it back in (delay sync switched).
    void clearDelayBuffers() noexcept;

    // Restarts every random generator of the engine (drift, battery crackle, speaker noise, chorus
    // jitter, the voices' noise) from seeds derived from this one, now and after every later
    // prepareToPlay: the same seed and the same input give the same output, bit for bit. Without
    // it each generator is seeded randomly. Message thread, audio stopped.
    void setRandomSeed (juce::int64 seed);

    //==============================================================================================
    // MIDI CC map.

    // The map file in the settings folder.
    static juce::File getCCMapFile();
    // Where writeCCMapFile saves the map (the settings folder's file unless changed; tests use a
    // temporary file). The map is always read from getCCMapFile() at construction.
    void setCCMapSaveFile (const juce::File& file) { ccMapSaveFile = file; }
    // Writes the CC map file now and clears the changed mark (a failed write is ignored).
    void writeCCMapFile();
    // The timer's rule: when learn is off and the map changed, write the file. Returns true if written.
    bool saveCCMapIfChanged();

    // 0 = controllers off, 1 = default map (CC n -> learn-list parameter n, CC 1 = mod wheel),
    // 2 = custom (learned) map.
    std::atomic<int> ccMode{ 0 };
    // True while MIDI learn is on: the next controller is assigned to the last-touched parameter.
    std::atomic<bool> midiLearn{ false };
    // Learn-list index -> controller number (-1 = none).
    MidiCCMap ccMap;
    // Set when learning changed the map; cleared when the file is written.
    std::atomic<bool> ccMapChanged{ false };
    // Returns the ID of the parameter the user touched last (empty when none). Set by the processor.
    std::function<juce::String()> lastTouchedParameterID;

    //==============================================================================================
    // Tuning and MPE.

    // Publishes the tuning the voices play from the next block on (message thread).
    TuningExchange tuning;
    // MPE mode: notes on member channels take their own bend, pressure and slide (see MpeZone).
    // Off by default; switching resets the zone to its default layout. Written on the message thread.
    std::atomic<bool> mpeEnabled{ false };
    // The zone state (audio thread; read by tests between blocks).
    const MpeZone& getMpeZone() const noexcept { return mpeZone; }

    //==============================================================================================
    // State shared with the processor.

    // Current mod-wheel value 0..1 (last CC 1 / 128).
    float getModWheel() const noexcept { return modWheel; }
    // Current pitch-wheel ratio (0.5..2).
    float getPitchWheelRatio() const noexcept { return pitchWheelRatio; }
    // True when the last block was skipped as idle (silence out, see canIdle).
    bool isIdle() const noexcept { return idle; }
    // Whether idle blocks may be skipped (the default). Off, the engine renders every block in full:
    // what tests compare the skipping engine with.
    void setIdleAllowed (bool allowed) noexcept { idleAllowed = allowed; }
    // Per-sample modulation arrays (numModulationArrays channels) read by the voices.
    const juce::AudioBuffer<float>& getModulation() const noexcept { return modulation; }

    // 0 = mono, 1 = poly; read by prepareToPlay.
    std::atomic<int> modeValue{ 1 };
    // 1 in mono mode, 8 in poly mode; read by the processor's scope feed.
    std::atomic<int> voiceCount{ 1 };
    // While set, the output fades to silence and processing is suspended (copied by the processor's
    // timer from its bypass switch).
    std::atomic<bool> bypass{ false };
    // Output fade 0..1 (0.05 s): heads for 0 while bypassed; the processor takes one value per block
    // for the battery level and ramps it back to 1 on resume.
    juce::SmoothedValue<float> bypassFade{ 1.0f };
    // Raised at construction and by prepareToPlay: the next block jumps the filter controls instead of
    // gliding. Cleared at the end of every block.
    std::atomic<bool> firstBlock{ true };

    // The note dispatcher and its voices.
    VireoSynthesiser synthesiser;
    // The eight voices (owned by synthesiser).
    std::vector<SynthVoice*> voices;

    // Engine LFOs, replaced by prepareToPlay for the sample rate.
    std::unique_ptr<LFO> mainLfo, pwmLfo, beatLfo, driftLfoA, driftLfoB;

    // The effect units, in chain order.
    struct Processors
    {
        Processors();
        ~Processors();

        std::unique_ptr<ToneShelves> toneShelves;
        std::unique_ptr<DriveStage> driveStage;
        std::unique_ptr<SpeakerEmulation> speaker;
        std::unique_ptr<reverb::ReverbEffect> reverb;
        std::unique_ptr<StChorusV3Global> chorus;
        std::unique_ptr<TimeContinuousDelay> delay;
    };
    Processors effects;

    // Sidechain ducking (detector, pre and post stages).
    SidechainPump pump;
    // Draining-battery stage and stereo wobble.
    BatteryStage battery;

private:
    struct ParameterValues
    {
        std::atomic<float>*filterFreq, *filterRes, *filterEg, *osc1WaveType, *osc2WaveType, *oscMix, *feet,
            *feet2, *modDest, *glideMod, *pitchBend, *lfoFreq, *lfoMod, *pwmMod, *detuneRange, *detune2,
            *detune, *fm, *snap, *attack, *attackSync, *decay, *sustain, *release, *drive, *driveMode,
            *volume, *slope, *sidechainAmount, *sidechainRouting, *bassBoost, *highBoost, *delayAmount,
            *speaker, *syncLfo, *xfadeMod;
    };

    // LFO depth envelope after a note event: silent for the first two thirds of the fade time, then a
    // logarithmic rise to full depth.
    struct LfoFade
    {
        float time = 0.8f;   // seconds
        float length = 0.0f; // samples
        float start = 0.0f;
        float end = 1.0f;
        float position = 0.0f;
        float output = 0.0f;
        float increment = 0.0f;
        float curveBase = 1.5f;
        float sampleRate = 44100.0f;
    };

    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                      const juce::AudioBuffer<float>& sidechainSource);
    // True when this block may be skipped: no voice sounds, no MIDI arrives, the sidechain key (when
    // in use) is silent and the output has stayed below -120 dBFS long enough for every tail to have
    // died away (see idleHoldSamples).
    bool canIdle (const juce::MidiBuffer& midi, const juce::AudioBuffer<float>& sidechainSource,
                  int numSamples) const noexcept;
    // Silence out; only the clocks that must stay in time with the host move on.
    void renderIdle (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    // Counts the samples of silence after a rendered block (resets on sound, a key or a voice).
    void followSilence (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    // How long the output must have been silent before blocks are skipped: long enough that nothing
    // still travelling through the echo can come out later.
    int idleHoldSamples() const noexcept;
    bool anyVoiceActive() const noexcept;
    // Multiplies one or two channels (right may be null) by a gain ramp, one step per frame.
    static void applyRamp (juce::SmoothedValue<float>& gain, float* left, float* right, int n) noexcept;
    void handleBypass();
    // Jumps the block-level smoothers and the effects' ramps to the current settings.
    void settleControls() noexcept;
    void scanMidi (const juce::MidiBuffer& midi);
    // Takes up a change of mpeEnabled at the start of a block.
    void followMpeSwitch() noexcept;
    void handleController (int controller, int value);
    void setLearnParameter (int learnIndex, float normalisedValue);
    void computeModulation (int numSamples, bool firstBlockOfRun);
    // Writes a smoother's next n values (one fill when it has settled).
    static void fillFromSmoother (juce::SmoothedValue<float>& smoother, float* destination, int n) noexcept;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    int& sidechainOn;
    ParameterValues params;
    // The learn list's parameter objects (index = learn number), looked up once.
    std::array<juce::RangedAudioParameter*, 45> learnParameters{};
    double& tempoBpm;
    float& lfoFadeTime;
    float& chaosAmount;

    LfoFade lfoFade;
    juce::File ccMapSaveFile;
    std::optional<juce::int64> randomSeed; // set by setRandomSeed

    // Block state.
    float syncedAttackTime = 0.1f; // seconds, read by the voices
    float octave1 = 1.0f;          // oscillator 1 octave factor, read by the voices
    float octave2 = 1.0f;          // oscillator 2 octave factor, read by the voices
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    float detuneValue = 0.0f;
    float syncedLfoFrequency = 1.0f;
    juce::Random random;
    float modWheel = 0.0f;
    float pitchWheelRatio = 1.0f;
    float batteryLevel = 0.0f;
    float driftNormalised = 1.0f;
    float lastVolumeDb = 0.0f;
    // Samples of silence (output and, when in use, the sidechain key below -120 dBFS, no voice
    // sounding) up to the last block; capped.
    int silentSamples = 0;
    bool idle = false;
    bool idleAllowed = true;

    juce::SmoothedValue<float> crossfadeBase{ 1.0f }, crossfadeModSwitch{ 0.0f }, lfoDepth{ 0.0f },
        filterModulation{ 0.0f }, pitchModulation{ 0.0f }, fmAmount{ 0.0f }, fmValue{ 0.0f },
        cutoffBase{ 18000.0f }, cutoff{ 18000.0f }, resonance{ 0.0f }, filterEnvDepth{ 0.0f },
        selfOscillation{ 0.0f }, sustainLevel{ 1.0f }, mixCompensation{ 1.0f }, resonanceCompensation{ 1.0f };

    juce::AudioBuffer<float> modulation;
    // Intermediates of computeModulation's passes, one array per entry, as long as the block.
    enum ScratchArray
    {
        scratchLfo,
        scratchDriftFirst,
        numScratchArrays
    };
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> sidechainBuffer;
    juce::MidiBuffer chunkMidi; // events of one chunk when a block is longer than the prepared size

    // What the synthesiser and voices read for the block: tuning table and MPE expression.
    VoiceContext voiceContext;
    MpeZone mpeZone;
    bool mpeActive = false; // audio thread's copy of mpeEnabled

    // DC blocker and one-pole low-pass per output channel.
    std::array<DcBlockLowPass<float>, 2> outputFilters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSynth)
};
