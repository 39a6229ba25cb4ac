/*
 * Drives the synthesizer's editor through simulated mouse and keyboard input, then checks both the
 * on-screen components and the processor state they feed. Most tests open the editor with the
 * fixture's openEditor, paintOnce and pump, reach controls through panel(), act with MouseDriver,
 * and compare normalised parameter values or processor fields. setNormalised plays the part of
 * host automation. Several tests close and reopen the window with editor.reset() to show that
 * theme, size, bypass and scope readers follow the processor rather than the window. Tests that
 * pick a wrapper type build their own processor right after setTypeOfNextNewPlugin, and one test
 * renders audio on a second thread while the window opens and closes.
 */
#include "common/Global.h"
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "helpers/TempFolder.h"
#include "synth/editor/PanelLayout.h"
#include "synth/editor/SurfaceStyle.h"
#include "synth/editor/ThemePalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// Fixture for the editor tests below; besides what EditorFixture gives, it offers one shortcut to
// the browser held by the panel's preset bar.
class TopLevelComponentTest : public EditorFixture
{
protected:
    // Returns a reference into the open panel, so it is only usable after openEditor() has built
    // one.
    PresetWindowMenu& presetBrowser() { return panel().presetBar->getBrowser(); }
};

namespace
{
// Points 2 pixels inside the top and bottom edges at the horizontal centre, so a drag between them
// covers almost the whole travel of a vertical control while each press still lands on the
// component.
juce::Point<float> nearTop (juce::Component& c)
{
    return { c.getWidth() * 0.5f, 2.0f };
}
juce::Point<float> nearBottom (juce::Component& c)
{
    return { c.getWidth() * 0.5f, c.getHeight() - 2.0f };
}
} // namespace

// Walks the layout table, so every fader listed in PanelLayout::sliders must exist on the panel,
// have the fixed 34 x 276 size at its table position and be a direct child of the panel.
TEST_F (TopLevelComponentTest, EveryFaderSitsAtItsSpotAndEditsItsParameter)
{
    openEditor();
    for (const auto& spot : PanelLayout::sliders)
    {
        SCOPED_TRACE (spot.parameterId);
        auto* slider = panel().getSlider (spot.parameterId);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getComponentID(), juce::String (spot.parameterId));
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (spot.x, spot.y, 34, 276));
        EXPECT_EQ (slider->getParentComponent(), &panel());

        // Bottom to top should reach normalised 1 and top to bottom 0, each within 0.02, which
        // shows that the full drag maps onto the full parameter range.
        MouseDriver::drag (*slider, nearBottom (*slider), nearTop (*slider));
        EXPECT_NEAR (normalised (spot.parameterId), 1.0f, 0.02f);
        MouseDriver::drag (*slider, nearTop (*slider), nearBottom (*slider));
        EXPECT_NEAR (normalised (spot.parameterId), 0.0f, 0.02f);

        // A double-click returns the control to the parameter's default.
        MouseDriver::doubleClick (*slider);
        // Compared in normalised terms, since getDefaultValue on a JUCE parameter returns the
        // normalised default.
        auto* parameter = processor->apvts.getParameter (spot.parameterId);
        EXPECT_NEAR (normalised (spot.parameterId), parameter->getDefaultValue(), 0.01f);
    }
}

TEST_F (TopLevelComponentTest, EverySwitchSitsAtItsSpotAndTogglesItsParameter)
{
    openEditor();
    for (const auto& spot : PanelLayout::switches)
    {
        SCOPED_TRACE (spot.parameterId);
        auto* button = panel().getSwitch (spot.parameterId);
        ASSERT_NE (button, nullptr);
        // Unlike faders, switches take their width and height from the table too.
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (spot.x, spot.y, spot.w, spot.h));
        const float before = normalised (spot.parameterId);
        MouseDriver::click (*button);
        // Exact equality: each switch is expected to flip between normalised 0 and 1, so from 0
        // one click gives 1 and a second gives 0 again.
        EXPECT_EQ (normalised (spot.parameterId), 1.0f - before);
        MouseDriver::click (*button);
        EXPECT_EQ (normalised (spot.parameterId), before);
    }
}

TEST_F (TopLevelComponentTest, CommandDragMovesAFaderFinely)
{
    openEditor();
    auto* slider = panel().getSlider ("FILTERRES");
    const auto from = slider->getLocalBounds().getCentre().toFloat();
    // A slow hand: 30 pixels upwards, one pixel per event.
    auto travel = [&] (juce::ModifierKeys mods)
    {
        MouseDriver::click (*slider, from);
        const float start = normalised ("FILTERRES");
        MouseDriver::drag (*slider, from, from.translated (0.0f, -30.0f), mods, 30);
        return normalised ("FILTERRES") - start;
    };
    const float plain = travel ({});
    const float fine = travel (juce::ModifierKeys::commandModifier);
    // With the command modifier the same 30 pixels must still move the value, but by less than a
    // quarter of the plain change, e.g. under 0.02 if the plain drag moved 0.08.
    EXPECT_GT (plain, 0.08f);
    EXPECT_GT (fine, 0.0f);
    EXPECT_LT (fine, plain * 0.25f);
}

