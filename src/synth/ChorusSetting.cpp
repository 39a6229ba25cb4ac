/*
 * Splits the chorus amount in two: the host switch "CHORUS", which counts as on from 0.5, and a
 * level held atomically and mirrored into the tree's levelProperty, so the level survives while
 * the switch is off. amount() joins the two, and set and restore split a stored amount back into
 * both.
 */
#include "synth/ChorusSetting.h"

#include "common/RestoredParameterValues.h"

#include <cmath>

namespace
{
const juce::String switchID{ "CHORUS" };
}

ChorusSetting::ChorusSetting (juce::AudioProcessorValueTreeState& s)
    : state (s)
    , switchParameter (s.getParameter (switchID))
    , switchValue (s.getRawParameterValue (switchID))
{
    jassert (switchParameter != nullptr && switchValue != nullptr);
}

float ChorusSetting::amount() const noexcept
{
    return switchValue->load() >= 0.5f ? level.load() : 0.0f;
}

void ChorusSetting::set (float storedAmount)
{
    if (!std::isfinite (storedAmount))
        return;

    const bool on = storedAmount > 0.0f;
    // A stored 1.4 gives level 1 with the switch on; 0 or less gives defaultLevel with the switch
    // off.
    setLevel (on ? juce::jmin (storedAmount, 1.0f) : defaultLevel);
    setSwitch (on);
}

void ChorusSetting::restore (float storedAmount, const juce::var& storedLevel)
{
    // Read first: the stored level may be the tree's own property, which set() overwrites.
    const auto value = RestoredParameterValues::parseNumber (storedLevel.toString());
    set (storedAmount);
    if (amount() > 0.0f)
        return;

    // The chorus ended off, but a stored level in (0, 1] still becomes the level used when it is
    // switched on again.
    if (value.has_value() && *value > 0.0 && *value <= 1.0)
        setLevel ((float) *value);
}

void ChorusSetting::setLevelWhenOn (float newLevel)
{
    if (std::isfinite (newLevel) && newLevel > 0.0f && newLevel <= 1.0f)
        setLevel (newLevel);
}

void ChorusSetting::setLevel (float newLevel)
{
    level.store (newLevel);
    state.state.setProperty (levelProperty, (double) newLevel, nullptr);
}

void ChorusSetting::setSwitch (bool on)
{
    const float target = on ? 1.0f : 0.0f;
    // An unchanged switch sends no host gesture.
    if (switchParameter->getValue() == target)
        return;
    switchParameter->beginChangeGesture();
    switchParameter->setValueNotifyingHost (target);
    switchParameter->endChangeGesture();
}
