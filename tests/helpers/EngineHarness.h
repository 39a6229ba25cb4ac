#pragma once

// A stand-in for the synthesizer processor around a GlobalSynth: a plain processor that owns the
// "Parameters" tree with the 45 parameters, the settings the engine reads by reference, and the
// per-block duties the real processor performs before each engine block (battery level, reverb and
// chorus settings, beat clock, mono/poly switch). Header-only: only the synthesizer's tests use it.

#include "synth/engine/GlobalSynth.h"
#include "synth/ParameterList.h"
#include "synth/engine/SynthVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class EngineHarness : public juce::AudioProcessor
{
public:
    EngineHarness()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        , tree (*this, nullptr, "Parameters", VireoParameters::createLayout())
    {
        engine = std::make_unique<GlobalSynth> (
            *this, tree, sidechainOn, raw ("FILTERFREQ"), raw ("FILTERRES"), raw ("FILTEREG"),
            raw ("OSC1WAVETYPE"), raw ("OSC2WAVETYPE"), raw ("OSCMIX"), raw ("FEET"), raw ("FEET2"),
            raw ("MODDEST"), raw ("GLIDEMOD"), raw ("PITCHBEND"), raw ("LFOFREQ"), raw ("LFOMOD"),
            raw ("PWMMOD"), raw ("DETUNERANGE"), raw ("DETUNE2"), raw ("DETUNE"), raw ("FM"), raw ("SNAP"),
            raw ("ATTACK"), raw ("ATTACKS"), tempoBpm, raw ("DECAY"), raw ("SUSTAIN"), raw ("RELEASE"),
            raw ("DRIVE"), raw ("DRIVEONOFF"), raw ("VOLUME"), raw ("SLOPE"), raw ("VCFZ"), raw ("TIMINGZ"),
            raw ("BASSBOOST"), raw ("HIGHBOOST"), raw ("FXAMNT"), raw ("CONVAMNT"), raw ("SYNCLFO"),
            raw ("XFADEMOD"), lfoFadeTime, chaosAmount);
    }

    std::atomic<float>* raw (const char* id) { return tree.getRawParameterValue (id); }

    // Sets a parameter to a plain value (in its range) the way the editor would.
    void set (const char* id, float plainValue)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Sets a parameter to a normalised position 0..1.
    void setNormalised (const char* id, float value)
    {
        tree.getParameter (id)->setValueNotifyingHost (value);
    }

    void prepare (double sampleRate, int blockSize)
    {
        setRateAndBufferSizeDetails (sampleRate, blockSize);
        engine->prepareToPlay (sampleRate, blockSize);
        setMono (mono);
    }

    // The processor's mono/poly switch.
    void setMono (bool shouldBeMono)
    {
        mono = shouldBeMono;
        engine->voiceCount = mono ? 1 : GlobalSynth::numVoices;
        engine->modeValue = mono ? 0 : 1;
        engine->synthesiser.allNotesOff (1, true);
        engine->synthesiser.monoRouting = mono;

        for (auto* voice : engine->voices)
        {
            voice->polyMode = !mono;
            voice->oscData.glideFromLastNote = mono;
            voice->firstBlock = true;
        }
    }

    // One engine block with the processor's per-block hand-over; the sidechain key is keyBuffer
    // when given, otherwise the output buffer itself (as the processor passes it).
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                 juce::AudioBuffer<float>* keyBuffer = nullptr)
    {
        const float drift = raw ("DRIFTAMNT")->load();
        const float drain = juce::jlimit (0.0f, 1.0f, 1.0f - drift);
        engine->setBatteryLevel (drain * engine->bypassFade.getNextValue());
        engine->setDriftAmountNormalised (tree.getParameter ("DRIFTAMNT")->getValue());
        engine->setReverbCoefficients (raw ("REVTIME")->load(), raw ("REVAMNT")->load());
        engine->setChorusAmount (chorusAmount);
        engine->setBeatFrequency ((float) (tempoBpm / 60.0));
        engine->processBlock (buffer, midi, keyBuffer != nullptr ? *keyBuffer : buffer);
    }

    // Renders numSamples in blocks of blockSize into a fresh stereo buffer; events are placed at
    // their sample position in the whole render.
    juce::AudioBuffer<float> renderSamples (int numSamples, int blockSize,
                                            const juce::MidiBuffer& events = {})
    {
        juce::AudioBuffer<float> out (2, numSamples);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, numSamples - start);
            block.setSize (2, length, false, false, true);
            block.clear();
            midi.clear();
            midi.addEvents (events, start, length, -start);
            render (block, midi);

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, block, c, 0, length);
        }

        return out;
    }

    // Processor boilerplate.
    const juce::String getName() const override { return "EngineHarness"; }
    void prepareToPlay (double sampleRate, int blockSize) override { prepare (sampleRate, blockSize); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        render (buffer, midi);
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int sidechainOn = 0;
    double tempoBpm = 120.0;
    float lfoFadeTime = 0.0f;
    float chaosAmount = 0.0f;
    float chorusAmount = 0.0f;
    bool mono = false;

    juce::AudioProcessorValueTreeState tree;
    std::unique_ptr<GlobalSynth> engine;
};
