#pragma once

// Where a loaded preset sends its non-parameter settings. The synth editor takes this role while
// it is open (so its controls move and then write the processor's values themselves); without an
// editor the processor applies them directly (DirectPresetSettingsTarget). The chorus is not among
// them: the processor sets it the same way in both cases (ChorusSetting).
class PresetSettingsTarget
{
public:
    virtual ~PresetSettingsTarget() = default;

    // LFO fade control, 0..1.
    virtual void setPresetLfoFade (float value) = 0;
    // Chaos control, 0..1.
    virtual void setPresetChaos (float value) = 0;
    // The arpeggiator's six values: on/off, synced division index 0..9, sync switch, free speed
    // 0..1, pattern 0..4, range 0..3.
    virtual void updateArp (float isOn, float speedSync, float sync, float speed, float pattern,
                            float range) = 0;
};
