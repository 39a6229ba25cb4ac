#include "synth/PluginProcessor.h"

#include "synth/ParameterList.h"

TestSynthAudioProcessor::TestSynthAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParams())
{
}

TestSynthAudioProcessor::~TestSynthAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TestSynthAudioProcessor::createParams()
{
    return VireoParameters::createLayout();
}

void TestSynthAudioProcessor::prepareToPlay (double, int) {}

bool TestSynthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void TestSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* TestSynthAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void TestSynthAudioProcessor::parameterChanged (const juce::String&, float) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestSynthAudioProcessor();
}
