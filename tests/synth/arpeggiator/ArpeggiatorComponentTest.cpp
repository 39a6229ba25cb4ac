// The arpeggiator strip on a real processor's panel: its controls write the engine, survive the
// strip closing and the window reopening, follow a loaded preset, and show their readouts.
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "synth/editor/PanelLayout.h"
#include "synth/editor/SurfaceStyle.h"
#include "synth/editor/ThemePalette.h"

#include <gtest/gtest.h>

using ArpeggiatorComponentTest = EditorFixture;

namespace
{
// Picks a point one pixel inside the left edge, halfway down, so a drag that starts here lands on
// the control; paired with rightEnd it spans almost the whole width, which is how the tests push a
// slider to either end of its range.
juce::Point<float> leftEnd (juce::Component& c)
{
    return { 1.0f, c.getHeight() * 0.5f };
}
juce::Point<float> rightEnd (juce::Component& c)
{
    return { c.getWidth() - 1.0f, c.getHeight() * 0.5f };
}
} // namespace

// Checks the strip and its button against PanelLayout after a first paint, the strip's own layout,
// and that the arp button toggles both the strip's visibility and the button's active flag.
TEST_F (ArpeggiatorComponentTest, StripSitsInItsPlaceHiddenUntilItsButtonOpensIt)
{
    openEditor();
    paintOnce();
    auto& strip = panel().arpPanel;
    EXPECT_EQ (strip.getBounds(), PanelLayout::arpPanel);
    EXPECT_EQ (panel().arpButton.getBounds(), PanelLayout::arpButton);
    EXPECT_FALSE (strip.isVisible());

    // The strip's own layout at its design size.
    EXPECT_EQ (strip.patternSlider.getBounds(), juce::Rectangle<int> (28, 106, 100, 18));
    EXPECT_EQ (strip.rangeSlider.getBounds(), juce::Rectangle<int> (168, 106, 100, 18));
    EXPECT_EQ (strip.speedSlider.getBounds(), juce::Rectangle<int> (306, 106, 148, 18));
    // The free and synced speed sliders share one rectangle; the next test shows only one of them
    // is visible at a time, chosen by the sync setting.
    EXPECT_EQ (strip.speedSyncSlider.getBounds(), juce::Rectangle<int> (306, 106, 148, 18));
    EXPECT_EQ (strip.SyncButton.getBounds(), juce::Rectangle<int> (428, 12, 36, 36));
    // Each control's name sits over it, inside the strip.
    const std::pair<juce::Label*, juce::Slider*> named[] = { { &strip.motionLabel, &strip.patternSlider },
                                                             { &strip.octavesLabel, &strip.rangeSlider },
                                                             { &strip.speedLabel, &strip.speedSlider } };
    // For each label and the slider it names: the label lies inside the strip, ends at or above
    // the slider's top, and spans the slider's horizontal centre; the label text tags any failure.
    for (const auto& [label, slider] : named)
    {
        EXPECT_TRUE (strip.getLocalBounds().contains (label->getBounds())) << label->getText();
        EXPECT_LE (label->getBottom(), slider->getY()) << label->getText();
        EXPECT_TRUE (label->getBounds().getHorizontalRange().contains (slider->getBounds().getCentreX()));
    }

    MouseDriver::click (panel().arpButton);
    EXPECT_TRUE (strip.isVisible());
    EXPECT_TRUE (panel().arpButton.active);
    // A second click closes the strip and clears the button's active flag again.
    MouseDriver::click (panel().arpButton);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_FALSE (panel().arpButton.active);
}

