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
    // The setters raise the arpeggiator's bookkeeping flags (note-off burst, range rebuild).
    arpeggiator.setOn (isOn);
    arpeggiator.setSpeedSync (speedSync);
    arpeggiator.setSync (sync);
    arpeggiator.setSpeed (speed);
    arpeggiator.setPattern (pattern);
    arpeggiator.setRange (range);
}
