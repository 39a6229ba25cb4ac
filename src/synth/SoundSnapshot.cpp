/*
 * Captures, compares, reapplies and stores one whole sound: each processor parameter's normalised
 * value in host order, plus the preset settings that are not parameters. capture reads the
 * processor. applyTo writes back only what differs from a reference: parameters through host
 * gestures, and settings through the open editor and then a direct target. toValueTree stores
 * plain values keyed by parameter ID, and fromValueTree reads them back over a fallback, limiting
 * and snapping each one.
 */
#include "synth/SoundSnapshot.h"

#include "synth/PluginProcessor.h"
#include "synth/presets/DirectPresetSettingsTarget.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Identifier parameterType{ "PARAM" };

// Property names of the settings, the host state's names for the same values.
const juce::Identifier chorusLevelKey{ "CHORUSLEVEL" }, lfoFadeKey{ "LFOFADE" }, chaosKey{ "CHAOS" },
    arpOnKey{ "ARP_ISON" }, arpSyncKey{ "ARP_ISSYNC" }, arpSpeedKey{ "ARP_SPEED" },
    arpSpeedSyncKey{ "ARP_SPEEDSYNC" }, arpPatternKey{ "ARP_PATTERN" }, arpRangeKey{ "ARP_RANGE" };

// Exact comparison of the six arpeggiator fields as one group, so a change in any one of them
// re-sends all six through updateArp.
bool sameArpeggiator (const PresetSettings& a, const PresetSettings& b) noexcept
{
    return a.arpOn == b.arpOn && a.arpSync == b.arpSync && a.arpSpeed == b.arpSpeed &&
           a.arpSpeedSync == b.arpSpeedSync && a.arpPattern == b.arpPattern && a.arpRange == b.arpRange;
}

// Parameters that are not AudioProcessorParameterWithID get an empty ID.
juce::String idOf (const juce::AudioProcessorParameter* parameter)
{
    if (auto* withID = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
        return withID->getParameterID();
    return {};
}

// Leaves field unchanged when the property is missing or its text gives a value that is not finite
// or does not fit in a float. A stored 1e40, for example, is skipped and the fallback's value
// stays.
void readSetting (const juce::ValueTree& tree, const juce::Identifier& key, float& field)
{
    if (!tree.hasProperty (key))
        return;
    const double value = tree.getProperty (key).toString().getDoubleValue();
    if (std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max())
        field = (float) value;
}
} // namespace

SoundSnapshot SoundSnapshot::capture (const TestSynthAudioProcessor& processor)
{
    SoundSnapshot sound;
    const auto& parameters = processor.getParameters();
    sound.parameters.reserve ((size_t) parameters.size());
    for (auto* parameter : parameters)
        sound.parameters.push_back (parameter->getValue());

    sound.settings = processor.getPresetSettings();
    // Stores the level the chorus switch brings rather than the processor's current setting.
    sound.settings.chorus = processor.chorus.levelWhenOn();
    return sound;
}