// Drives the strip with the mouse and reads the processor's arpControls, then destroys and
// rebuilds the editor to check that the values are shown again and left untouched.
TEST_F (ArpeggiatorComponentTest, ControlsReachTheEngineAndSurviveClosingAndReopening)
{
    openEditor();
    paintOnce();
    pump();
    auto& controls = processor->arpControls;
    MouseDriver::click (panel().arpButton);
    // Held by pointer because the editor is rebuilt below and the strip must then be looked up
    // again in the new panel.
    auto* strip = &panel().arpPanel;

    // These starting values are preconditions: the clicks below flip them, so the later
    // expectations only mean something if the arpeggiator starts off and synced.
    ASSERT_EQ (controls.isOn.load(), 0.0f);
    MouseDriver::click (strip->OnOffButton);
    EXPECT_EQ (controls.isOn.load(), 1.0f);
    // Switching on marks the pattern slider active; the preset test shows it turns inactive again
    // when switched off.
    EXPECT_TRUE (strip->patternSlider.active);

    ASSERT_EQ (controls.sync.load(), 1.0f);
    EXPECT_TRUE (strip->speedSyncSlider.isVisible());
    MouseDriver::click (strip->SyncButton);
    EXPECT_EQ (controls.sync.load(), 0.0f);
    EXPECT_TRUE (strip->speedSlider.isVisible());
    EXPECT_FALSE (strip->speedSyncSlider.isVisible());

    // Pattern and range are dragged to their right ends and speed to its left end; the expected 2,
    // 2 and 0 are those ends as they reach the engine.
    MouseDriver::drag (strip->patternSlider, leftEnd (strip->patternSlider), rightEnd (strip->patternSlider));
    MouseDriver::drag (strip->rangeSlider, leftEnd (strip->rangeSlider), rightEnd (strip->rangeSlider));
    MouseDriver::drag (strip->speedSlider, rightEnd (strip->speedSlider), leftEnd (strip->speedSlider));
    EXPECT_EQ (controls.pattern.load(), 2.0f);
    EXPECT_EQ (controls.range.load(), 2.0f);
    EXPECT_EQ (controls.speed.load(), 0.0f);

    // The face closes the strip; the values stay in the processor.
    MouseDriver::click (panel().background, { 1000.0f, 450.0f });
    EXPECT_FALSE (strip->isVisible());
    EXPECT_EQ (controls.isOn.load(), 1.0f);
    EXPECT_EQ (controls.pattern.load(), 2.0f);

    // A new window reads them back without changing them.
    editor.reset();
    openEditor();
    paintOnce();
    pump();
    strip = &panel().arpPanel;
    EXPECT_TRUE (strip->OnOffButton.getToggleState());
    EXPECT_FALSE (strip->SyncButton.getToggleState());
    EXPECT_EQ (strip->patternSlider.getValue(), 2.0);
    EXPECT_EQ (strip->rangeSlider.getValue(), 2.0);
    // Reading the processor again after the new window is built shows that building it wrote no
    // defaults back.
    EXPECT_EQ (controls.pattern.load(), 2.0f);
    EXPECT_EQ (controls.range.load(), 2.0f);
    EXPECT_EQ (controls.speed.load(), 0.0f);
    EXPECT_EQ (controls.sync.load(), 0.0f);
}

TEST_F (ArpeggiatorComponentTest, UpdateArpShowsThePresetsValues)
{
    openEditor();
    paintOnce();
    pump();
    auto& strip = panel().arpPanel;
    // Argument order as traced by the checks below: isOn 1, speedSync 3, sync 0, speed 0.25,
    // pattern 1, range 2.
    editor->updateArp (1.0f, 3.0f, 0.0f, 0.25f, 1.0f, 2.0f);
    EXPECT_TRUE (strip.OnOffButton.getToggleState());
    EXPECT_FALSE (strip.SyncButton.getToggleState());
    // With sync 0 the free-rate speed slider is shown and the synced one hidden.
    EXPECT_TRUE (strip.speedSlider.isVisible());
    EXPECT_FALSE (strip.speedSyncSlider.isVisible());
    EXPECT_EQ (strip.rangeSlider.getValue(), 2.0);
    EXPECT_TRUE (strip.rangeSlider.active);

    pump(); // the sliders write the engine through their asynchronous callbacks
    const auto& controls = processor->arpControls;
    EXPECT_EQ (controls.isOn.load(), 1.0f);
    EXPECT_EQ (controls.sync.load(), 0.0f);
    EXPECT_FLOAT_EQ (controls.speed.load(), 0.25f);
    EXPECT_FLOAT_EQ (controls.speedSync.load(), 3.0f);
    EXPECT_EQ (controls.pattern.load(), 1.0f);
    EXPECT_EQ (controls.range.load(), 2.0f);

    // Off again: everything dims, the synced speed comes back with sync.
    editor->updateArp (0.0f, 3.0f, 1.0f, 0.25f, 1.0f, 2.0f);
    EXPECT_FALSE (strip.patternSlider.active);
    EXPECT_TRUE (strip.speedSyncSlider.isVisible());
    EXPECT_EQ (controls.isOn.load(), 0.0f);
}

