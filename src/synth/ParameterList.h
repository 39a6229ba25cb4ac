#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The synthesizer's 45 automatable parameters, declared once. The host sees them in table order;
// the learn list addresses them by number for the MIDI CC map, the listener and the replay in
// prepareToPlay.
namespace VireoParameters
{
enum class Kind
{
    floating,
    choice
};

struct Spec
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, skew; // float range; unused for choices
    bool symmetricSkew;
    float defaultValue;           // plain value, or the default index for a choice
    std::initializer_list<const char*> choices;
};

inline constexpr int numParameters = 45;

// Parameters in host order (the row number is the host index).
const std::array<Spec, numParameters>& specs();

// Index of an ID in host order, or -1.
int hostIndexOf (const juce::String& id);

// Builds the parameter objects in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace VireoParameters

// Learn list: FILTERFREQ, FILTERRES, then the other 43 IDs in host order.
extern const std::array<juce::String, VireoParameters::numParameters> iParametri;

// Names of the six arpeggiator values that travel through parameterChanged without being tree IDs.
extern const std::array<juce::String, 6> iParametriArp;
