#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "synth/editor/PanelLayout.h"
#include "synth/editor/ThemePalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using TopLevelComponentTest = EditorFixture;

namespace
{
juce::Point<float> nearTop (juce::Component& c)
{
    return { c.getWidth() * 0.5f, 2.0f };
}
juce::Point<float> nearBottom (juce::Component& c)
{
    return { c.getWidth() * 0.5f, c.getHeight() - 2.0f };
}
} // namespace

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

        MouseDriver::drag (*slider, nearBottom (*slider), nearTop (*slider));
        EXPECT_NEAR (normalised (spot.parameterId), 1.0f, 0.02f);
        MouseDriver::drag (*slider, nearTop (*slider), nearBottom (*slider));
        EXPECT_NEAR (normalised (spot.parameterId), 0.0f, 0.02f);

        // A double-click returns the control to the parameter's default.
        MouseDriver::doubleClick (*slider);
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
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (spot.x, spot.y, spot.w, spot.h));
        const float before = normalised (spot.parameterId);
        MouseDriver::click (*button);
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
    EXPECT_GT (plain, 0.08f);
    EXPECT_GT (fine, 0.0f);
    EXPECT_LT (fine, plain * 0.25f);
}

TEST_F (TopLevelComponentTest, AlternatingFadersFollowTheirSwitches)
{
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
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l0_d0_s0.svg");
    MouseDriver::click (*panel().getSwitch ("SYNCLFO"));
    MouseDriver::click (*panel().getSwitch ("SNAP"));
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l1_d0_s1.svg");
    setNormalised ("DELAYSYNC", 1.0f);
    EXPECT_EQ (panel().background.getLabelDocumentName(), "labels_l1_d1_s1.svg");

    EXPECT_FALSE (panel().background.getRangeFlag());
    MouseDriver::click (*panel().getSwitch ("DETUNERANGE"));
    EXPECT_TRUE (panel().background.getRangeFlag());
}

TEST_F (TopLevelComponentTest, PwmColumnShowsTheDimmedStandInUnlessOscillatorOneIsOnPwm)
{
    setNormalised ("OSC1WAVETYPE", 0.5f);
    openEditor();
    pump();
    EXPECT_FALSE (panel().getSlider ("PWMMOD")->isVisible());
    EXPECT_TRUE (panel().pwmPlaceholder.isVisible());
    EXPECT_TRUE (panel().pwmShield.isVisible());
    EXPECT_TRUE (panel().pwmPlaceholder.dimmed);
    EXPECT_EQ (panel().pwmPlaceholder.getValue(), 0.0);
    // The shield lies above the stand-in so the stand-in cannot be dragged.
    EXPECT_GT (panel().getIndexOfChildComponent (&panel().pwmShield),
               panel().getIndexOfChildComponent (&panel().pwmPlaceholder));

    auto* wave = panel().getSlider ("OSC1WAVETYPE");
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
    auto& readout = panel().scope->readout;

    auto* pitch = panel().getSlider ("PITCHBEND");
    MouseDriver::enter (*pitch);
    EXPECT_EQ (readout.text, "PITCH: 00");
    EXPECT_FLOAT_EQ (readout.veilLevel, 0.65f);
    EXPECT_FLOAT_EQ (readout.textLevel, 1.0f);

    // A host or preset change elsewhere leaves the readout alone.
    setNormalised ("FILTERFREQ", 0.2f);
    EXPECT_EQ (readout.text, "PITCH: 00");

    auto* drive = panel().getSwitch ("DRIVEONOFF");
    MouseDriver::enter (*drive);
    MouseDriver::click (*drive);
    EXPECT_EQ (readout.text, "DRIVE: OD");

    MouseDriver::enter (panel().background);
    EXPECT_TRUE (readout.text.isEmpty());
    EXPECT_EQ (readout.veilLevel, 0.0f);
    EXPECT_EQ (readout.textLevel, 0.0f);

    MouseDriver::enter (panel().volume.slider);
    EXPECT_EQ (readout.text, "OUTPUT: 0 dB");
    MouseDriver::enter (panel().velocityButton);
    EXPECT_EQ (readout.text, "VELOCITY: ON");
    MouseDriver::click (panel().velocityButton);
    EXPECT_EQ (readout.text, "VELOCITY: OFF");
    EXPECT_EQ (processor->velocityMode, 0);
    MouseDriver::click (panel().sidechainButton);
    EXPECT_EQ (readout.text, "SC: EXT");
    EXPECT_EQ (processor->sidechainOn, 1);
    MouseDriver::exit (panel().sidechainButton);
    EXPECT_EQ (readout.veilLevel, 0.0f);
}

TEST_F (TopLevelComponentTest, ChorusFaderWritesTheChorusLevelOnlyAfterTheFirstPaint)
{
    processor->chorusAmount = 0.3f;
    openEditor();
    pump();
    EXPECT_FLOAT_EQ (processor->chorusAmount, 0.3f);
    paintOnce();
    auto* chorus = panel().getSlider ("CHORUS");
    MouseDriver::drag (*chorus, nearBottom (*chorus), nearTop (*chorus));
    EXPECT_FLOAT_EQ (processor->chorusAmount, 1.0f);
}

