// Undo and redo on a real processor with its window open, driven through the controls' own mouse and
// key handlers and the player's menu.
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "helpers/TempFolder.h"
#include "synth/editor/PlayerMenu.h"
#include "synth/presets/FactoryPrograms.h"
#include "synth/SoundSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace
{
// The key presses the tests send through the panel's own keyPressed; JUCE's commandModifier is Cmd
// on macOS and Ctrl elsewhere, and redo is tested in both spellings, shift+command+Z and
// command+Y.
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                              0);
const juce::KeyPress otherRedoKey ('y', juce::ModifierKeys::commandModifier, 0);

// A drag over a fader or slider to the end farther from where its value is.
void dragToTheOtherEnd (juce::Slider& slider)
{
    // Past the middle of the travel the drag runs toward the low end, otherwise toward the top, so
    // the value always moves a long way; a value at proportion 0.8 is dragged from the top point
    // to the low point.
    const bool high = slider.valueToProportionOfLength (slider.getValue()) > 0.5;
    const bool vertical = slider.isVertical();
    const float w = (float) slider.getWidth(), h = (float) slider.getHeight();
    // The end points sit one pixel inside the edges and are centred across the other axis: bottom
    // to top for a vertical slider, left to right otherwise.
    const juce::Point<float> low =
        vertical ? juce::Point<float> (w * 0.5f, h - 1.0f) : juce::Point<float> (1.0f, h * 0.5f);
    const juce::Point<float> top =
        vertical ? juce::Point<float> (w * 0.5f, 1.0f) : juce::Point<float> (w - 1.0f, h * 0.5f);
    MouseDriver::drag (slider, high ? top : low, high ? low : top);
}

// What differs between two sounds by more than a rounding step (a value written back through a
// fader's attachment may come back one float step away).
juce::String differences (const SoundSnapshot& got, const SoundSnapshot& want,
                          const TestSynthAudioProcessor& processor)
{
    // Builds one entry per mismatch, so an empty string means the sounds agree, which is what
    // expectSound compares against.
    juce::String text;
    const auto& parameters = processor.getParameters();
    // Only as many parameters as both snapshots hold are compared, each within a tolerance of
    // 1e-6.
    for (size_t i = 0; i < got.parameters.size() && i < want.parameters.size(); ++i)
        if (std::abs (got.parameters[i] - want.parameters[i]) > 1.0e-6f)
            text << parameters[(int) i]->getName (32) << " " << got.parameters[i] << " (want "
                 << want.parameters[i] << "); ";
    const auto& g = got.settings;
    const auto& w = want.settings;
    // The settings that are not host parameters, paired as floats so that one loop checks the
    // switches and the amounts alike.
    const std::pair<const char*, std::pair<float, float>> settings[] = {
        { "chorus", { g.chorus, w.chorus } },
        { "LFO fade", { g.lfoFade, w.lfoFade } },
        { "chaos", { g.chaos, w.chaos } },
        { "arp on", { g.arpOn, w.arpOn } },
        { "arp sync", { g.arpSync, w.arpSync } },
        { "arp speed", { g.arpSpeed, w.arpSpeed } },
        { "arp division", { g.arpSpeedSync, w.arpSpeedSync } },
        { "arp motion", { g.arpPattern, w.arpPattern } },
        { "arp octaves", { g.arpRange, w.arpRange } },
    };
    for (const auto& [name, values] : settings)
        if (std::abs (values.first - values.second) > 1.0e-6f)
            text << name << " " << values.first << " (want " << values.second << "); ";
    return text;
}

// The player's menu entry with this text (null when there is none).
std::unique_ptr<juce::PopupMenu::Item> findEntry (const juce::PopupMenu& menu, const juce::String& text)
{
    // The default iterator walks the menu's top-level items only; the match is returned as a copy,
    // so it stays usable after the menu it came from is gone.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return std::make_unique<juce::PopupMenu::Item> (it.getItem());
    return nullptr;
}
} // namespace