TEST_F (ArpeggiatorComponentTest, ReadoutsNameEachSetting)
{
    openEditor();
    paintOnce();
    pump();
    auto& strip = panel().arpPanel;
    auto& readout = panel().getScope()->readout;

    // Each case sets a slider without notification and then calls that slider's readout callback
    // directly, so the readout text depends only on the value.
    struct Case
    {
        Arpeggiator_Slider* slider;
        std::function<void()>* callback;
        double value;
        const char* text;
    };
    // The pattern value 1.5 lies between entries and reads as the bare prefix; 3.999996, just
    // under 4, still reads as 1/8d.
    const Case cases[] = {
        { &strip.patternSlider, &strip.onPatternReadout, 0.0, "MOTION: UP" },
        { &strip.patternSlider, &strip.onPatternReadout, 2.0, "MOTION: UP/DOWN" },
        { &strip.rangeSlider, &strip.onRangeReadout, 1.0, "OCTAVES: 2" },
        { &strip.speedSyncSlider, &strip.onSpeedSyncReadout, 0.0, "SPEED: 1/4d" },
        { &strip.speedSyncSlider, &strip.onSpeedSyncReadout, 3.999996, "SPEED: 1/8d" },
        { &strip.speedSyncSlider, &strip.onSpeedSyncReadout, 9.0, "SPEED: 1/64" },
        { &strip.patternSlider, &strip.onPatternReadout, 1.5, "MOTION: " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        c.slider->setValue (c.value, juce::dontSendNotification);
        (*c.callback)();
        EXPECT_EQ (readout.text, c.text);
    }

    // Hovering the arp button names it; the later clicks report the new state, OFF for sync
    // because it starts on.
    MouseDriver::enter (panel().arpButton);
    EXPECT_EQ (readout.text, "ARPEGGIATOR");
    MouseDriver::click (panel().arpButton);
    MouseDriver::click (strip.OnOffButton);
    EXPECT_EQ (readout.text, "ARP: ON");
    MouseDriver::click (strip.SyncButton);
    EXPECT_EQ (readout.text, "ARP SYNC: OFF");
}

TEST_F (ArpeggiatorComponentTest, ThemesColourTheStrip)
{
    openEditor();
    paintOnce();
    // Clicks the first five theme buttons in turn; after each, the strip's look-and-feel index,
    // its panel colour from SurfaceStyle's surface, and the MIDI CC panel must all follow the
    // processor's colourTheme.
    for (int i = 0; i < 5; ++i)
    {
        MouseDriver::click (*panel().themeButtons[static_cast<size_t> (i)]);
        const int theme = processor->colourTheme;
        EXPECT_EQ (panel().arpPanel.getStripLookAndFeel().themeIndex, theme);
        EXPECT_EQ (panel().arpPanel.getStripLookAndFeel().panelColour,
                   juce::Colour (SurfaceStyle::get (theme).surface));
        EXPECT_EQ (panel().midiCCPanel.getThemeIndex(), theme);
    }
}