TEST_F (TopLevelComponentTest, ThemesReachEveryThemedChild)
{
    openEditor();
    paintOnce();
    for (auto& button : panel().themeButtons)
    {
        const int index = ThemePalette::indexOfButton (button->getName());
        SCOPED_TRACE (button->getName());
        ASSERT_GE (index, 0);
        const auto& theme = ThemePalette::get (index);

        MouseDriver::click (*button);
        EXPECT_EQ (processor->colourTheme, index);
        EXPECT_EQ (panel().scope->readout.text, juce::String (theme.readout));
        EXPECT_EQ (panel().sliderLookAndFeel.getThemeIndex(), index);
        EXPECT_EQ (panel().background.getThemeIndex(), index);
        EXPECT_EQ (panel().volume.getThemeIndex(), index);
        EXPECT_EQ (panel().scope->themeIndex.load(), index);
        EXPECT_EQ (panel().dotLeft.colour, juce::Colour (theme.dotColour));
        EXPECT_EQ (panel().dotRight.colour, juce::Colour (theme.dotColour));
        EXPECT_EQ (panel().lfoFadePanel.getPanelColour(), juce::Colour (theme.panelColour));
        EXPECT_EQ (panel().chaosPanel.getPanelColour(), juce::Colour (theme.panelColour));
        EXPECT_TRUE (panel().resetButton.isLightIcon());
        EXPECT_TRUE (panel().bypassButtonLeft.isLightIcon());
    }
}

TEST_F (TopLevelComponentTest, ThemeAndSizeSurviveReopening)
{
    openEditor();
    paintOnce();
    MouseDriver::click (*panel().themeButtons[2]); // ORANGE
    editor->setSize (1087, 418);
    EXPECT_FLOAT_EQ (processor->guiScale, 0.5f);
    EXPECT_DOUBLE_EQ (static_cast<double> (processor->apvts.state.getProperty ("SIZE")), 0.5);

    editor.reset();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1087);
    EXPECT_EQ (editor->getHeight(), static_cast<int> (1087 * 0.3845f));
    paintOnce();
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
    const Case cases[] = { { 5000, 2000, 2174 }, { 100, 40, 838 }, { 1500, 200, 1500 } };
    for (const auto& c : cases)
    {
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
    processor->guiScale = 40.0f;
    openEditor();
    EXPECT_EQ (editor->getWidth(), 2174);
}

TEST_F (TopLevelComponentTest, BypassTwiceEndsWhereItStarted)
{
    openEditor();
    paintOnce();
    MouseDriver::click (panel().bypassButtonLeft);
    EXPECT_TRUE (processor->bypassed.load());
    EXPECT_TRUE (panel().bypassOverlay.isVisible());
    EXPECT_TRUE (panel().scope->covered);

    MouseDriver::click (panel().bypassOverlay, { 20.0f, 20.0f });
    EXPECT_FALSE (processor->bypassed.load());
    EXPECT_FALSE (panel().bypassOverlay.isVisible());
    EXPECT_FALSE (panel().scope->covered);

    // The link on the cover opens the updates page and does not end the bypass.
    MouseDriver::click (panel().bypassButtonRight);
    juce::URL opened;
    panel().bypassOverlay.link.openPage = [&] (const juce::URL& u) { opened = u; };
    MouseDriver::click (panel().bypassOverlay.link);
    EXPECT_FALSE (opened.isEmpty());
    EXPECT_TRUE (processor->bypassed.load());
}

TEST_F (TopLevelComponentTest, ResetReturnsEveryParameterToItsDefault)
{
    openEditor();
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
    processor->fadeRequested = false;
    juce::File selected;
    panel().presetFileSelected = [&] (const juce::File& f) { selected = f; };

    MouseDriver::click (panel().resetButton);
    EXPECT_TRUE (processor->fadeRequested.load());
    EXPECT_EQ (selected.getFileName(), "00 INIT.tovu");

    // Defaults, then the initial preset on top when it is installed.
    TestSynthAudioProcessor expected;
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
    MouseDriver::click (panel().lfoFadeToggle);
    EXPECT_TRUE (panel().lfoFadePanel.isVisible());
    MouseDriver::click (panel().chaosToggle);
    EXPECT_TRUE (panel().chaosPanel.isVisible());

    auto& chaos = panel().chaosPanel.slider;
    MouseDriver::drag (chaos, { 1.0f, 5.0f }, { chaos.getWidth() - 1.0f, 5.0f });
    pump();
    EXPECT_FLOAT_EQ (processor->chaosAmount, 0.65f);
    auto& fade = panel().lfoFadePanel.slider;
    MouseDriver::drag (fade, { fade.getWidth() - 1.0f, 5.0f }, { fade.getWidth() * 0.5f, 5.0f });
    EXPECT_NEAR (processor->lfoFadeTime, 0.5f, 0.02f);

    MouseDriver::click (panel().background, { 1000.0f, 450.0f });
    EXPECT_FALSE (panel().lfoFadePanel.isVisible());
    EXPECT_FALSE (panel().chaosPanel.isVisible());
}

TEST_F (TopLevelComponentTest, ControlsReportTheirHostParameter)
{
    openEditor();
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
        panel.keyPressed (juce::KeyPress ('a'), &panel);                // auto-repeat
        panel.keyPressed (juce::KeyPress ('p'), &panel);
        panel.keyPressed (juce::KeyPress ('z'), &panel); // not a note key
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
        const int target = blocksRendered + blocks;
        while (blocksRendered < target)
            pump (5);
    };
    const auto& ring = processor->visualization.ringBuffer;

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        EXPECT_EQ (processor->visualization.getNumReaders(), 0);
        waitForBlocks (3);
        const int closedAt = ring.getWritePosition();
        waitForBlocks (3);
        EXPECT_EQ (ring.getWritePosition(), closedAt) << "fed with the window closed";

        openEditor();
        EXPECT_EQ (processor->visualization.getNumReaders(), 1);
        paintOnce();
        const int openedAt = ring.getWritePosition();
        waitForBlocks (3);
        EXPECT_NE (ring.getWritePosition(), openedAt) << "not fed with the window open";
        editor.reset();
    }

    running = false;
    audio.join();
    EXPECT_EQ (processor->visualization.getNumReaders(), 0);
}