// Runs each test on a processor whose editor window is open, so edits go through the real
// controls.
class EditHistoryTest : public EditorFixture
{
protected:
    // The window is opened, painted and pumped before the history is cleared, so nothing recorded
    // while it opens can be taken back by a test's first undo.
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        paintOnce();
        pump();
        history().clear();
    }

    // The processor's own history, the one that the keys and the menu act on.
    EditHistory& history() { return processor->editHistory; }
    // The processor's whole sound: its parameters and its other settings.
    SoundSnapshot sound() const { return SoundSnapshot::capture (*processor); }
    // Reports every differing value by name, rather than a bare unequal snapshot.
    void expectSound (const SoundSnapshot& want)
    {
        EXPECT_EQ (differences (sound(), want, *processor), juce::String());
    }
    // Returns whether the panel used the key, then pumps the message loop so any change it posted
    // has landed before the test checks.
    bool press (const juce::KeyPress& key)
    {
        const bool used = panel().keyPressed (key);
        pump();
        return used;
    }
    // Looks up the slider that the panel holds for this parameter ID and drags it to its far end.
    void drag (const juce::String& parameterId) { dragToTheOtherEnd (*panel().getSlider (parameterId)); }

    // The edits a player makes, each through the control's own handlers.
    struct EditKind
    {
        // Shown by SCOPED_TRACE, so a failure names the kind of edit.
        const char* name;
        // Makes the edit on the panel passed in; the test pumps and checks afterwards.
        std::function<void (TopLevelComponent&)> edit;
    };
    // Each entry changes the sound in its own way, so that every path into the history is tested.
    static std::vector<EditKind> editKinds()
    {
        return {
            { "fader gesture",
              [] (TopLevelComponent& p) { dragToTheOtherEnd (*p.getSlider ("FILTERFREQ")); } },
            { "switch", [] (TopLevelComponent& p) { MouseDriver::click (*p.getSwitch ("SLOPE")); } },
            { "mono/poly",
              [] (TopLevelComponent& p) { MouseDriver::click (*p.getSwitch ("MONOPOLYSLIDER")); } },
            { "regeneration", [] (TopLevelComponent& p) { MouseDriver::click (p.regenerateButton); } },
            { "preset from a file",
              [] (TopLevelComponent& p)
              {
                  // A preset written from another sound, opened as the load-file chooser opens it.
                  TestSynthAudioProcessor other (juce::File{});
                  // The other processor's sound differs from the default in a parameter and in two
                  // settings, so loading it changes both kinds of state.
                  other.apvts.getParameter ("FILTERFREQ")->setValueNotifyingHost (0.3f);
                  other.arpeggiator.setOn (1.0f);
                  other.lfoFadeTime = 0.4f;
                  // Static, so the folder lives on after the lambda returns.
                  static testhelpers::TempFolder folder;
                  // The state is written to a file and read back through the preset bar, the way a
                  // chosen file would be.
                  p.presetBar->loadFromFile (other.saveState (folder / "other.tovu"));
              } },
            { "reset", [] (TopLevelComponent& p) { MouseDriver::click (p.resetButton); } },
            { "LFO fade",
              [] (TopLevelComponent& p)
              {
                  // The toggle opens the panel before its slider is dragged.
                  MouseDriver::click (p.lfoFadeToggle);
                  dragToTheOtherEnd (p.lfoFadePanel.slider);
              } },
            { "chaos",
              [] (TopLevelComponent& p)
              {
                  // The panel is opened the same way before the chaos slider is moved.
                  MouseDriver::click (p.chaosToggle);
                  dragToTheOtherEnd (p.chaosPanel.slider);
              } },
            { "arpeggiator on",
              [] (TopLevelComponent& p)
              {
                  // The first click opens the arpeggiator panel; the second one turns the
                  // arpeggiator on.
                  MouseDriver::click (p.arpButton);
                  MouseDriver::click (p.arpPanel.OnOffButton);
              } },
            { "arpeggiator motion",
              [] (TopLevelComponent& p)
              {
                  // The arpeggiator panel must be open before its pattern slider can be dragged.
                  MouseDriver::click (p.arpButton);
                  dragToTheOtherEnd (p.arpPanel.patternSlider);
              } },
        };
    }
};

