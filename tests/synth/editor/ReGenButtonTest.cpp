// The regenerate button on a real processor's panel: a click writes a new sound, dips the output,
// shows the busy icon for a moment, and leaves the output level and voice mode alone.
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "synth/editor/PanelLayout.h"

#include <gtest/gtest.h>

using ReGenButtonTest = EditorFixture;

TEST_F (ReGenButtonTest, AClickWritesANewSoundAndRunsThePanelsFollowUp)
{
    openEditor();
    paintOnce();
    pump();
    auto& button = panel().regenerateButton;
    EXPECT_EQ (button.getBounds(), PanelLayout::regenerateButton);
    EXPECT_TRUE (button.isLightIcon());

    setNormalised ("VOLUME", 0.8f);
    setNormalised ("MONOPOLYSLIDER", 0.0f);
    std::vector<float> before;
    for (auto* parameter : processor->getParameters())
        before.push_back (parameter->getValue());

    MouseDriver::enter (button);
    EXPECT_EQ (panel().getScope()->readout.text, "RE-GEN");
    EXPECT_TRUE (panel().getScope()->readout.isShown());

    processor->fadeRequested = false;
    MouseDriver::click (button);
    EXPECT_TRUE (processor->fadeRequested.load());
    EXPECT_TRUE (button.isPressed());
    EXPECT_FALSE (panel().getScope()->readout.isShown());
    EXPECT_FALSE (button.getRegenerator().isBusy());

    int changed = 0;
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        changed += parameters[i]->getValue() != before[static_cast<size_t> (i)] ? 1 : 0;
    EXPECT_GE (changed, 8);
    EXPECT_NEAR (normalised ("VOLUME"), 0.8f, 1e-5f);
    EXPECT_EQ (normalised ("MONOPOLYSLIDER"), 0.0f);

    // The faders follow the new values through their attachments.
    pump();
    auto* attack = panel().getSlider ("ATTACK");
    ASSERT_NE (attack, nullptr);
    EXPECT_NEAR (attack->valueToProportionOfLength (attack->getValue()), normalised ("ATTACK"), 1e-4);

    // The busy icon goes back after the button's timer.
    pump (3 * ReGenButton::pressedMs);
    EXPECT_FALSE (button.isPressed());

    MouseDriver::exit (button);
    EXPECT_FALSE (button.isHovered());
}

TEST_F (ReGenButtonTest, SuccessiveClicksAlternateTheEnvelopeFlags)
{
    openEditor();
    paintOnce();
    auto& button = panel().regenerateButton;
    for (int click = 1; click <= 4; ++click)
    {
        MouseDriver::click (button);
        EXPECT_EQ (button.getRegenerator().getFlagA(), click % 2 == 1) << click;
        EXPECT_EQ (button.getRegenerator().getFlagC(), click % 2 == 1) << click;
    }
}
