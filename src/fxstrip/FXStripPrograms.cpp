/*
 * Holds a fixed table of named programs. Each program is a short list of parameter values in the
 * parameters' own units. apply walks every parameter of the processor. It converts the program's
 * value to 0..1 with the parameter's range, or uses the default when the program does not name
 * that parameter. It skips the mix parameter and any parameter already at its target. Each change
 * is sent as a begin, set and end gesture, so the host records it as an edit.
 */
#include "fxstrip/FXStripPrograms.h"

#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <vector>

namespace FXStripPrograms
{
namespace
{
struct Setting
{
    // Each setting keeps a reference to the parameter-ID string, so that string must outlive the
    // table.
    const juce::String& id;
    float value; // in the parameter's own units (Hz, seconds, dB, choice index)
};

struct Program
{
    const char* name;
    std::vector<Setting> settings; // parameters not named here take their defaults
};

const std::vector<Program>& programs()
{
    using namespace Global;
    // The table is a function-local static, built on the first call and shared by later ones.
    static const std::vector<Program> list{
        { "Default", {} },
        { "Warm Drive",
          { { driveAmtParamID, 6.0f },
            { cutoffParamID, 9000.0f },
            { darkParamID, 1.6f },
            { brightParamID, 0.8f } } },
        { "Speaker Room",
          { { speakerParamID, 1.0f },
            { driveAmtParamID, 3.0f },
            { cutoffParamID, 12000.0f },
            { reverbAmtParamID, 0.25f },
            { reverbLengthParamID, 0.4f } } },
        { "Synced Echo",
          { { delaySyncParamID, 1.0f },
            { delayLengthSParamID, 6.0f }, // a quarter note
            { delayAmtParamID, 0.25f },
            { reverbAmtParamID, 0.15f } } },
        { "Wide Chorus",
          { { chorusParamID, 0.8f }, { reverbAmtParamID, 0.2f }, { reverbLengthParamID, 0.6f } } },
    };
    return list;
}

float valueIn (const Program& program, const juce::RangedAudioParameter& parameter)
{
    // Linear search; if an ID appears twice in a program, the first entry wins.
    for (const auto& s : program.settings)
        if (s.id == parameter.paramID)
            return parameter.convertTo0to1 (s.value);
    // The default is already normalised, so it is on the same 0..1 scale as the converted values
    // above.
    return parameter.getDefaultValue();
}
} // namespace

int count()
{
    return (int) programs().size();
}

juce::String name (int index)
{
    return juce::isPositiveAndBelow (index, count()) ? juce::String (programs()[(size_t) index].name)
                                                     : juce::String();
}

void apply (int index, juce::AudioProcessorValueTreeState& parameters)
{
    if (!juce::isPositiveAndBelow (index, count()))
        return;
    const auto& program = programs()[(size_t) index];

    for (auto* p : parameters.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Parameters that are not ranged are skipped because they have no range to convert
        // through.
        if (parameter == nullptr || parameter->paramID == Global::mixParamID)
            continue;
        const float value = valueIn (program, *parameter);
        // An exact match skips the parameter, so unchanged parameters send the host no gesture.
        if (value == parameter->getValue())
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}
} // namespace FXStripPrograms
