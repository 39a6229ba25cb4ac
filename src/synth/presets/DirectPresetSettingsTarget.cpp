#include "synth/presets/DirectPresetSettingsTarget.h"

DirectPresetSettingsTarget::DirectPresetSettingsTarget (float& lfoFadeTime, float& chaosAmount,
                                                        Arpeggiator& arp)
    : lfoFade (lfoFadeTime)
    , chaos (chaosAmount)
    , arpeggiator (arp)
{
}

// The values land where the editor's controls would put them: the LFO-fade control is a
// position 0..1, the chaos control's range ends at 0.65, the arpeggiator's switches are on or off
// and its division, pattern and range controls have steps.
void DirectPresetSettingsTarget::setPresetLfoFade (float value)
{
    lfoFade = PresetSettings::limitContinuous (value, 0.0f, 1.0f, lfoFade);
}
void DirectPresetSettingsTarget::setPresetChaos (float value)
{
    chaos = PresetSettings::limitContinuous (value, 0.0f, maxChaos, chaos);
}

void DirectPresetSettingsTarget::updateArp (float isOn, float speedSync, float sync, float speed,
                                            float pattern, float range)
{
    const auto& now = arpeggiator.getControls();
    isOn = PresetSettings::limitSwitch (isOn, now.isOn.load());
    speedSync = PresetSettings::limitStep (speedSync, PresetSettings::minSpeedSync,
                                           PresetSettings::maxSpeedSync, now.speedSync.load());
    sync = PresetSettings::limitSwitch (sync, now.sync.load());
    speed = PresetSettings::limitContinuous (speed, 0.0f, 1.0f, now.speed.load());
    pattern = PresetSettings::limitStep (pattern, 0.0f, PresetSettings::maxPattern, now.pattern.load());
    range = PresetSettings::limitStep (range, 0.0f, PresetSettings::maxRange, now.range.load());

    // The setters raise the arpeggiator's bookkeeping flags. Switching on or off sends a burst of
    // note-offs with the next block, so it is only done when the switch really changes: a preset
    // loaded just before a key is pressed must not cut that key.
    if (now.isOn.load() != isOn)
        arpeggiator.setOn (isOn);
    arpeggiator.setSpeedSync (speedSync);
    arpeggiator.setSync (sync);
    arpeggiator.setSpeed (speed);
    arpeggiator.setPattern (pattern);
    arpeggiator.setRange (range);
}