// For each kind of edit: undo restores the earlier sound, redo brings the edit back, and a second
// undo followed by command+Y brings it back again.
TEST_F (EditHistoryTest, EveryKindOfEditIsOneStepTakenBackAndBroughtAgainByTheKeys)
{
    for (const auto& kind : editKinds())
    {
        SCOPED_TRACE (kind.name);
        // Cleared per kind, so the undo can only reach the edit just made.
        history().clear();
        const auto before = sound();
        kind.edit (panel());
        pump();
        // Any popup the edit opened is closed before the sound is captured and the keys are
        // pressed.
        panel().closePopups();
        const auto after = sound();
        // Without a change here, undo and redo would pass without proving anything.
        ASSERT_NE (after, before);

        EXPECT_TRUE (press (undoKey));
        expectSound (before);
        EXPECT_TRUE (press (redoKey));
        expectSound (after);
        EXPECT_TRUE (press (undoKey));
        EXPECT_TRUE (press (otherRedoKey));
        expectSound (after);
    }
}

// A drag with many moves must come back in one undo, not one undo per move.
TEST_F (EditHistoryTest, EachGestureIsOneStepHoweverManyMovesItMakes)
{
    auto& cutoff = *panel().getSlider ("FILTERFREQ");
    const float start = normalised ("FILTERFREQ");
    dragToTheOtherEnd (cutoff);
    const float first = normalised ("FILTERFREQ");
    // A second drag at fixed points, recorded as a separate gesture.
    MouseDriver::drag (cutoff, { 17.0f, 200.0f }, { 17.0f, 90.0f }); // a second gesture, eight moves
    const float second = normalised ("FILTERFREQ");
    ASSERT_NE (first, start);
    ASSERT_NE (second, first);

    EXPECT_TRUE (press (undoKey));
    EXPECT_EQ (normalised ("FILTERFREQ"), first);
    EXPECT_TRUE (press (undoKey));
    EXPECT_EQ (normalised ("FILTERFREQ"), start);
    // With the history empty, keyPressed returns false, so the key is left unused.
    EXPECT_FALSE (press (undoKey)); // nothing left: the key goes on to the host
    EXPECT_EQ (normalised ("FILTERFREQ"), start);
}

TEST_F (EditHistoryTest, ANewEditClearsWhatCouldBeBroughtAgain)
{
    // Drag the cutoff and undo it, so there is something to redo.
    drag ("FILTERFREQ");
    press (undoKey);
    ASSERT_TRUE (history().canRedo());

    // A fresh edit on another parameter after the undo drops the redo step.
    drag ("FILTERRES");
    const auto afterNewEdit = sound();
    EXPECT_FALSE (history().canRedo());
    // Neither redo key is used, and the sound stays as the new edit left it.
    EXPECT_FALSE (press (redoKey));
    EXPECT_FALSE (press (otherRedoKey));
    expectSound (afterNewEdit);
}

