// The regenerate button on a real processor's panel: a click writes a new sound, dips the output,
// shows the busy icon for a moment, leaves the voice mode alone and the output level where the user
// put it (or below, by the trim of a loud sound).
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
    auto* volume = processor->apvts.getParameter ("VOLUME");
    const float userDb = volume->convertFrom0to1 (0.8f);
    EXPECT_NEAR (volume->convertFrom0to1 (normalised ("VOLUME")),
                 userDb + button.getRegenerator().getLastTrimDb(), 0.01f);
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

TEST_F (ReGenButtonTest, TheFollowUpKeepsTheDrawnChorusLevelAndTheFaderAgrees)
{
    // The regenerator draws a subtle chorus level (0 .. 0.1); the panel's follow-up must show it
    // on the on/off CHORUS fader without turning it into "off" or full level, whatever the fader
    // showed before.
    struct Case
    {
        float faderBefore; // CHORUS position before the click
        float drawn;       // chorus level the regenerator left
    };
    const Case cases[] = {
        { 0.0f, 0.03f }, { 0.0f, 0.07f }, { 1.0f, 0.03f }, { 1.0f, 0.07f }, { 1.0f, 0.0f }
    };
    openEditor();
    paintOnce();
    pump();
    auto& button = panel().regenerateButton;
    auto* fader = panel().getSlider ("CHORUS");
    ASSERT_NE (fader, nullptr);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor->prepareToPlay (44100.0, 256);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.faderBefore) + " " + juce::String (c.drawn));
        setNormalised ("CHORUS", c.faderBefore);
        processor->processBlock (buffer, midi);
        processor->chorusAmount = c.drawn;
        button.followUp();
        pump();
        processor->processBlock (buffer, midi);
        pump();
        const bool on = c.drawn > 0.0f;
        EXPECT_FLOAT_EQ (processor->chorusAmount, c.drawn);
        EXPECT_EQ (normalised ("CHORUS"), on ? 1.0f : 0.0f);
        EXPECT_EQ (fader->getValue(), on ? 1.0 : 0.0);
    }
}