TEST_F (TopLevelComponentTest, AlternatingFadersFollowTheirSwitches)
{
    // Each row pairs a switch with the two faders that share one spot: the first is shown while
    // the switch is off, the second while it is on.
    struct Case
    {
        const char* toggle;
        const char* shownWhenOff;
        const char* shownWhenOn;
    };
    const Case cases[] = { { "DETUNERANGE", "DETUNE2", "DETUNE" },
                           { "SNAP", "ATTACK", "ATTACKS" },
                           { "DELAYSYNC", "DELAYTIMEC", "DELAYTIME" },
                           { "SYNCLFO", "LFOFREQ", "RATES" } };
    openEditor();
    paintOnce();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.toggle);
        // Every toggle must start at 0; a different default stops the test here rather than
        // producing misleading visibility failures.
        ASSERT_EQ (normalised (c.toggle), 0.0f);
        EXPECT_TRUE (panel().getSlider (c.shownWhenOff)->isVisible());
        EXPECT_FALSE (panel().getSlider (c.shownWhenOn)->isVisible());

        MouseDriver::click (*panel().getSwitch (c.toggle));
        EXPECT_FALSE (panel().getSlider (c.shownWhenOff)->isVisible());
        EXPECT_TRUE (panel().getSlider (c.shownWhenOn)->isVisible());

        // A change from the host swaps them back.
        setNormalised (c.toggle, 0.0f);
        EXPECT_TRUE (panel().getSlider (c.shownWhenOff)->isVisible());
        EXPECT_FALSE (panel().getSlider (c.shownWhenOn)->isVisible());
    }
}

TEST_F (TopLevelComponentTest, LabelArtMatchesTheSyncSwitches)
{
    openEditor();
    paintOnce();
    // The label file name carries one flag per sync switch, l for SYNCLFO, d for DELAYSYNC and s
    // for SNAP, traced here as l0_d0_s0, then l1_d0_s1 after the two clicks, then l1_d1_s1 once
    // DELAYSYNC is set from the host side.
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l0_d0_s0.svg");
    MouseDriver::click (*panel().getSwitch ("SYNCLFO"));
    MouseDriver::click (*panel().getSwitch ("SNAP"));
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l1_d0_s1.svg");
    setNormalised ("DELAYSYNC", 1.0f);
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l1_d1_s1.svg");

    // DETUNERANGE does not change the file name; a separate range flag on the background tracks
    // it.
    EXPECT_FALSE (panel().background.getRangeFlag());
    MouseDriver::click (*panel().getSwitch ("DETUNERANGE"));
    EXPECT_TRUE (panel().background.getRangeFlag());
}

TEST_F (TopLevelComponentTest, PwmColumnShowsTheDimmedStandInUnlessOscillatorOneIsOnPwm)
{
    // The wave is set to 0.5 before the window opens, so the editor must pick the PWM column's
    // state from the stored value while it is built.
    setNormalised ("OSC1WAVETYPE", 0.5f);
    openEditor();
    pump();
    EXPECT_FALSE (panel().getSlider ("PWMMOD")->isVisible());
    EXPECT_TRUE (panel().pwmPlaceholder.isVisible());
    EXPECT_TRUE (panel().pwmShield.isVisible());
    // The dimmed placeholder shows value 0, not the hidden PWMMOD value.
    EXPECT_TRUE (panel().pwmPlaceholder.dimmed);
    EXPECT_EQ (panel().pwmPlaceholder.getValue(), 0.0);
    // The shield lies above the stand-in so the stand-in cannot be dragged.
    EXPECT_GT (panel().getIndexOfChildComponent (&panel().pwmShield),
               panel().getIndexOfChildComponent (&panel().pwmPlaceholder));

    auto* wave = panel().getSlider ("OSC1WAVETYPE");
    // Dragging top to bottom takes the wave to normalised 0, which the test treats as the PWM
    // setting: the real PWMMOD fader returns, and both placeholder and shield hide.
    MouseDriver::drag (*wave, nearTop (*wave), nearBottom (*wave));
    EXPECT_EQ (normalised ("OSC1WAVETYPE"), 0.0f);
    EXPECT_TRUE (panel().getSlider ("PWMMOD")->isVisible());
    EXPECT_FALSE (panel().pwmPlaceholder.isVisible());
    EXPECT_FALSE (panel().pwmShield.isVisible());
}

