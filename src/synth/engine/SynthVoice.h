#pragma once

#include "synth/engine/DcBlockLowPass.h"
#include "synth/engine/HeldNoteStack.h"
#include "synth/engine/OscData.h"
#include "synth/engine/PolyBLEPOscillator.h"
#include "synth/engine/SemitoneGlide.h"
#include "synth/engine/VoiceContext.h"
#include "synth/engine/VoiceEnvelope.h"
#include "synth/engine/VoiceFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// One voice of the synthesizer: two band-limited oscillators cross-faded, a sine FM layer, the
// four-pole resonant low-pass with its envelope sweep, key follow and self-oscillation, one ADSR for
// level and filter, a semitone glissando and, in mono mode, a stack of held notes. Every note sounds
// an octave below its number; the engine's octave factors bring "8" back to the written pitch.
//
// The voice reads the engine's per-sample modulation arrays (see Modulation) and adds 6 x its signal
// to channel 0 of the buffer it renders into.
class SynthVoice : public juce::SynthesiserVoice
{
public:
    // Rows of the engine's modulation buffer; every voice reads the same sample index.
    enum Modulation : int
    {
        pulseWidthBase = 0,   // m0: osc 1 pulse width before the pitch scaling (0.2..1.4)
        fmAmount = 1,         // m1: FM index 0..1
        osc1Ratio = 2,        // m2: osc 1 frequency ratio (octave, pitch, drift, LFO)
        cutoffHz = 3,         // m3: filter cutoff in Hz
        osc2Ratio = 4,        // m4: osc 2 frequency ratio
        oscMix = 5,           // m5: cross-fade, 1 = osc 1 only
        filterEnvDepth = 6,   // m6: filter envelope depth 0..1
        resonance = 7,        // m7: resonance 0..1
        filteredWeight = 8,   // m8: weight of the filtered signal
        sineWeight = 9,       // m9: weight of the self-oscillation sine
        sustainLevel = 10,    // m10: sustain level 0..1
        fmValue = 11,         // m11: FM knob 0..1 (> 0.5 = high FM ratio)
        fmRatio = 12,         // m12: FM modulator ratio (pitch, drift)
        mixCompensation = 13, // m13: cross-fade loudness compensation
        driftWobble = 14,     // m14: not read by the voices
        secondLfo = 15,       // m15: not read by the voices
        pitchWheel = 16,      // m16: pitch-wheel ratio 0.5..2
        numModulationArrays = 17
    };

    static constexpr int noteOffset = -12;               // notes sound one octave down
    static constexpr float outputGain = 6.0f;            // voice level on the engine's bus
    static constexpr double oscillatorGain = 0.075;      // headroom for two oscillators into the filter
    static constexpr double displayFrequencyScale = 0.5; // the scope draws two cycles

    // Parameter raw values (choice indices held in floats), the engine's osc 1 / osc 2 octave
    // factors, its tempo-synced attack time in seconds, and its modulation buffer (17 rows). All
    // must outlive the voice; a null pointer reads as a neutral default.
    SynthVoice (std::atomic<float>* osc1WaveType, std::atomic<float>* osc2WaveType,
                std::atomic<float>* glideMod, std::atomic<float>* fm, std::atomic<float>* snap,
                std::atomic<float>* attack, std::atomic<float>* decay, std::atomic<float>* release,
                std::atomic<float>* slope, const float* osc1OctaveFactor, const float* osc2OctaveFactor,
                const float* syncedAttackSeconds, juce::AudioBuffer<float>* modulationArrays);

    // Sample rate in Hz and the largest block the voice will render (all memory is taken here).
    // Envelope times go back to their defaults (its stage is kept), filters and oscillator increments
    // are refreshed and the first-block flag is raised. Oscillator::mSampleRate must already hold the
    // sample rate.
    void prepare (double sampleRate, int maximumBlockSize);

    // Where the voice finds the block's tuning and MPE expression (the engine's; null: standard
    // tuning, no MPE). Must outlive the voice.
    void setContext (const VoiceContext* newContext) noexcept { context = newContext; }

    // MIDI channel (1..16) of the note the voice plays or last played: kept through the release,
    // so an MPE note's tail still follows its own channel; 0 before any note.
    int getNoteChannel() const noexcept { return noteChannel; }

    // MPE: how far the channel's expression reaches. Pressure lifts the level by up to
    // pressureLevelBoost (x 1.5 at full pressure) and opens the filter by up to
    // pressureCutoffOctaves; slide (CC 74) moves the cutoff up to slideCutoffOctaves either way
    // from its resting 64. Changes glide over expressionRampSeconds.
    static constexpr double pressureLevelBoost = 0.5;
    static constexpr double pressureCutoffOctaves = 1.5;
    static constexpr double slideCutoffOctaves = 2.0;
    static constexpr double expressionRampSeconds = 0.02;

    // Restarts the noise generators of the four oscillators from seed, seed + 1, seed + 2, seed + 3.
    void setNoiseSeed (juce::int64 seed) noexcept;

    // True for any sound.
    bool canPlaySound (juce::SynthesiserSound* sound) override;

