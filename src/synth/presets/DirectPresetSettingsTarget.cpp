#include "synth/presets/DirectPresetSettingsTarget.h"

DirectPresetSettingsTarget::DirectPresetSettingsTarget (float& chorusAmount, float& lfoFadeTime,
                                                        float& chaosAmount, Arpeggiator& arp)
    : chorus (chorusAmount)
    , lfoFade (lfoFadeTime)
    , chaos (chaosAmount)
    , arpeggiator (arp)
{
}

void DirectPresetSettingsTarget::setPresetLfoFade (float value)
{
    lfoFade = value;
}
void DirectPresetSettingsTarget::setPresetChaos (float value)
{
    chaos = value;
}
void DirectPresetSettingsTarget::setPresetChorus (float value)
{
    chorus = value;
}

void DirectPresetSettingsTarget::updateArp (float isOn, float speedSync, float sync, float speed,
                                            float pattern, float range)
{
    // The setters raise the arpeggiator's bookkeeping flags. Switching on or off sends a burst of
    // note-offs with the next block, so it is only done when the switch really changes: a preset
    // loaded just before a key is pressed must not cut that key.
    if (arpeggiator.getControls().isOn.load() != isOn)
        arpeggiator.setOn (isOn);
    arpeggiator.setSpeedSync (speedSync);
    arpeggiator.setSync (sync);
    arpeggiator.setSpeed (speed);
    arpeggiator.setPattern (pattern);
    arpeggiator.setRange (range);
}