TEST_F (TopLevelComponentTest, ReadoutsFollowTheTouchedControlOnly)
{
    openEditor();
    paintOnce();
    // The readout belongs to the scope; its text and its veil and text levels are read directly.
    auto& readout = panel().scope->readout;

    auto* pitch = panel().getSlider ("PITCHBEND");
    MouseDriver::enter (*pitch);
    // Entering with the mouse is enough; no click is needed for the readout to name the control.
    EXPECT_EQ (readout.text, "PITCH: 00");
    EXPECT_FLOAT_EQ (readout.veilLevel, 0.65f);
    EXPECT_FLOAT_EQ (readout.textLevel, 1.0f);

    // A host or preset change elsewhere leaves the readout alone.
    setNormalised ("FILTERFREQ", 0.2f);
    EXPECT_EQ (readout.text, "PITCH: 00");

    auto* drive = panel().getSwitch ("DRIVEONOFF");
    MouseDriver::enter (*drive);
    // A click on the hovered switch updates the readout to the switch's new state.
    MouseDriver::click (*drive);
    EXPECT_EQ (readout.text, "DRIVE: OD");

    // Moving onto the background clears the text and drops both levels to 0, so the readout only
    // ever describes the control under the mouse.
    MouseDriver::enter (panel().background);
    EXPECT_TRUE (readout.text.isEmpty());
    EXPECT_EQ (readout.veilLevel, 0.0f);
    EXPECT_EQ (readout.textLevel, 0.0f);

    // The output volume and the velocity and sidechain buttons are not in the parameter tables,
    // yet they report in the readout the same way and write straight to processor fields.
    MouseDriver::enter (panel().volume.slider);
    EXPECT_EQ (readout.text, "OUTPUT: 0 dB");
    MouseDriver::enter (panel().velocityButton);
    EXPECT_EQ (readout.text, "VELOCITY: ON");
    MouseDriver::click (panel().velocityButton);
    EXPECT_EQ (readout.text, "VELOCITY: OFF");
    // Velocity starts on, so one click gives OFF and a velocityMode of 0.
    EXPECT_EQ (processor->velocityMode, 0);
    MouseDriver::click (panel().sidechainButton);
    EXPECT_EQ (readout.text, "SC: EXT");
    EXPECT_EQ (processor->sidechainOn, 1);
    // Leaving the last hovered control hides the veil, even though a click set the text.
    MouseDriver::exit (panel().sidechainButton);
    EXPECT_EQ (readout.veilLevel, 0.0f);
}

TEST_F (TopLevelComponentTest, ChorusFaderSoundAndPresetAgreeWithTheWindowOpen)
{
    // A preset's chorus level shows as On; Off and On again, from the fader or from the host, bring
    // the preset's level back, exactly as without a window.
    openEditor();
    paintOnce();
    pump();
    // Preparing the processor lets playing() call processBlock directly;
    // getPresetSettings().chorus then gives the level the sound actually uses.
    processor->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto playing = [&]
    {
        processor->processBlock (buffer, midi);
        return processor->getPresetSettings().chorus;
    };
    testhelpers::TempFolder temp;
    const auto preset = temp / "Chorus.tovu";
    // The preset holds only a Chorus level of 0.3, written in the XML layout that loadState reads
    // from a .tovu file.
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n<VRSY01>\r\n"
                            "<PARAM id=\"Chorus\"  value=\"0.3\"/> \r\n</VRSY01>");
    ASSERT_TRUE (processor->loadState (preset));
    pump();
    auto* chorus = panel().getSlider ("CHORUS");
    // A non-zero preset level shows the fader fully up (normalised 1, slider at its maximum) while
    // the sound keeps 0.3.
    EXPECT_EQ (normalised ("CHORUS"), 1.0f);
    EXPECT_EQ (chorus->getValue(), chorus->getMaximum());
    EXPECT_FLOAT_EQ (playing(), 0.3f);

    MouseDriver::drag (*chorus, nearTop (*chorus), nearBottom (*chorus));
    EXPECT_EQ (normalised ("CHORUS"), 0.0f);
    EXPECT_EQ (playing(), 0.0f);
    MouseDriver::drag (*chorus, nearBottom (*chorus), nearTop (*chorus));
    // Turning the fader back up restores 0.3 rather than full level, so the preset's level is
    // remembered across Off.
    EXPECT_FLOAT_EQ (playing(), 0.3f) << "the preset's level, not full level";

    setNormalised ("CHORUS", 0.0f); // host automation, the window open
    // The host's change must move the on-screen fader too, not only the sound.
    EXPECT_EQ (chorus->getValue(), chorus->getMinimum());
    EXPECT_EQ (playing(), 0.0f);
    setNormalised ("CHORUS", 1.0f);
    // The host path restores the same 0.3 when it sets 1.
    EXPECT_FLOAT_EQ (playing(), 0.3f);
}

TEST_F (TopLevelComponentTest, ThemesReachEveryThemedChild)
{
    openEditor();
    paintOnce();
    for (auto& button : panel().themeButtons)
    {
        // Each button's theme index is looked up from its name, not from its position in
        // themeButtons; a name that ThemePalette does not know fails the ASSERT_GE.
        const int index = ThemePalette::indexOfButton (button->getName());
        SCOPED_TRACE (button->getName());
        ASSERT_GE (index, 0);
        const auto& theme = ThemePalette::get (index);

        // One click must reach every themed child: the processor's stored theme, the readout text,
        // the look-and-feel, background, volume, scope, both dots and both pop-up panels' surface
        // colours.
        MouseDriver::click (*button);
        EXPECT_EQ (processor->colourTheme, index);
        EXPECT_EQ (panel().scope->readout.text, juce::String (theme.readout));
        EXPECT_EQ (panel().sliderLookAndFeel.getThemeIndex(), index);
        EXPECT_EQ (panel().background.getThemeIndex(), index);
        EXPECT_EQ (panel().volume.getThemeIndex(), index);
        // The scope's themeIndex is read with load(), as an atomic.
        EXPECT_EQ (panel().scope->themeIndex.load(), index);
        EXPECT_EQ (panel().dotLeft.colour, juce::Colour (theme.dotColour));
        EXPECT_EQ (panel().dotRight.colour, juce::Colour (theme.dotColour));
        EXPECT_EQ (panel().lfoFadePanel.getPanelColour(), juce::Colour (SurfaceStyle::get (index).surface));
        EXPECT_EQ (panel().chaosPanel.getPanelColour(), juce::Colour (SurfaceStyle::get (index).surface));
        for (auto& other : panel().themeButtons) // only the theme in use carries the ring
            EXPECT_EQ (other->isCurrent(), other.get() == button.get()) << other->getName();
        // The reset icon and the left bypass icon are expected to be light under every theme.
        EXPECT_TRUE (panel().resetButton.isLightIcon());
        EXPECT_TRUE (panel().bypassButtonLeft.isLightIcon());
    }
}

