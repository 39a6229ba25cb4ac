/*
 * Decides whether the live parameters and settings still match the current preset file. reload
 * parses the file once into expected values by host index and expected settings, and caches the
 * file's path, size and time along with the parameter count. isEdited reloads whenever any of
 * these change, then compares within small tolerances. Parameters and settings the file does not
 * mention are never compared.
 */
#include "synth/presets/EditedPresetCheck.h"

#include "synth/presets/PresetWriter.h"

#include <cmath>

namespace
{
// Values are written with enough digits to come back within this; a touch moves them far more.
constexpr float parameterTolerance = 1.0e-5f;
constexpr float settingTolerance = 1.0e-3f;

bool differs (float a, float b, float tolerance)
{
    return std::abs (a - b) > tolerance;
}
} // namespace

void EditedPresetCheck::reload (const juce::File& preset,
                                const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    file = preset;
    fileTime = preset.getLastModificationTime();
    fileSize = preset.getSize();
    parameterCount = parameters.size();
    // Every entry starts empty and the settings are reset, so an unreadable file or an unmatched
    // parameter leaves nothing to compare.
    expected.assign (static_cast<size_t> (parameters.size()), std::nullopt);
    expectedSettings = {};

    const auto entries = PresetReader::readEntries (preset);
    readable = entries.has_value();
    if (!readable)
        return;

    juce::StringArray names;
    // Names are cut to PresetWriter::maxNameLength before assignParameters matches the file's
    // entries against them.
    for (auto* parameter : parameters)
        names.add (parameter->getName (PresetWriter::maxNameLength));
    for (const auto& assignment : PresetReader::assignParameters (*entries, names))
    {
        auto* parameter = parameters[assignment.hostIndex];
        float value = juce::jlimit (0.0f, 1.0f, assignment.value);
        // Stepped parameters land on their nearest step when loaded.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            value = ranged->convertTo0to1 (ranged->convertFrom0to1 (value));
        // For a parameter with three steps, a stored 0.3 snaps to 0.5 here, so it still compares
        // equal with the loaded value.
        expected[static_cast<size_t> (assignment.hostIndex)] = value;
    }
    expectedSettings = PresetReader::readSettings (*entries);
}

bool EditedPresetCheck::isEdited (const juce::File& preset,
                                  const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                  const PresetSettings& settings)
{
    // Any change of path, parameter count, size or modification time rebuilds the expected values
    // before comparing.
    if (preset != file || parameters.size() != parameterCount || preset.getSize() != fileSize ||
        preset.getLastModificationTime() != fileTime)
        reload (preset, parameters);
    if (!readable)
        return false;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& value = expected[static_cast<size_t> (i)];
        if (!value.has_value())
            continue;
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]))
            if (withId->paramID == ignoredParameterId)
                continue;
        if (differs (parameters[i]->getValue(), *value, parameterTolerance))
            return true;
    }

    const auto& s = expectedSettings;
    const std::pair<const std::optional<float>*, float> plain[] = {
        { &s.lfoFade, settings.lfoFade },
        { &s.chorus, settings.chorus },
    };
    for (const auto& [fileValue, now] : plain)
        if (fileValue->has_value() && differs (juce::jlimit (0.0f, 1.0f, **fileValue), now, settingTolerance))
            return true;
    if (s.chaos.has_value() &&
        differs (juce::jlimit (0.0f, PresetSettings::maxChaos, *s.chaos), settings.chaos, settingTolerance))
        return true;

    if (s.hasArpeggiator)
    {
        const float now[] = { settings.arpOn != 0.0f ? 1.0f : 0.0f,
                              settings.arpSpeedSync,
                              settings.arpSync,
                              settings.arpSpeed,
                              settings.arpPattern,
                              settings.arpRange };
        for (size_t i = 0; i < s.arpeggiator.size(); ++i)
        {
            if (!s.arpeggiator[i].has_value())
                continue;
            float fileValue = *s.arpeggiator[i];
            // The on switch is reduced to 0 or 1 on both sides, so a stored 0.7 and a live 1.0
            // count as the same.
            if (i == 0)
                fileValue = fileValue != 0.0f ? 1.0f : 0.0f;
            if (differs (fileValue, now[i], settingTolerance))
                return true;
        }
    }
    else if (settings.arpOn != 0.0f) // files from before the arpeggiator load with it off
        return true;
    return false;
}