    // Starts a note (MIDI note 0..127, velocity 0..1). Mono voices push it onto their held-note stack.
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition) override;

    // Releases a specific note (MIDI note number, taken modulo 128). A mono voice drops it from its
    // stack and falls back to the previous held note when it was on top; otherwise, or in poly mode,
    // the envelope is released. Without tail-off (or when already silent) the voice is freed at once.
    void stopNote (float velocity, bool allowTailOff, int releasedNote);

    // The framework's form: releases the note the voice is playing.
    void stopNote (float velocity, bool allowTailOff) override;

    // Moves the envelope into release (or idle when the release time is 0), leaving the note assigned.
    void startRelease() noexcept;

    // The engine handles the pitch wheel and controllers itself.
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    // Renders numSamples from startSample (which indexes the modulation arrays too) and adds them,
    // times 6, to channel 0 of the output.
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    //==============================================================================================
    // renderNextBlock in its steps, so the synthesiser can run the filters of several voices side by
    // side (the result is the same, sample for sample):
    //   n = beginBlock (...); then for each run of up to maxRunLength samples: renderSources,
    //   VoiceFilter::processLanes over the voices' getFilterLane(), finishRun (or, for several voices
    //   at once, weighRun, DcBlockLowPass<double>::processLanes over getOutputLane(), addRun);
    //   finally endBlock().

    // Samples per run.
    static constexpr int maxRunLength = 128;
    // Per-block set-up; returns how many samples to render (0: the voice is silent or cannot render).
    int beginBlock (const juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;
    // Oscillators, envelope, pitch and the filter's coefficients for a run (up to maxRunLength).
    void renderSources (int startSample, int numSamples) noexcept;
    // The run's filter input, coefficients and output, for VoiceFilter::processLanes.
    VoiceFilter::Lane getFilterLane() noexcept;
    // Levels and output stage of the filtered run; adds it, times 6, to channel 0 of the output.
    void finishRun (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;
    // finishRun in its steps: the levels, the output stage's lane, and adding the result.
    void weighRun (int startSample, int numSamples) noexcept;
    DcBlockLowPass<double>::Lane getOutputLane() noexcept;
    void addRun (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) const noexcept;
    // After the last run: frees the voice when its envelope has finished.
    void endBlock() noexcept;

    // Osc 1 frequency x 0.5 in Hz (220 before any note): what the scope tunes its picture to.
    double getDisplayFrequency() const noexcept { return displayFrequency.load (std::memory_order_relaxed); }

    // The envelope, read-only (stage and level).
    const VoiceEnvelope& getEnvelope() const noexcept { return envelope; }

    // Number of notes on the mono held-note stack.
    int getNumHeldNotes() const noexcept { return heldNotes.size(); }

    // false: mono voice with a held-note stack. Written by the processor when the mode changes.
    std::atomic<bool> polyMode{ true };

    // Raised by preparation and mode changes: the next rendered note starts at its pitch, no glide.
    std::atomic<bool> firstBlock{ true };

    // Note pitch, glide start and level (velocityOn and glideFromLastNote are set by the processor).
    OscData oscData;

private:
    // Envelope release as the note-off rules want it: reads the current release time first.
    void releaseEnvelope() noexcept;
    // Starts the (re)triggered note's pitch and attack.
    void triggerNote (int soundingNote, float velocity) noexcept;
    // Empties the held-note stack when polyMode has changed since the voice last looked.
    void followModeChange() noexcept;
    void updateWaveforms() noexcept;
    void resetOscillatorPhases() noexcept;
    // The passes of renderSources over a run (m: the run's modulation rows): envelope, pitch, filter
    // controls and note level; then the FM layer.
    void renderControls (const float* const* m, int numSamples) noexcept;
    void renderFmLayer (const float* const* m, int numSamples) noexcept;
    // The tuning and expression of the block (null: standard tuning, MPE off).
    const TuningTable* currentTuning() const noexcept;
    const MpeZone* currentExpression() const noexcept;
    // MPE: jumps (at a note's start) or heads (every run) for the channel's expression.
    void followExpression (const MpeZone& zone, bool jump) noexcept;

    std::atomic<float>* osc1WaveTypeParam;
    std::atomic<float>* osc2WaveTypeParam;
    std::atomic<float>* glideParam;
    std::atomic<float>* fmParam;
    std::atomic<float>* snapParam;
    std::atomic<float>* attackParam;
    std::atomic<float>* decayParam;
    std::atomic<float>* releaseParam;
    std::atomic<float>* slopeParam;
    const float* osc1Octave;
    const float* osc2Octave;
    const float* syncedAttack;
    juce::AudioBuffer<float>* modulation;

    PolyBLEPOscillator osc1, osc2, fmModulator, fmCarrier;
    VoiceEnvelope envelope;
    SemitoneGlide glide;
    VoiceFilter filter;
    DcBlockLowPass<double> outputFilter;
    HeldNoteStack heldNotes;
    const VoiceContext* context = nullptr;
    int noteChannel = 0;
    // MPE expression of the note's channel: bend in semitones, pressure 0..1, slide 0..1.
    juce::SmoothedValue<double> bendSemitones{ 0.0 };
    juce::SmoothedValue<float> pressure{ 0.0f }, slide{ 0.5f };

    // One run between the steps of rendering.
    struct Run
    {
        std::array<double, maxRunLength> preFilter{}, filtered{}, sine{}, envelopeLevel{}, weighted{};
        // The passes' working rows: pitch, oscillator increments and outputs, the FM layer.
        std::array<double, maxRunLength> noteHz{}, envelopeAmount{}, oscOneIncrement{}, oscTwoIncrement{},
            oscOne{}, oscTwo{};
        std::array<double, maxRunLength> modulatorIncrement{}, carrierIncrement{}, fmLayer{};
        std::array<float, maxRunLength> pulseWidth{};
        std::array<VoiceFilter::Coefficients, maxRunLength> coefficients{};
        std::array<float, maxRunLength> noteLevel{}, output{};
        std::array<float, maxRunLength> expressedCutoff{}; // MPE: the cutoff after pressure and slide
    };
    Run run;

    double sampleRate = 44100.0;
    bool lastPolyMode = true;
    std::atomic<double> displayFrequency{ 220.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoice)
};