TEST_F (TopLevelComponentTest, ThemeAndSizeSurviveReopening)
{
    openEditor();
    paintOnce();
    MouseDriver::click (*panel().themeButtons[2]); // ORANGE
    // 1087 is half of 2174, so the stored scale becomes 0.5, both in guiScale and in the SIZE
    // property of the parameter state.
    editor->setSize (1087, 418);
    EXPECT_FLOAT_EQ (processor->guiScale, 0.5f);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor->apvts.state.getProperty ("SIZE")), 0.5);

    // Destroying the editor and opening a new one makes it read theme and size back from the
    // processor.
    editor.reset();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1087);
    // Height follows width by the 0.3845 factor, truncated: 1087 * 0.3845 = 417.95, so 417.
    EXPECT_EQ (editor->getHeight(), static_cast<int> (1087 * 0.3845f));
    paintOnce();
    // The button at position 2 carries theme index 3, so positions in themeButtons and palette
    // indices differ.
    EXPECT_EQ (panel().background.getThemeIndex(), 3);
}

TEST_F (TopLevelComponentTest, ResizingKeepsTheAspectWithinItsLimits)
{
    openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    struct Case
    {
        int w, h, expectedW;
    };
    // A request that is too large clamps to width 2174 and one that is too small rises to 838,
    // while 1500 x 200 keeps its width and takes its height from the aspect ratio.
    const Case cases[] = { { 5000, 2000, 2174 }, { 100, 40, 838 }, { 1500, 200, 1500 } };
    for (const auto& c : cases)
    {
        // The flags mark the bottom and right edges as the ones being dragged, so the top-left
        // corner stays put.
        constrainer->setBoundsForComponent (editor.get(), { 0, 0, c.w, c.h }, false, false, true, true);
        SCOPED_TRACE (c.w);
        EXPECT_NEAR (editor->getWidth(), c.expectedW, 2);
        EXPECT_NEAR (static_cast<float> (editor->getWidth()) / static_cast<float> (editor->getHeight()),
                     PanelLayout::aspectRatio, 0.01f);
        // The scope stays on its design rectangle at every size.
        const float s = static_cast<float> (editor->getWidth()) / 2174.0f;
        EXPECT_NEAR (panel().scope->getX(), 78.0f * s, 1.0f);
        EXPECT_NEAR (panel().scope->getWidth(), 378.0f * s, 1.0f);
    }
    // A state with a wild size still opens within the limits.
    editor.reset();
    // A scale of 40 is written straight into the processor before the editor opens; the editor
    // must still open at the 2174 maximum.
    processor->guiScale = 40.0f;
    openEditor();
    EXPECT_EQ (editor->getWidth(), 2174);
}

