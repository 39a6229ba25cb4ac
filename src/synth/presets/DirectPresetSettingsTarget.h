#pragma once

#include "synth/arpeggiator/Arpeggiator.h"
#include "synth/presets/PresetSettings.h"
#include "synth/presets/PresetSettingsTarget.h"

// Applies a preset's non-parameter settings straight to the processor's values when no editor is
// there to take them: the standalone without its window, the render tool and the tests hear the
// preset as it was saved.
class DirectPresetSettingsTarget : public PresetSettingsTarget
{
public:
    // References to the processor's LFO fade and chaos values and its arpeggiator; they must
    // outlive this object.
    DirectPresetSettingsTarget (float& lfoFadeTime, float& chaosAmount, Arpeggiator& arp);

    // Upper end of the chaos control's range.
    static constexpr float maxChaos = PresetSettings::maxChaos;

    void setPresetLfoFade (float value) override;
    void setPresetChaos (float value) override;
    void updateArp (float isOn, float speedSync, float sync, float speed, float pattern,
                    float range) override;

private:
    float& lfoFade;
    float& chaos;
    Arpeggiator& arpeggiator;
};
