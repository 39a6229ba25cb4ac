#include "synth/presets/DirectPresetSettingsTarget.h"

DirectPresetSettingsTarget::DirectPresetSettingsTarget (float& chorusAmount, float& lfoFadeTime,
                                                        float& chaosAmount, Arpeggiator& arp)
    : chorus (chorusAmount)
    , lfoFade (lfoFadeTime)
    , chaos (chaosAmount)
    , arpeggiator (arp)
{
}

// The values land where the editor's controls would put them: the LFO-fade and chorus controls are
// positions 0..1, the chaos control's range ends at 0.65.
void DirectPresetSettingsTarget::setPresetLfoFade (float value)
{
    lfoFade = juce::jlimit (0.0f, 1.0f, value);
}
void DirectPresetSettingsTarget::setPresetChaos (float value)
{
    chaos = juce::jlimit (0.0f, maxChaos, value);
}
void DirectPresetSettingsTarget::setPresetChorus (float value)
{
    chorus = juce::jlimit (0.0f, 1.0f, value);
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