void SoundSnapshot::applyTo (TestSynthAudioProcessor& processor, const SoundSnapshot& reference) const
{
    const auto& all = processor.getParameters();
    // Walks only the indices both the processor and this snapshot have, so a snapshot with fewer
    // or more parameters applies as far as both reach.
    for (int i = 0; i < all.size() && (size_t) i < parameters.size(); ++i)
    {
        const float value = parameters[(size_t) i];
        // Skips a value equal to the reference's at the same index, then one the parameter already
        // holds, so unchanged parameters send no gestures to the host.
        if ((size_t) i < reference.parameters.size() && reference.parameters[(size_t) i] == value)
            continue;
        auto* parameter = all[i];
        if (parameter->getValue() == value)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    const auto& s = settings;
    const auto& r = reference.settings;
    if (s.chorus != r.chorus)
        processor.chorus.setLevelWhenOn (s.chorus);

    // The open window's controls move (and write the processor through their own handlers), then the
    // values are written once more directly, so the processor holds them exactly even where a
    // control shows fewer steps than the value has.
    DirectPresetSettingsTarget direct (processor.lfoFadeTime, processor.chaosAmount, processor.arpeggiator);
    juce::Array<PresetSettingsTarget*> targets;
    // The editor goes first and the direct target last, so the direct writes are the final ones
    // the processor receives.
    if (auto* editor = dynamic_cast<PresetSettingsTarget*> (processor.getActiveEditor()))
        targets.add (editor);
    targets.add (&direct);

    for (auto* target : targets)
    {
        // Each setting is sent only when it differs from the reference, once to every target.
        if (s.lfoFade != r.lfoFade)
            target->setPresetLfoFade (s.lfoFade);
        if (s.chaos != r.chaos)
            target->setPresetChaos (s.chaos);
        if (!sameArpeggiator (s, r))
            target->updateArp (s.arpOn, s.arpSpeedSync, s.arpSync, s.arpSpeed, s.arpPattern, s.arpRange);
    }
}

bool SoundSnapshot::operator== (const SoundSnapshot& other) const noexcept
{
    const auto& a = settings;
    const auto& b = other.settings;
    return parameters == other.parameters && a.chorus == b.chorus && a.lfoFade == b.lfoFade &&
           a.chaos == b.chaos && sameArpeggiator (a, b);
}

juce::ValueTree SoundSnapshot::toValueTree (const juce::Identifier& type,
                                            const TestSynthAudioProcessor& processor) const
{
    juce::ValueTree tree (type);
    const auto& s = settings;
    tree.setProperty (chorusLevelKey, (double) s.chorus, nullptr);
    tree.setProperty (lfoFadeKey, (double) s.lfoFade, nullptr);
    tree.setProperty (chaosKey, (double) s.chaos, nullptr);
    tree.setProperty (arpOnKey, (double) s.arpOn, nullptr);
    tree.setProperty (arpSyncKey, (double) s.arpSync, nullptr);
    tree.setProperty (arpSpeedKey, (double) s.arpSpeed, nullptr);
    tree.setProperty (arpSpeedSyncKey, (double) s.arpSpeedSync, nullptr);
    tree.setProperty (arpPatternKey, (double) s.arpPattern, nullptr);
    tree.setProperty (arpRangeKey, (double) s.arpRange, nullptr);

    const auto& all = processor.getParameters();
    for (int i = 0; i < all.size() && (size_t) i < parameters.size(); ++i)
    {
        // Non-ranged parameters get no child, since no plain value can be derived for them.
        auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (all[i]);
        if (ranged == nullptr)
            continue;
        juce::ValueTree child (parameterType);
        child.setProperty ("id", idOf (ranged), nullptr);
        child.setProperty ("value", (double) ranged->convertFrom0to1 (parameters[(size_t) i]), nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

SoundSnapshot SoundSnapshot::fromValueTree (const juce::ValueTree& tree,
                                            const TestSynthAudioProcessor& processor,
                                            const SoundSnapshot& fallback)
{
    SoundSnapshot sound = fallback;
    const auto& all = processor.getParameters();
    // Resized to the processor's count so that index i matches all[i]; entries beyond the
    // fallback's length start at 0 and stay 0 when the tree has no value for them.
    sound.parameters.resize ((size_t) all.size(), 0.0f);

    for (int i = 0; i < all.size(); ++i)
    {
        auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (all[i]);
        if (ranged == nullptr)
            continue;
        // Children are matched by ID, not by position, so a tree written with the parameters in
        // another order still reads correctly.
        const auto child = tree.getChildWithProperty ("id", idOf (ranged));
        if (!child.isValid() || !child.hasProperty ("value"))
            continue;
        const double plain = child.getProperty ("value").toString().getDoubleValue();
        if (!std::isfinite (plain))
            continue;
        const auto& range = ranged->getNormalisableRange();
        // Limited before snapping: a stored 25 on a 0..20 range becomes 20, then lands on the
        // nearest legal step, then is normalised.
        const float limited = juce::jlimit (range.start, range.end, (float) plain);
        // As the parameter holds it: choices and stepped ranges land on a step.
        sound.parameters[(size_t) i] = ranged->convertTo0to1 (range.snapToLegalValue (limited));
    }

    auto& s = sound.settings;
    readSetting (tree, chorusLevelKey, s.chorus);
    readSetting (tree, lfoFadeKey, s.lfoFade);
    readSetting (tree, chaosKey, s.chaos);
    readSetting (tree, arpOnKey, s.arpOn);
    readSetting (tree, arpSyncKey, s.arpSync);
    readSetting (tree, arpSpeedKey, s.arpSpeed);
    readSetting (tree, arpSpeedSyncKey, s.arpSpeedSync);
    readSetting (tree, arpPatternKey, s.arpPattern);
    readSetting (tree, arpRangeKey, s.arpRange);
    // Applied after all the reads, so values taken from the tree and those kept from the fallback
    // are brought into the control ranges alike.
    s = s.limitedToControls();
    // A level of 0 or below is replaced by the fallback's level, or by 1 when that is not positive
    // either.
    if (s.chorus <= 0.0f) // the switch never brings silence
        s.chorus = fallback.settings.chorus > 0.0f ? fallback.settings.chorus : 1.0f;
    return sound;
}
