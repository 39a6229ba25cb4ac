#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Placeholder spine; replaced by the full processor.
class TestSynthAudioProcessor : public juce::AudioProcessor,
                                public juce::Timer,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    TestSynthAudioProcessor();
    ~TestSynthAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParams();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Vireo"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override {}

    juce::AudioProcessorValueTreeState apvts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSynthAudioProcessor)
};