// A host that sizes the plug-in's view to its own unshown window (1 x 1, or a toolbar's height)
// without asking the editor's limits first: the editor keeps the player's size and asks for it
// again, and a usable size from the host is taken as it is.
TEST_F (TopLevelComponentTest, AHostSizeBelowTheLimitsIsRefusedAndThePlayersSizeAskedFor)
{
    // Starts from scale 0.5, which is width 1087.
    processor->guiScale = 0.5f;
    openEditor();
    paintOnce();
    // The window's one-off nudge (a pixel wider and back, for the scope) is a size change of its own:
    // let it happen first so it cannot fall between a host's tries below.
    for (int waited = 0; waited < 3000 && panel().sizeNudgePending; waited += 20)
        pump (20);
    // The wait above allows up to 3 seconds in 20 ms steps; if the nudge is still pending after
    // that, the test fails here.
    ASSERT_FALSE (panel().sizeNudgePending);
    // The player's size at scale 0.5 is 1087 x 417.
    const juce::Point<int> playersSize{ 1087, static_cast<int> (1087 * 0.3845f) };
    juce::Component host; // stands in for the plug-in wrapper's view, which sets the editor's bounds
    // With a plain parent component holding the editor, the setBounds calls below act like a host
    // resizing it.
    host.addAndMakeVisible (*editor);

    struct Case
    {
        int w, h;
        juce::Point<int> expected;
    };
    // 837 x 321 is refused and 838 x 322 is taken as it is, so the smallest usable size lies
    // between them; every refused case expects 1087 x 417 back.
    const Case cases[] = { { 1, 1, playersSize },
                           { 1, 35, playersSize },
                           { 837, 321, playersSize },
                           { 838, 322, { 838, 322 } },
                           { 1500, 577, { 1500, 577 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // Each case restarts from the player's size and scale, so one case's outcome cannot carry
        // into the next.
        editor->setBounds (0, 0, 1087, static_cast<int> (1087 * 0.3845f));
        processor->guiScale = 0.5f;
        editor->setBounds (0, 0, c.w, c.h);
        // A refused size is put right by a queued request: wait for it (a loaded machine may take a while).
        for (int waited = 0; waited < 3000 && editor->getWidth() != c.expected.x; waited += 20)
            pump (20);
        // One more pump after the width matches lets any further queued size change land before
        // height and scale are checked.
        pump (20);
        EXPECT_EQ (editor->getWidth(), c.expected.x);
        EXPECT_EQ (editor->getHeight(), c.expected.y);
        // For a size that is taken, the scale follows the width, e.g. 838 / 2174 ≈ 0.3855; for a
        // refused size it stays 0.5.
        EXPECT_NEAR (processor->guiScale, static_cast<float> (c.expected.x) / 2174.0f, 0.001f)
            << "only a usable size becomes the player's size";
    }

    // A host that insists wins after a few tries rather than fighting forever.
    for (int i = 0; i < EditorSizeKeeper::maxRequestsInARow + 2; ++i)
    {
        editor->setBounds (0, 0, 1, 35);
        for (int waited = 0; waited < 1500 && editor->getWidth() == 1; waited += 20)
            pump (20); // refused: the keeper's request brings the player's size back
    }
    EXPECT_EQ (editor->getWidth(), 1);
    // The editor is taken out of the local parent before that parent goes out of scope.
    host.removeChildComponent (editor.get());
}

TEST_F (TopLevelComponentTest, BypassTwiceEndsWhereItStarted)
{
    openEditor();
    paintOnce();
    // Bypass sets the processor flag, shows the cover and marks the scope as covered; a click on
    // the cover clears all three.
    MouseDriver::click (panel().bypassButtonLeft);
    EXPECT_TRUE (processor->bypassed.load());
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    EXPECT_TRUE (panel().scope->covered);

    MouseDriver::click (panel().bypassOverlay, { 20.0f, 20.0f });
    EXPECT_FALSE (processor->bypassed.load());
    EXPECT_FALSE (panel().bypassOverlay.isVisible());
    EXPECT_FALSE (panel().scope->covered);

    // The link on the cover shows the updates notice in the window (there is no page to open, and
    // nothing outside the program is started) and does not end the bypass; a click on the notice
    // or Escape closes it.
    MouseDriver::click (panel().bypassButtonRight);
    auto& notice = panel().bypassOverlay.notice;
    // The same sequence runs twice, once closing the notice by click and once by Escape; for
    // Escape, keyPressed must return true.
    for (const bool byKey : { false, true })
    {
        SCOPED_TRACE (byKey ? "Escape" : "click");
        MouseDriver::click (panel().bypassOverlay.link);
        EXPECT_TRUE (notice.isVisible());
        EXPECT_EQ (notice.getTitle(), Global::updatesNoticeTitle);
        EXPECT_TRUE (notice.getText().contains ("no download page"));
        // The notice must lie inside the cover and be the topmost component at its own centre, so
        // clicks there reach it.
        EXPECT_TRUE (panel().bypassOverlay.getLocalBounds().contains (notice.getBounds()));
        EXPECT_EQ (panel().bypassOverlay.getComponentAt (notice.getBounds().getCentre()), &notice);
        if (byKey)
            EXPECT_TRUE (notice.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
            MouseDriver::click (notice);
        EXPECT_FALSE (notice.isVisible());
        EXPECT_TRUE (processor->bypassed.load());
    }
}

TEST_F (TopLevelComponentTest, TheShopLinkTellsThereIsNoShopInTheWindow)
{
    openEditor();
    paintOnce();
    auto& browser = presetBrowser();
    // The browser is made visible by hand; the shop notice must appear above it and leave it open
    // once the notice closes.
    browser.setVisible (true);
    browser.shopButton.triggerClick();
    pump();
    auto& notice = panel().shopNotice;
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getTitle(), Global::shopNoticeTitle);
    EXPECT_TRUE (notice.getText().contains ("no online shop"));
    EXPECT_EQ (notice.getBounds(), PanelLayout::shopNotice);
    EXPECT_EQ (panel().getComponentAt (notice.getBounds().getCentre()), &notice) << "above the browser";
    MouseDriver::click (notice);
    EXPECT_FALSE (notice.isVisible());
    EXPECT_TRUE (browser.isVisible());
}

TEST_F (TopLevelComponentTest, AWindowOpenedOnABypassedSynthShowsTheCover)
{
    // Bypassed, window closed and opened again: the cover is there, so its click ends the bypass
    // instead of a bypass button bypassing a second time.
    openEditor();
    paintOnce();
    MouseDriver::click (panel().bypassButtonLeft);
    ASSERT_TRUE (processor->bypassed.load());
    // Closing the window leaves the processor bypassed.
    editor.reset();

    openEditor();
    paintOnce();
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    EXPECT_TRUE (panel().scope->covered);
    // The cover must be the component found over the right bypass button, so a click there reaches
    // the cover and not the button.
    EXPECT_EQ (panel().getComponentAt (panel().bypassButtonRight.getBounds().getCentre()),
               &panel().bypassOverlay);
    MouseDriver::click (panel().bypassOverlay, { 20.0f, 20.0f });
    EXPECT_FALSE (processor->bypassed.load());
    EXPECT_FALSE (panel().bypassOverlay.isVisible());
    EXPECT_FALSE (panel().scope->covered);

    // And a window opened on a synthesizer that is not bypassed has no cover.
    editor.reset();
    openEditor();
    paintOnce();
    EXPECT_FALSE (panel().bypassOverlay.isVisible());
    // Without a cover, the right bypass button bypasses directly.
    MouseDriver::click (panel().bypassButtonRight);
    EXPECT_TRUE (processor->bypassed.load());
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
}

TEST_F (TopLevelComponentTest, ResetReturnsEveryParameterToItsDefault)
{
    openEditor();
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
    // Cleared first, so the later check proves that the reset click requested the fade.
    processor->fadeRequested = false;
    juce::File selected;
    // The panel reports the preset it chose through this callback; the test only records the file.
    panel().presetFileSelected = [&] (const juce::File& f) { selected = f; };

    MouseDriver::click (panel().resetButton);
    EXPECT_TRUE (processor->fadeRequested.load());
    EXPECT_EQ (selected.getFileName(), "00 INIT.tovu");

    // Defaults, then the initial preset on top when it is installed.
    TestSynthAudioProcessor expected;
    // A fresh processor loads the same file to give the reference values; both are the same class,
    // so their parameters compare by index.
    expected.loadState (selected);
    const auto& got = processor->getParameters();
    const auto& want = expected.getParameters();
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i]->getValue(), want[i]->getValue(), 1.0e-6f) << got[i]->getName (40);
}

