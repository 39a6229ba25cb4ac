/*
 * Holds the single table of the synthesizer's parameters in host order and builds the parameter
 * layout from it. Choice rows become AudioParameterChoice with their default used as an index; the
 * other rows become AudioParameterFloat over a NormalisableRange. hostIndexOf maps an id back to
 * its position in the table. Two lists follow: iParametri puts FILTERFREQ and FILTERRES first and
 * the remaining ids after them in table order, and iParametriArp names six ids that are not in the
 * table.
 */
#include "synth/ParameterList.h"

namespace VireoParameters
{
namespace
{
// Short aliases keep each table row on one line.
constexpr Kind F = Kind::floating;
constexpr Kind C = Kind::choice;

// Row fields are: id, display name, kind, start, end, interval, skew, symmetric skew, default,
// choice names. For choice rows the range fields are unused and the default is a choice index; for
// example, OSC1WAVETYPE's 3 selects Saw.
const std::array<Spec, numParameters> table { {
    { "OSC1WAVETYPE", "OSC1 Wave", C, 0, 0, 0, 1, false, 3, { "PWM", "Pulse", "Square", "Saw", "Tri" } },
    { "OSC2WAVETYPE", "OSC2 Wave", C, 0, 0, 0, 1, false, 2, { "Noise", "Pulse", "Square", "Saw", "Tri" } },
    { "OSCMIX", "XFade", F, 0.0f, 1.0f, 0.0f, 1.0f, false, 1.0f, {} },
    { "DETUNERANGE", "Mode Pitch", C, 0, 0, 0, 1, false, 0, { "+/-1 semitone", "+/-1 oct" } },
    { "FEET", "OSC1 Oct", C, 0, 0, 0, 1, false, 2, { "32", "16", "8", "4" } },
    { "FEET2", "OSC2 Oct", C, 0, 0, 0, 1, false, 2, { "32", "16", "8", "4" } },
    { "MODDEST", "Target LFO", C, 0, 0, 0, 1, false, 0, { "Filter", "OSC1" } },
    { "GLIDEMOD", "Gliss", F, 0.0f, 1.0f, 0.0f, 0.33f, false, 0.0f, {} },
    { "PITCHBEND", "OSC1 Pitch", F, -1.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, {} },
    { "LFOFREQ", "LFO SPD", F, 0.3f, 4.0f, 0.0f, 0.33f, false, 0.3f, {} },
    { "LFOMOD", "LFO Depth", F, 0.0f, 1.0f, 0.0f, 0.4f, false, 0.0f, {} },
    { "PWMMOD", "SPD PWM", F, 0.2f, 4.5f, 0.0f, 0.333f, false, 0.2f, {} },
    { "DETUNE", "OSC2 Pitch", F, -1.0f, 1.0f, 1.0f / 12.0f, 1.0f, true, 0.0f, {} },
    { "FM", "FM", F, 0.0f, 1.0f, 0.0f, 1.0f, true, 0.5f, {} },
    { "ATTACK", "Attack", F, 0.015f, 3.2f, 0.0f, 0.4f, false, 0.015f, {} },
    { "DECAY", "Decay", F, 0.02f, 18.0f, 0.0f, 0.333f, false, 0.02f, {} },
    { "SUSTAIN", "Sustain", F, 0.00001f, 1.0f, 0.0f, 1.3f, false, 1.0f, {} },
    { "RELEASE", "Release", F, 0.034f, 10.0f, 0.0f, 0.333f, false, 0.034f, {} },
    { "SNAP", "Attack Sync", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "DRIVE", "Drive Amount", F, 1.0f, 30.0f, 0.0f, 1.125f, false, 1.0f, {} },
    { "VOLUME", "Output", F, -192.0f, 4.765f, 0.0f, 7.5f, false, 0.0f, {} },
    { "MONOPOLYSLIDER", "Mono/Poly", C, 0, 0, 0, 1, false, 1, { "Mono", "Poly" } },
    { "FILTERFREQ", "Filter Cutoff", F, 60.0f, 18000.0f, 0.0f, 0.26f, false, 18000.0f, {} },
    { "FILTERRES", "Filter Resonance", F, 0.0f, 1.0f, 0.0f, 1.0f, false, 0.0f, {} },
    { "FILTEREG", "Filter EG Depth", F, 0.0f, 1.0f, 0.01f, 1.0f, false, 0.0f, {} },
    { "SLOPE", "Key Follow", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "VCFZ", "Sidechain Amount", F, 0.0f, 1.0f, 0.0f, 1.25f, false, 0.0f, {} },
    { "TIMINGZ", "Sidechain Routing", C, 0, 0, 0, 1, false, 1, { "Post", "Pre" } },
    { "BASSBOOST", "Dark", F, 0.1f, 10.0f, 0.0f, 0.29f, false, 1.0f, {} },
    { "HIGHBOOST", "Bright", F, 0.1f, 10.0f, 0.0f, 0.29f, false, 1.0f, {} },
    { "DRIFTAMNT", "Battery", F, 0.0f, 1.0f, 0.0f, 12.0f, false, 1.0f, {} },
    { "FXAMNT", "Delay Amount", F, 0.0f, 0.4f, 0.0f, 1.0f, false, 0.0f, {} },
    { "REVAMNT", "Reverb Amount", F, 0.0f, 0.8f, 0.0f, 1.0f, false, 0.0f, {} },
    { "CONVAMNT", "Speaker", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "DRIVEONOFF", "Mode Drive", C, 0, 0, 0, 1, false, 1, { "OD", "Circuit" } },
    { "CHORUS", "Chorus", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "DELAYSYNC", "Delay Sync", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "DELAYTIME", "Delay Time Sync'd", F, 1.0f, 8.0f, 1.0f, 1.0f, true, 1.0f, {} },
    { "DELAYTIMEC", "Delay Time Free", F, 0.05f, 1.0f, 0.0f, 1.0f, true, 0.05f, {} },
    { "REVTIME", "Reverb Length", F, 0.25f, 1.0f, 0.0f, 0.66f, true, 0.25f, {} },
    { "DETUNE2", "Pitch OSC2", F, -1.0f, 1.0f, 0.0f, 1.0f, true, 0.0f, {} },
    { "RATES", "LFO Rate Sync'd", F, 1.0f, 6.0f, 1.0f, 1.0f, true, 1.0f, {} },
    { "SYNCLFO", "LFO Sync", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "XFADEMOD", "xFade Modulation", C, 0, 0, 0, 1, false, 0, { "Off", "On" } },
    { "ATTACKS", "Attack Sync'd", F, 1.0f, 10.0f, 1.0f, 1.0f, true, 1.0f, {} },
} };
} // namespace

const std::array<Spec, numParameters>& specs()
{
    return table;
}

// Linear, case-sensitive search that returns -1 for an unknown id; for example, FILTERFREQ gives
// 22.
int hostIndexOf (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == table[(size_t) i].id)
            return i;
    return -1;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : table)
    {
        // Every parameter carries version hint 1.
        const juce::ParameterID pid { spec.id, 1 };

        if (spec.kind == Kind::choice)
        {
            juce::StringArray choices;
            // Names are added in table order, so choice index 0 is the first listed name.
            for (auto* c : spec.choices)
                choices.add (c);
            // The cast turns the stored default into the initial choice index.
            layout.add (std::make_unique<juce::AudioParameterChoice> (pid, spec.name, choices,
                                                                      (int) spec.defaultValue));
        }
        else
        {
            // For example, PITCHBEND runs from -1 to 1 in steps of 0.01 with skew 1, which makes
            // it linear; an interval of 0 makes the range continuous.
            const juce::NormalisableRange<float> range { spec.start, spec.end, spec.interval, spec.skew,
                                                         spec.symmetricSkew };
            layout.add (std::make_unique<juce::AudioParameterFloat> (pid, spec.name, range, spec.defaultValue));
        }
    }

    return layout;
}
} // namespace VireoParameters

namespace
{
// The first two slots are reserved, and every other id fills the list from index 2 on in table
// order, so OSC1WAVETYPE lands at 2 and OSC2WAVETYPE at 3.
std::array<juce::String, VireoParameters::numParameters> makeLearnList()
{
    std::array<juce::String, VireoParameters::numParameters> list;
    list[0] = "FILTERFREQ";
    list[1] = "FILTERRES";
    size_t next = 2;
    for (const auto& spec : VireoParameters::specs())
    {
        const juce::String id { spec.id };
        if (id != "FILTERFREQ" && id != "FILTERRES")
            list[next++] = id;
    }
    return list;
}
} // namespace

// Built once during static initialisation, from the table defined earlier in this file.
const std::array<juce::String, VireoParameters::numParameters> iParametri = makeLearnList();

const std::array<juce::String, 6> iParametriArp { "speed", "speedSync", "isOn", "sync", "pattern", "range" };
