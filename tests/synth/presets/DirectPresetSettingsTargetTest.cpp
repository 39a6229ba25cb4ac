// Without an editor a preset's extra settings go straight to the processor, limited the way the
// editor's controls would limit them, so a hand-edited file cannot push them out of range.
#include "synth/presets/DirectPresetSettingsTarget.h"

#include <gtest/gtest.h>

TEST (DirectPresetSettingsTarget, ValuesAreLimitedLikeTheControls)
{
    struct Case
    {
        float in, chorus, fade, chaos;
    };
    const Case cases[] = {
        { 0.3f, 0.3f, 0.3f, 0.3f },
        { 0.9f, 0.9f, 0.9f, 0.65f },
        { 5.0f, 1.0f, 1.0f, 0.65f },
        { -2.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        float chorus = -1.0f, fade = -1.0f, chaos = -1.0f;
        Arpeggiator::Controls controls;
        Arpeggiator arpeggiator (controls);
        DirectPresetSettingsTarget target (chorus, fade, chaos, arpeggiator);
        target.setPresetChorus (c.in);
        target.setPresetLfoFade (c.in);
        target.setPresetChaos (c.in);
        EXPECT_FLOAT_EQ (chorus, c.chorus) << c.in;
        EXPECT_FLOAT_EQ (fade, c.fade) << c.in;
        EXPECT_FLOAT_EQ (chaos, c.chaos) << c.in;
    }
}