TEST_F (TopLevelComponentTest, PopUpPanelsOpenFromTheirTogglesAndCloseOnTheFace)
{
    openEditor();
    paintOnce();
    // Opening chaos closes the LFO fade panel.
    MouseDriver::click (panel().lfoFadeToggle);
    EXPECT_TRUE (panel().lfoFadePanel.isVisible());
    MouseDriver::click (panel().chaosToggle);
    EXPECT_TRUE (panel().chaosPanel.isVisible());
    EXPECT_FALSE (panel().lfoFadePanel.isVisible()) << "one pop-up at a time";

    auto& chaos = panel().chaosPanel.slider;
    // A drag from the chaos slider's left end to its right end is expected to give a chaosAmount
    // of exactly 0.65.
    MouseDriver::drag (chaos, { 1.0f, 5.0f }, { chaos.getWidth() - 1.0f, 5.0f });
    pump();
    EXPECT_FLOAT_EQ (processor->chaosAmount, 0.65f);
    MouseDriver::click (panel().lfoFadeToggle);
    auto& fade = panel().lfoFadePanel.slider;
    // A drag from the fade slider's right end to its middle is expected to give an lfoFadeTime of
    // about 0.5.
    MouseDriver::drag (fade, { fade.getWidth() - 1.0f, 5.0f }, { fade.getWidth() * 0.5f, 5.0f });
    EXPECT_NEAR (processor->lfoFadeTime, 0.5f, 0.02f);

    // A click on the panel background, away from both panels, closes whichever one is open.
    MouseDriver::click (panel().background, { 1000.0f, 450.0f });
    EXPECT_FALSE (panel().lfoFadePanel.isVisible());
    EXPECT_FALSE (panel().chaosPanel.isVisible());
}

TEST_F (TopLevelComponentTest, OnePopUpAtATimeAndEscapeClosesIt)
{
    openEditor();
    paintOnce();
    // Casting to juce::Component calls the one-argument keyPressed overload, not the listener form
    // with an originating component that is used elsewhere in this file.
    auto& face = static_cast<juce::Component&> (panel());
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    // Each opener, and what it opens.
    struct Opener
    {
        const char* name;
        std::function<void()> open;
        juce::Component* popup;
    };
    // Each entry opens its pop-up with a click; the table lets every ordered pair, 16 in all, be
    // tried.
    const Opener openers[] = {
        { "LFO fade", [&] { MouseDriver::click (panel().lfoFadeToggle); }, &panel().lfoFadePanel },
        { "chaos", [&] { MouseDriver::click (panel().chaosToggle); }, &panel().chaosPanel },
        { "arpeggiator", [&] { MouseDriver::click (panel().arpButton); }, &panel().arpPanel },
        { "MIDI CC", [&] { MouseDriver::click (panel().midiCCButton); }, &panel().midiCCPanel },
    };
    // Counts how many of the four pop-ups are visible.
    const auto shown = [&]
    {
        int count = 0;
        for (const auto& o : openers)
            count += o.popup->isVisible() ? 1 : 0;
        return count;
    };

    for (const auto& first : openers)
    {
        for (const auto& second : openers)
        {
            SCOPED_TRACE (juce::String (first.name) + " then " + second.name);
            first.open();
            ASSERT_TRUE (first.popup->isVisible());
            // When first and second are the same entry, the second click closes the pop-up and
            // none is shown; otherwise only second's pop-up remains.
            second.open(); // the same opener again closes its pop-up
            EXPECT_EQ (second.popup->isVisible(), &first != &second);
            EXPECT_EQ (shown(), &first != &second ? 1 : 0);
            // The arpeggiator and MIDI CC buttons show their active state exactly while their
            // panel is open.
            EXPECT_EQ (panel().arpButton.active, panel().arpPanel.isVisible());
            EXPECT_EQ (panel().midiCCButton.active, panel().midiCCPanel.isVisible());

            // Escape returns true when it closed a pop-up and false when none was open; either
            // way, nothing is shown after it.
            EXPECT_EQ (face.keyPressed (escape), &first != &second) << "consumed only when it closes one";
            EXPECT_EQ (shown(), 0);
        }
    }
    // A letter key on the face is not consumed.
    EXPECT_FALSE (face.keyPressed (juce::KeyPress ('a')));
}

