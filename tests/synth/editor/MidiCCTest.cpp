// The MIDI CC panel and its button on a real processor's panel, and the rule that only one of the
// two top-bar pop-ups is open at a time.
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "synth/editor/PanelLayout.h"

#include <gtest/gtest.h>

using MidiCCTest = EditorFixture;

TEST_F (MidiCCTest, ButtonsWriteTheEnginesModeAndLearnFlagWhichOutliveThePanel)
{
    openEditor();
    paintOnce();
    auto& cc = panel().midiCCPanel;
    EXPECT_EQ (cc.getBounds(), PanelLayout::midiCCPanel);
    EXPECT_EQ (panel().midiCCButton.getBounds(), PanelLayout::midiCCButton);
    EXPECT_FALSE (cc.isVisible());
    EXPECT_EQ (cc.getName(), "midi");
    EXPECT_EQ (cc.getComponentID(), "CC");
    EXPECT_EQ (panel().midiCCButton.getComponentID(), "CC");

    // Layout: the three controller choices on one row, the two learn choices on the row below,
    // left to right, apart, inside the panel.
    CircularBtn* buttons[] = { &cc.ccOff, &cc.ccDefault, &cc.ccCustom, &cc.learnOff, &cc.learnOn };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (cc.getLocalBounds().reduced (10).contains (buttons[i]->getBounds())) << i;
        EXPECT_EQ (buttons[i]->getY(), buttons[i < 3 ? 0 : 3]->getY()) << i;
        if (i != 0 && i != 3)
            EXPECT_GT (buttons[i]->getX(), buttons[i - 1]->getRight()) << i;
    }
    EXPECT_GT (cc.learnOff.getY(), cc.ccOff.getBottom());

    MouseDriver::click (panel().midiCCButton);
    ASSERT_TRUE (cc.isVisible());
    EXPECT_TRUE (panel().midiCCButton.active);

    struct Case
    {
        CircularBtn* button;
        int mode;
        bool learn;
        const char* readout;
    };
    const Case cases[] = {
        { &cc.ccDefault, 1, false, "MIDI CC: DEFAULT" }, { &cc.ccCustom, 2, false, "MIDI CC: CUSTOM" },
        { &cc.learnOn, 2, true, "MIDI LEARN: ON" },      { &cc.ccOff, 0, true, "MIDI CC: OFF" },
        { &cc.learnOff, 0, false, "MIDI LEARN: OFF" },   { &cc.learnOn, 0, true, "MIDI LEARN: ON" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.readout);
        MouseDriver::enter (*c.button);
        EXPECT_EQ (panel().getScope()->readout.text, c.readout);
        MouseDriver::click (*c.button);
        EXPECT_EQ (processor->synth.ccMode.load(), c.mode);
        EXPECT_EQ (processor->synth.midiLearn.load(), c.learn);
        EXPECT_TRUE (c.button->isSelected());
        EXPECT_EQ (cc.ccOff.isSelected(), c.mode == 0);
        EXPECT_EQ (cc.ccDefault.isSelected(), c.mode == 1);
        EXPECT_EQ (cc.ccCustom.isSelected(), c.mode == 2);
        EXPECT_EQ (cc.learnOn.isSelected(), c.learn);
        EXPECT_EQ (cc.learnOff.isSelected(), !c.learn);
    }

    // Learn is on: closing the panel and the window leaves it on, and a new panel shows it.
    MouseDriver::click (panel().background, { 1000.0f, 450.0f });
    EXPECT_FALSE (cc.isVisible());
    EXPECT_FALSE (panel().midiCCButton.active);
    EXPECT_TRUE (processor->synth.midiLearn.load());
    editor.reset();
    openEditor();
    paintOnce();
    MouseDriver::click (panel().midiCCButton);
    paintOnce();
    EXPECT_TRUE (panel().midiCCPanel.learnOn.isSelected());
    EXPECT_TRUE (panel().midiCCPanel.ccOff.isSelected());
    EXPECT_TRUE (processor->synth.midiLearn.load());
}

TEST_F (MidiCCTest, PaintResyncsFromTheEngineAndKeepsTheChoiceForAModeOutsideTheList)
{
    openEditor();
    paintOnce();
    MouseDriver::click (panel().midiCCButton);
    auto& cc = panel().midiCCPanel;

    processor->synth.ccMode = 1;
    processor->synth.midiLearn = true;
    paintOnce();
    EXPECT_TRUE (cc.ccDefault.isSelected());
    EXPECT_TRUE (cc.learnOn.isSelected());

    for (int mode : { 3, -1, 99 })
    {
        processor->synth.ccMode = mode;
        paintOnce();
        EXPECT_FALSE (cc.ccOff.isSelected()) << mode;
        EXPECT_TRUE (cc.ccDefault.isSelected()) << mode;
        EXPECT_FALSE (cc.ccCustom.isSelected()) << mode;
    }

    // Reset repaints the panel, which reads the engine again.
    processor->synth.ccMode = 2;
    processor->synth.midiLearn = false;
    MouseDriver::click (panel().resetButton);
    paintOnce();
    EXPECT_TRUE (cc.ccCustom.isSelected());
    EXPECT_TRUE (cc.learnOff.isSelected());
}

TEST_F (MidiCCTest, OpeningOnePopUpClosesTheOther)
{
    openEditor();
    paintOnce();
    auto& arpButton = panel().arpButton;
    auto& ccButton = panel().midiCCButton;

    MouseDriver::click (ccButton);
    EXPECT_TRUE (panel().midiCCPanel.isVisible());
    MouseDriver::click (arpButton);
    EXPECT_TRUE (panel().arpPanel.isVisible());
    EXPECT_TRUE (arpButton.active);
    EXPECT_FALSE (panel().midiCCPanel.isVisible());
    EXPECT_FALSE (ccButton.active);

    MouseDriver::click (ccButton);
    EXPECT_TRUE (panel().midiCCPanel.isVisible());
    EXPECT_TRUE (ccButton.active);
    EXPECT_FALSE (panel().arpPanel.isVisible());
    EXPECT_FALSE (arpButton.active);

    // Closing one by its button opens nothing else.
    MouseDriver::click (ccButton);
    EXPECT_FALSE (panel().midiCCPanel.isVisible());
    EXPECT_FALSE (panel().arpPanel.isVisible());

    MouseDriver::enter (ccButton);
    EXPECT_EQ (panel().getScope()->readout.text, "MIDI CC");
    EXPECT_TRUE (ccButton.isHovered());
    MouseDriver::exit (ccButton);
    EXPECT_FALSE (panel().getScope()->readout.isShown());
}

TEST_F (MidiCCTest, TheButtonShowsLearningWithThePanelClosed)
{
    openEditor();
    paintOnce();
    auto& ccButton = panel().midiCCButton;
    EXPECT_FALSE (ccButton.showsLearnCue());

    // Learn switched on in the panel, then the panel closed: the button keeps the cue.
    MouseDriver::click (ccButton);
    MouseDriver::click (panel().midiCCPanel.learnOn);
    MouseDriver::click (ccButton);
    pump (300);
    EXPECT_TRUE (ccButton.showsLearnCue());

    // Learn switched off from elsewhere (a restored state): the cue goes at the button's next look.
    processor->synth.midiLearn = false;
    pump (300);
    EXPECT_FALSE (ccButton.showsLearnCue());
}
