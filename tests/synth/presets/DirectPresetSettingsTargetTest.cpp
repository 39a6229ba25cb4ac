// Without an editor a preset's extra settings go straight to the processor, limited the way the
// editor's controls would limit them, so a hand-edited file cannot push them out of range.
#include "synth/presets/DirectPresetSettingsTarget.h"

#include <gtest/gtest.h>

TEST (DirectPresetSettingsTarget, ValuesAreLimitedLikeTheControls)
{
    struct Case
    {
        float in, fade, chaos;
    };
    const Case cases[] = {
        { 0.3f, 0.3f, 0.3f },
        { 0.9f, 0.9f, 0.65f },
        { 5.0f, 1.0f, 0.65f },
        { -2.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        float fade = -1.0f, chaos = -1.0f;
        Arpeggiator::Controls controls;
        Arpeggiator arpeggiator (controls);
        DirectPresetSettingsTarget target (fade, chaos, arpeggiator);
        target.setPresetLfoFade (c.in);
        target.setPresetChaos (c.in);
        EXPECT_FLOAT_EQ (fade, c.fade) << c.in;
        EXPECT_FLOAT_EQ (chaos, c.chaos) << c.in;
    }
}