// A plain TEST without the fixture, since each case builds its own processor after choosing the
// wrapper type.
TEST (TopLevelComponentAudioOutput, TheStandaloneSaysSoWhenNothingCanBeHeard)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool watches;
    };
    const Case cases[] = { { juce::AudioProcessor::wrapperType_Standalone, true },
                           { juce::AudioProcessor::wrapperType_VST3, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.watches ? "standalone" : "plug-in");
        // The wrapper type goes back to Undefined right after construction, so processors created
        // later are not affected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        TestSynthAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
        auto& notice = panel.audioOutputNotice;

        // Here no audio device is open at all (no standalone holder): the standalone says so at once.
        EXPECT_EQ (notice.isVisible(), c.watches);
        // Plug-in builds keep the notice hidden and skip the rest.
        if (!c.watches)
            continue;
        EXPECT_EQ (notice.getBounds(), PanelLayout::audioOutputNotice);
        // The notice must stay clear of the scope and the CONVAMNT switch, and its settings button
        // must lie inside it.
        EXPECT_FALSE (notice.getBounds().intersects (PanelLayout::scope));
        EXPECT_FALSE (notice.getBounds().intersects (panel.getSwitch ("CONVAMNT")->getBounds()));
        EXPECT_TRUE (notice.getLocalBounds().contains (notice.settingsButton.getBounds()));
        EXPECT_EQ (panel.getComponentAt (notice.getBounds().getCentre()), &notice);

        int settingsOpened = 0;
        // openSettings is replaced by a counter, so the click can be checked without opening any
        // settings window.
        notice.openSettings = [&] { ++settingsOpened; };
        MouseDriver::click (notice.settingsButton);
        EXPECT_EQ (settingsOpened, 1);

        // It follows the output as it comes and goes.
        bool open = true;
        // outputIsOpen is replaced so check() can be driven both ways without a real device.
        notice.outputIsOpen = [&] { return open; };
        notice.check();
        EXPECT_FALSE (notice.isVisible());
        open = false;
        notice.check();
        EXPECT_TRUE (notice.isVisible());
    }
}

TEST (TopLevelComponentKeyboard, HeldNotesEndWhenTheWindowLosesTheKeyboard)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TestSynthAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::vector<juce::MidiMessage> sent;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
    // Keyboard notes are captured here instead of being sent on.
    panel.deliverKeyboardMidi = [&] (const juce::MidiMessage& m) { sent.push_back (m); };

    // How the window can lose the keyboard with keys still down (their key-up then goes elsewhere).
    const std::pair<const char*, std::function<void()>> losses[] = {
        { "the panel loses the focus", [&] { panel.focusLost (juce::Component::focusChangedByMouseClick); } },
        { "a child had it",
          [&] { panel.focusOfChildComponentChanged (juce::Component::focusChangedDirectly); } },
        { "the window closes", [&] { editor.reset(); } },
    };
    // The window-close entry comes last: it destroys the panel, so the loop breaks before touching
    // the panel again.
    for (const auto& [name, lose] : losses)
    {
        SCOPED_TRACE (name);
        sent.clear();
        // 'a' and 'j' give one note-on each, for notes 48 and 59.
        panel.keyPressed (juce::KeyPress ('a'), &panel);
        panel.keyPressed (juce::KeyPress ('j'), &panel);
        ASSERT_EQ (sent.size(), 2u);
        lose();
        ASSERT_EQ (sent.size(), 4u);
        for (size_t i = 2; i < 4; ++i)
            EXPECT_TRUE (sent[i].isNoteOff());
        // Summed so that the order of the two note-offs does not matter: 48 + 59 = 107.
        EXPECT_EQ (sent[2].getNoteNumber() + sent[3].getNoteNumber(), 48 + 59);
        if (editor == nullptr)
            break;
        // A second loss with no key down sends nothing.
        lose(); // nothing is held any more
        EXPECT_EQ (sent.size(), 4u);
    }
}

