// The regenerate button on a real processor's panel: a click writes a new sound, dips the output,
// shows the busy icon for a moment, leaves the voice mode alone and the output level where the user
// put it (or below, by the trim of a loud sound).
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "helpers/TempFolder.h"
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

TEST_F (ReGenButtonTest, TheRegeneratedChorusSetsFaderAndLevelTogether)
{
    // The regenerator draws a subtle chorus level (0 .. 0.1): the CHORUS fader shows it as on, and
    // switching the fader off and on again brings that level back, not full level.
    openEditor();
    paintOnce();
    pump();
    auto& button = panel().regenerateButton;
    button.getRegenerator().setPeakMeter ([] (const PatchLevelProbe::Sound&) { return 0.25f; });
    auto* fader = panel().getSlider ("CHORUS");
    ASSERT_NE (fader, nullptr);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor->prepareToPlay (44100.0, 256);
    const auto nearTop = juce::Point<float> (fader->getWidth() * 0.5f, 2.0f);
    const auto nearBottom = juce::Point<float> (fader->getWidth() * 0.5f, fader->getHeight() - 2.0f);

    int withChorus = 0;
    for (int click = 0; click < 12; ++click)
    {
        SCOPED_TRACE (click);
        setNormalised ("CHORUS", (float) (click % 2)); // whatever the fader showed before
        MouseDriver::click (button);
        pump();
        processor->processBlock (buffer, midi);
        const float level = processor->getPresetSettings().chorus;
        ASSERT_LE (level, 0.1f);
        EXPECT_EQ (normalised ("CHORUS"), level > 0.0f ? 1.0f : 0.0f);
        EXPECT_EQ (fader->getValue(), level > 0.0f ? 1.0 : 0.0);
        if (level <= 0.0f)
            continue;
        ++withChorus;

        MouseDriver::drag (*fader, nearTop, nearBottom);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (processor->getPresetSettings().chorus, 0.0f);
        MouseDriver::drag (*fader, nearBottom, nearTop);
        processor->processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (processor->getPresetSettings().chorus, level);
    }
    EXPECT_GE (withChorus, 10) << "only the rare wild path leaves the chorus as it was";
}

TEST_F (ReGenButtonTest, TheLevelTrimBelongsToTheRegeneratedSoundOnly)
{
    // A loud new sound is turned down from the user's output level. Reopening the window, saving
    // and restoring the session must not make the trim the user's level (trims would pile up), and
    // the next preset plays at the user's level again.
    auto* volume = processor->apvts.getParameter ("VOLUME");
    const auto outputDb = [&] { return volume->convertFrom0to1 (volume->getValue()); };
    const auto setOutputDb = [&] (float dB) { setNormalised ("VOLUME", volume->convertTo0to1 (dB)); };
    const auto regenerateLoud = [&]
    {
        auto& button = panel().regenerateButton;
        button.getRegenerator().setPeakMeter ([] (const PatchLevelProbe::Sound&) { return 2.0f; });
        MouseDriver::click (button);
        pump();
    };
    const float trimmed = -6.0f - 1.0f - 6.0206f; // +6 dBFS down to -1 dBFS, from -6 dB
    testhelpers::TempFolder temp;
    const auto preset = temp / "Plain.tovu";
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n<VRSY01>\r\n"
                            "<PARAM id=\"OSC1 Wave\"  value=\"0.5\"/> \r\n</VRSY01>");

    openEditor();
    paintOnce();
    setOutputDb (-6.0f);
    regenerateLoud();
    EXPECT_NEAR (outputDb(), trimmed, 0.01f);

    editor.reset(); // a new window, a new button
    openEditor();
    paintOnce();
    regenerateLoud();
    EXPECT_NEAR (outputDb(), trimmed, 0.01f) << "counted from the user's level again";

    // The session saved with the trim in place and opened again.
    juce::MemoryBlock session;
    processor->getStateInformation (session);
    editor.reset();
    processor = std::make_unique<TestSynthAudioProcessor>();
    processor->setStateInformation (session.getData(), (int) session.getSize());
    volume = processor->apvts.getParameter ("VOLUME");
    openEditor();
    paintOnce();
    regenerateLoud();
    EXPECT_NEAR (outputDb(), trimmed, 0.01f);

    // A preset replaces the regenerated sound: the user's level comes back, with or without a window.
    ASSERT_TRUE (processor->loadState (preset));
    EXPECT_NEAR (outputDb(), -6.0f, 0.01f);
    regenerateLoud();
    editor.reset();
    ASSERT_TRUE (processor->loadState (preset));
    EXPECT_NEAR (outputDb(), -6.0f, 0.01f);

    // A level the user set after the trim is the user's own and stays.
    openEditor();
    paintOnce();
    regenerateLoud();
    setOutputDb (-20.0f);
    ASSERT_TRUE (processor->loadState (preset));
    EXPECT_NEAR (outputDb(), -20.0f, 0.01f);
}