TEST_F (EditHistoryTest, ChangesFromTheHostAreNotRecordedAndUndoLeavesThemAlone)
{
    // Each change below reaches the processor without going through the panel.
    auto* resonance = processor->apvts.getParameter ("FILTERRES");
    const std::pair<const char*, std::function<void()>> hostChanges[] = {
        { "automation",
          [&] { resonance->setValueNotifyingHost (resonance->getValue() > 0.5f ? 0.1f : 0.9f); } },
        { "program change",
          [&]
          {
              // (only where the factory presets are installed)
              if (FactoryPrograms::file (3, FactoryPrograms::presetRoot()).existsAsFile())
                  processor->setCurrentProgram (3);
              else
                  resonance->setValueNotifyingHost (resonance->getValue() > 0.5f ? 0.15f : 0.85f);
          } },
        { "MIDI controller on the audio thread",
          [&]
          {
              // As a learned controller moves a parameter from the audio thread.
              std::thread audio (
                  [&]
                  {
                      // The gesture is wrapped in begin and end as a controller would send it, and
                      // it comes from a thread other than the one running the test.
                      resonance->beginChangeGesture();
                      resonance->setValueNotifyingHost (resonance->getValue() > 0.5f ? 0.3f : 0.7f);
                      resonance->endChangeGesture();
                  });
              // Joined before the pump, so the change has fully happened before the history is
              // checked.
              audio.join();
          } },
        { "restored state",
          [&]
          {
              juce::MemoryBlock state;
              TestSynthAudioProcessor other (juce::File{});
              other.getStateInformation (state);
              // Restores a default processor's state onto this one.
              processor->setStateInformation (state.getData(), (int) state.getSize());
          } },
    };
    // Each change must alter the sound yet leave nothing to undo.
    for (const auto& [name, change] : hostChanges)
    {
        SCOPED_TRACE (name);
        history().clear();
        const auto before = sound();
        change();
        pump();
        // Proves the change did something, so the empty history is a real result.
        EXPECT_NE (sound(), before);
        EXPECT_FALSE (history().canUndo());
    }

    // A player's edit taken back keeps what the host changed meanwhile on other parameters.
    drag ("FILTERFREQ");
    // Picks a resonance far from the current one, so the check below cannot pass by chance.
    const float hostResonance = resonance->getValue() > 0.5f ? 0.2f : 0.8f;
    resonance->setValueNotifyingHost (hostResonance);
    press (undoKey);
    // Undoing the cutoff drag leaves the resonance the host set after it.
    EXPECT_EQ (resonance->getValue(), hostResonance);
}

// The Undo and Redo entries of the player's menu.
TEST_F (EditHistoryTest, MenuEntriesUndoAndRedoAndAreOnlyOfferedWhenThereIsSomething)
{
    // The menu is built fresh on each call, so an entry's enabled flag shows the history as it
    // stands now.
    auto entry = [this] (const char* text)
    {
        auto item = findEntry (PlayerMenu::build (*processor, panel()), text);
        EXPECT_NE (item, nullptr) << text;
        return item;
    };
    // Both entries are present but disabled while the history is empty.
    EXPECT_FALSE (entry ("Undo")->isEnabled);
    EXPECT_FALSE (entry ("Redo")->isEnabled);

    const auto before = sound();
    drag ("DECAY");
    const auto after = sound();
    auto undo = entry ("Undo");
    ASSERT_TRUE (undo->isEnabled);
    // The entry's action is called directly, as choosing it in the menu would.
    undo->action();
    expectSound (before);

    auto redo = entry ("Redo");
    ASSERT_TRUE (redo->isEnabled);
    redo->action();
    expectSound (after);
    // Once the only step has been redone there is nothing left, so Redo is disabled.
    EXPECT_FALSE (entry ("Redo")->isEnabled);
}

// In the standalone program, command letters must not play notes.
TEST (EditHistoryKeys, CommandLettersAreNotNotesInTheStandaloneProgram)
{
    // The wrapper type is set only for this construction, then reset, so processors made later are
    // not standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TestSynthAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    std::vector<juce::MidiMessage> sent; // outlives the window, which ends held notes when it closes
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& panel = dynamic_cast<TestSynthAudioProcessorEditor&> (*editor).panel;
    // Collects whatever the panel would send as keyboard MIDI.
    panel.deliverKeyboardMidi = [&] (const juce::MidiMessage& m) { sent.push_back (m); };

    // Command+Y and Alt+Y are shortcuts and must send no MIDI.
    for (const auto& key : { otherRedoKey, juce::KeyPress ('y', juce::ModifierKeys::altModifier, 0) })
        panel.keyPressed (key, &panel);
    EXPECT_TRUE (sent.empty());
    // A plain Y still plays, so exactly one message is sent.
    panel.keyPressed (juce::KeyPress ('y'), &panel);
    EXPECT_EQ (sent.size(), 1u);
}