TEST_F (TopLevelComponentTest, ControlsReportTheirHostParameter)
{
    openEditor();
    // Controls bound to a parameter return their APVTS parameter's host index; controls without
    // one return -1.
    EXPECT_EQ (editor->getControlParameterIndex (*panel().getSlider ("FILTERFREQ")),
               processor->apvts.getParameter ("FILTERFREQ")->getParameterIndex());
    EXPECT_EQ (editor->getControlParameterIndex (*panel().getSwitch ("SNAP")),
               processor->apvts.getParameter ("SNAP")->getParameterIndex());
    EXPECT_EQ (editor->getControlParameterIndex (panel().volume.slider), -1);
    EXPECT_EQ (editor->getControlParameterIndex (panel().resetButton), -1); // "RES" is no parameter
    EXPECT_EQ (editor->getControlParameterIndex (panel().background), -1);
}

TEST (TopLevelComponentKeyboard, LettersPlayNotesOnlyInTheStandaloneProgram)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool plays;
    };
    // Only the standalone plays; VST3 and LV2 send nothing.
    const Case cases[] = { { juce::AudioProcessor::wrapperType_Standalone, true },
                           { juce::AudioProcessor::wrapperType_VST3, false },
                           { juce::AudioProcessor::wrapperType_LV2, false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        TestSynthAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
        std::vector<juce::MidiMessage> sent;
        panel.deliverKeyboardMidi = [&] (const juce::MidiMessage& m) { sent.push_back (m); };

        EXPECT_EQ (panel.playsComputerKeyboard(), c.plays);
        EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a'), &panel)); // never consumed
        // The repeated key-down for 'a' adds no second note-on, so the four messages are note-ons
        // for 'a' (48) and 'p' (63) and their two note-offs.
        panel.keyPressed (juce::KeyPress ('a'), &panel);                // auto-repeat
        panel.keyPressed (juce::KeyPress ('p'), &panel);
        panel.keyPressed (juce::KeyPress ('z'), &panel); // not a note key
        // keyStateChanged with no key down releases every held note.
        panel.keyStateChanged (false, &panel);           // nothing is held any more

        if (!c.plays)
        {
            EXPECT_TRUE (sent.empty());
            continue;
        }
        ASSERT_EQ (sent.size(), 4u);
        EXPECT_TRUE (sent[0].isNoteOn());
        EXPECT_EQ (sent[0].getNoteNumber(), 48);
        EXPECT_EQ (sent[0].getVelocity(), 127);
        // Note-ons go out at velocity 127 on MIDI channel 1.
        EXPECT_EQ (sent[0].getChannel(), 1);
        EXPECT_TRUE (sent[1].isNoteOn());
        EXPECT_EQ (sent[1].getNoteNumber(), 63);
        EXPECT_TRUE (sent[2].isNoteOff());
        EXPECT_TRUE (sent[3].isNoteOff());
    }
}

TEST_F (TopLevelComponentTest, ScopeFeedRunsOnlyWhileTheWindowIsOpen)
{
    // Audio keeps running on its own thread while the window opens and closes: the window's scope is
    // the feed's only reader, the ring moves only while it is open, and nothing trips over the
    // changes of reader.
    constexpr int blockSize = 256;
    // The audio thread runs at 48 kHz with 256-sample blocks and sleeps 1 ms between blocks.
    processor->prepareToPlay (48000.0, blockSize);
    std::atomic<bool> running{ true };
    std::atomic<int> blocksRendered{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            for (int b = 0; running; ++b)
            {
                buffer.clear();
                midi.clear();
                // Every 40th block starts a note, cycling through 12 notes upward from 48, so
                // there is sound to feed the scope.
                if (b % 40 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (b / 40) % 12, 1.0f), 0);
                processor->processBlock (buffer, midi);
                ++blocksRendered;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    // Waits until the audio thread has rendered a few more blocks.
    const auto waitForBlocks = [&] (int blocks)
    {
        // Reads the atomic counter once to set the target, then pumps in 5 ms steps until the
        // audio thread passes it.
        const int target = blocksRendered + blocks;
        while (blocksRendered < target)
            pump (5);
    };
    // The ring is referenced once and read across every open and close cycle.
    const auto& ring = processor->visualization.ringBuffer;

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        EXPECT_EQ (processor->visualization.getNumReaders(), 0);
        waitForBlocks (3);
        // With no reader, the write position must not move over three more blocks.
        const int closedAt = ring.getWritePosition();
        waitForBlocks (3);
        EXPECT_EQ (ring.getWritePosition(), closedAt) << "fed with the window closed";

        openEditor();
        // Opening the editor registers the scope as the single reader.
        EXPECT_EQ (processor->visualization.getNumReaders(), 1);
        paintOnce();
        // After a paint, three blocks must move the write position.
        const int openedAt = ring.getWritePosition();
        waitForBlocks (3);
        EXPECT_NE (ring.getWritePosition(), openedAt) << "not fed with the window open";
        // Closing drops the reader, which the next round's first check confirms.
        editor.reset();
    }

    running = false;
    // The thread is stopped and joined before the final check, so no block runs during it.
    audio.join();
    EXPECT_EQ (processor->visualization.getNumReaders(), 0);
}
