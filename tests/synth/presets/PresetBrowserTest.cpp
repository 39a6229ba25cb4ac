// The preset bar and the browser on a real processor and a temporary data folder, driven through
// their own mouse and key handlers (run under a virtual display).
#include "synth/presets/PresetManagerView.h"

#include "helpers/EditorFixture.h"
#include "helpers/HandMadeZip.h"
#include "helpers/MouseDriver.h"
#include "helpers/PresetTree.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/HostState.h"
#include "synth/presets/PackArchive.h"
#include "synth/presets/PackImageFile.h"

#include <gtest/gtest.h>

namespace
{
// Fixture shared by the PresetBrowserTest cases: a temporary preset tree, one processor, a host
// component the size of the editor, and a PresetManagerView built on them with its browser already
// open. Tests reach the view's controls through its public members and drive them with MouseDriver
// clicks or direct key handler calls, so no real window events are involved.
class PresetBrowserTest : public ::testing::Test
{
protected:
    PresetBrowserTest()
    {
        // Tree used by every case: an INIT preset, three presets in "02 BASS", two in "Mine" and
        // the preset-less pack "Empty", so the browser lists 3 packs. With "02 BASS" and "Mine"
        // both shown there are 8 rows: INIT, 2 pack headers and 5 presets.
        tree.initPreset();
        for (const auto* name : { "Acid", "Bright", "Pad One" })
            tree.preset ("02 BASS", name, "g");
        for (const auto* name : { "Horn", "Pad Two" })
            tree.preset ("Mine", name, "g");
        tree.pack ("Empty");
        // The default thumbnail is written before reopen() so the first view built already finds
        // it on disk.
        testhelpers::PresetTree::writeImage (
            tree.folders.getThumbnailsFolder().getChildFile ("_DEFAULT.png"));

        // 2174 x 836 holds the browser placed by reopen() at y 68 with height 768, since 68 + 768
        // = 836.
        host.setSize (2174, 836);
        reopen();
    }

    // The view is destroyed in the destructor body, which runs before any member is destroyed, so
    // it goes while the host it sits in and the readout it points at still exist; by declaration
    // order alone the readout would be destroyed first.
    ~PresetBrowserTest() override { view.reset(); }

    // The bar and browser built anew on the processor, as when the window opens again.
    void reopen()
    {
        // The old view is deleted first so its bar and browser leave the host before the new ones
        // are added; the processor and the data folder are kept, as when an editor window closes
        // and opens again.
        view.reset();
        view = std::make_unique<PresetManagerView> (processor, tree.folders);
        // Hover text goes to the fixture's own readout, which the hover test reads back.
        view->readout = &readout;
        host.addAndMakeVisible (*view);
        // The browser is a sibling of the bar in the host, not its child, and starts hidden until
        // openBrowser(); the panel test below checks the same layout on the real editor.
        host.addChildComponent (view->getBrowser());
        view->setBounds (720, 16, 730, 44);
        view->getBrowser().setBounds (0, 68, 2174, 768);
        // With file choosers off, tests hand files straight to exportFolderChosen and imageChosen
        // instead of through a dialog.
        view->getBrowser().useFileChoosers = false;
        // Every case starts with the browser open, so tiles and rows can be clicked at once.
        view->openBrowser();
    }

    // Keeps the order of the given names, so the result compares directly with getSelectedPacks().
    juce::Array<juce::File> packsNamed (const juce::StringArray& names) const
    {
        juce::Array<juce::File> result;
        for (const auto& name : names)
            result.add (tree.folders.getPackFolder (name));
        return result;
    }

    // The selection as stored in the processor state under LAST_PACKS, which can differ from what
    // the browser shows while a search or tag filter is on.
    juce::Array<juce::File> storedSelection() const
    {
        return DataFolders::splitSelectedPacks (processor.apvts.state.getProperty ("LAST_PACKS").toString());
    }

    // The host state's current-preset path ("P2").
    juce::String savedPresetPath()
    {
        // Goes through the same serialised blob a host would save, not the view's own field, so a
        // preset that was not really loaded shows up here.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto xml = HostState::unpack (state.getData(), (int) state.getSize());
        // A state that cannot be unpacked gives a readable "(no state)" in a failed comparison
        // rather than a null dereference.
        return xml == nullptr ? juce::String ("(no state)") : xml->getStringAttribute ("P2");
    }

    PresetWindowMenu& browser() { return view->getBrowser(); }
    juce::File file (const char* pack, const char* name) const
    {
        return tree.folders.getPackFolder (pack).getChildFile (juce::String (name) + ".tovu");
    }

    // Finds the pack's position in getPacks() and scrolls to it first, because a juce ListBox only
    // has row components for rows on screen and getComponentForRowNumber gives null for the rest.
    PackTile& tile (const juce::String& packName)
    {
        const int row = browser().getPacks().indexOf (tree.folders.getPackFolder (packName));
        browser().packList.scrollToEnsureRowIsOnscreen (row);
        auto* component = dynamic_cast<PackTile*> (browser().packList.getComponentForRowNumber (row));
        EXPECT_NE (component, nullptr) << packName;
        return *component;
    }

    // Same lookup for preset rows, through PresetLibrary::rowIndexOf on the browser's current
    // rows, header rows included.
    PresetRow& row (const juce::File& preset)
    {
        const int index = PresetLibrary::rowIndexOf (browser().getRows(), preset);
        browser().presetList.scrollToEnsureRowIsOnscreen (index);
        auto* component = dynamic_cast<PresetRow*> (browser().presetList.getComponentForRowNumber (index));
        EXPECT_NE (component, nullptr) << preset.getFullPathName();
        return *component;
    }

    // Headers show as "[folder name]" and presets as the file name without extension, so the INIT
    // preset appears as "00 INIT".
    juce::StringArray shownRows()
    {
        juce::StringArray names;
        for (const auto& r : browser().getRows())
            names.add (r.isHeader ? "[" + r.file.getFileName() + "]" : r.file.getFileNameWithoutExtension());
        return names;
    }

    // Calls the editor's key handler once per character, so the text changes exactly as typed,
    // with no focus or OS events needed.
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, {}, c));
    }
    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // Runs the message loop for the given time so asynchronous callbacks (text field notices,
    // Return, import results) get delivered before the next check.
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Declared first so the data folders exist before the processor and the view are built in the
    // constructor.
    testhelpers::PresetTree tree;
    TestSynthAudioProcessor processor;
    juce::Component host;
    std::unique_ptr<PresetManagerView> view;
    ScopeReadout readout;
};

TEST_F (PresetBrowserTest, PackTilesGroupPresetsAndArrowsStepAcrossPacks)
{
    // On a first start only the factory pack "02 BASS" is selected, so its eye hides it and only
    // INIT is left.
    MouseDriver::click (tile ("02 BASS").eyeButton); // shown on a first start: hidden
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT"));
    // Clicking an unselected tile adds it; rows come in pack order whatever the click order, and
    // the stored LAST_PACKS keeps both.
    MouseDriver::click (tile ("02 BASS"));
    MouseDriver::click (tile ("Mine"));
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One", "[Mine]",
                                               "Horn", "Pad Two"));
    EXPECT_EQ (DataFolders::splitSelectedPacks (processor.apvts.state.getProperty ("LAST_PACKS").toString()),
               juce::Array<juce::File> (tree.folders.getPackFolder ("02 BASS"),
                                        tree.folders.getPackFolder ("Mine")));

    // Clicking a selected tile keeps it; its eye hides it.
    MouseDriver::click (tile ("Mine"));
    EXPECT_TRUE (browser().isSelected (tree.folders.getPackFolder ("Mine")));

    // Each step clicks an arrow and checks that the bar and the processor agree on the preset; the
    // second left click staying on INIT shows the arrow does not wrap backwards from the first
    // row.
    const struct
    {
        BrowserIconButton* button;
        juce::File expected;
    } steps[] = {
        { &view->rightArrow, tree.folders.getInitPreset() },
        { &view->rightArrow, file ("02 BASS", "Acid") },
        { &view->leftArrow, tree.folders.getInitPreset() },
        { &view->leftArrow, tree.folders.getInitPreset() },
    };
    for (const auto& step : steps)
    {
        MouseDriver::click (*step.button);
        EXPECT_EQ (view->getCurrentPreset(), step.expected);
        EXPECT_EQ (processor.getCurrentPreset(), step.expected);
    }
    EXPECT_EQ (view->getShownName(), "INIT");

    MouseDriver::click (row (file ("02 BASS", "Pad One")));
    EXPECT_EQ (view->getShownName(), "Pad One");
    // From "Pad One" the Down key skips the "[Mine]" header and loads "Horn"; two Right keys then
    // go Horn to Pad Two, and from the last row back to INIT.
    browser().keyPressed (juce::KeyPress (juce::KeyPress::downKey), &browser().presetList);
    EXPECT_EQ (view->getCurrentPreset(), file ("Mine", "Horn")); // across the pack boundary
    browser().keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &browser().presetList);
    browser().keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &browser().presetList);
    EXPECT_EQ (view->getCurrentPreset(), tree.folders.getInitPreset()); // wraps at the end

    // The eye removes a selected pack from the selection, and with it its header and rows.
    MouseDriver::click (tile ("Mine").eyeButton);
    EXPECT_FALSE (browser().isSelected (tree.folders.getPackFolder ("Mine")));
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));
}

TEST_F (PresetBrowserTest, SearchAppliesOnReturnAndClearingRestoresTheSelection)
{
    MouseDriver::click (tile ("02 BASS"));
    // Typing alone applies nothing: the rows stay those of the selected "02 BASS", only the clear
    // button replaces the search icon.
    type (browser().searchField, "pad");
    pump(); // the field reports changes asynchronously
    EXPECT_TRUE (browser().clearSearchButton.isVisible());
    EXPECT_FALSE (browser().searchIcon.isVisible());
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));

    // Return applies the search to every pack, not just the selected one: "Pad Two" comes from the
    // hidden "Mine", and INIT, which does not match, drops out.
    pressReturn (browser().searchField);
    pump();
    EXPECT_EQ (shownRows(), juce::StringArray ("[02 BASS]", "Pad One", "[Mine]", "Pad Two"));

    // Clearing empties the field, brings the icon back and restores the selection held before the
    // search.
    MouseDriver::click (browser().clearSearchButton);
    pump();
    EXPECT_EQ (browser().searchField.getText(), "");
    EXPECT_TRUE (browser().searchIcon.isVisible());
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));
}

TEST_F (PresetBrowserTest, TagsSetFromTheSwatchesDriveTheColourFilter)
{
    MouseDriver::click (tile ("02 BASS"));
    MouseDriver::click (tile ("Mine"));
    auto& bright = row (file ("02 BASS", "Bright"));
    // The tag button opens the swatches; picking one closes them and writes the tag's letter into
    // the preset's tag file.
    MouseDriver::click (bright.tagButton);
    ASSERT_TRUE (bright.areSwatchesShown());
    MouseDriver::click (bright.swatches[4]); // red
    EXPECT_FALSE (bright.areSwatchesShown());
    EXPECT_EQ (tree.folders.getTagFile (file ("02 BASS", "Bright")).loadFileAsString(), "r");

    MouseDriver::click (browser().filterButton);
    ASSERT_TRUE (browser().filterPanel.isVisible());
    // The filter choices sit one place after the swatches because choice 0 is "off": swatch 4 and
    // choice 5 both mean "r". The filter also narrows the selected packs to those with a match.
    MouseDriver::click (browser().filterChoices[5]); // "r"
    EXPECT_EQ (shownRows(), juce::StringArray ("[02 BASS]", "Bright"));
    EXPECT_EQ (browser().getSelectedPacks(),
               juce::Array<juce::File> (tree.folders.getPackFolder ("02 BASS")));

    MouseDriver::click (browser().filterButton);
    // Turning the filter off leaves the letter "e" and brings back both packs, 8 rows as counted
    // in the fixture.
    MouseDriver::click (browser().filterChoices[0]); // off
    EXPECT_EQ (browser().getFilterLetter(), "e");
    EXPECT_EQ (shownRows().size(), 8);
}

TEST_F (PresetBrowserTest, SaveIntoAChosenPackAsksBeforeReplacingTheFileActuallyWritten)
{
    const auto existing = file ("Mine", "RandB");
    // "RandB" already exists in "Mine", so every save below meets an existing file.
    existing.replaceWithText (testhelpers::PresetTree::presetText ("0.123"));

    // "RandB" is the file; "R&B" is written as "RandB" too. Cancelling keeps it, confirming replaces it.
    for (const auto* typed : { "RandB", "R&B" })
        for (bool confirm : { false, true })
        {
            // Four passes: both names, each cancelled and confirmed. "R&B" is turned into the file
            // name "RandB", so the question must name the file actually written, not what was
            // typed.
            SCOPED_TRACE (juce::String (typed) + (confirm ? " confirmed" : " cancelled"));
            // Rewritten on each pass so a confirmed pass does not leave changed content for the
            // next one to compare against.
            existing.replaceWithText (testhelpers::PresetTree::presetText ("0.123"));
            const auto before = existing.loadFileAsString();
            MouseDriver::click (view->saverButton);
            ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveName);
            type (browser().panel.textField, typed);
            MouseDriver::click (browser().panel.confirmButton);
            ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveDestination);
            EXPECT_EQ (browser().panel.getMessage(), "RandB.tovu");

            juce::StringArray offered;
            for (auto* t : browser().destinationTiles)
                offered.add (t->getPack().getFileName());
            // Only packs the user can write to are offered; with the fixture's tree that is
            // "Empty" at index 0 and "Mine" at index 1.
            EXPECT_EQ (offered, juce::StringArray ("Empty", "Mine")); // never a factory pack

            // Choosing the pack only warns in the title; nothing is written until the tick and
            // then the overwrite question.
            MouseDriver::click (*browser().destinationTiles[1]);
            EXPECT_EQ (browser().panel.getTitle(), "RandB already exists in Mine");
            EXPECT_EQ (existing.loadFileAsString(), before); // choosing writes nothing

            // The tick asks, naming the file that would be lost, and writes nothing yet.
            MouseDriver::click (browser().panel.confirmButton);
            ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::overwriteFile);
            EXPECT_EQ (browser().panel.getTitle(), "are you sure you want to overwrite RandB?");
            EXPECT_EQ (browser().panel.getMessage(), "Mine/RandB.tovu will be replaced");
            EXPECT_TRUE (browser().panel.confirmButton.isVisible());
            EXPECT_TRUE (browser().panel.cancelButton.isVisible());
            EXPECT_EQ (existing.loadFileAsString(), before);

            // Cancel leaves the file untouched, confirm replaces it; either way the panel closes.
            MouseDriver::click (confirm ? browser().panel.confirmButton : browser().panel.cancelButton);
            EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::none);
            EXPECT_EQ (existing.loadFileAsString() == before, !confirm);
        }
    // The last pass was "R&B" confirmed, so the written file is current, its pack is selected and
    // its tag stays "g".
    EXPECT_EQ (view->getCurrentPreset(), existing);
    EXPECT_TRUE (browser().isSelected (tree.folders.getPackFolder ("Mine")));
    EXPECT_EQ (tree.folders.readTag (existing), "g");

    // Whether a file would be replaced is decided at the tick: one that appeared after the pack
    // was chosen is asked about too.
    MouseDriver::click (view->saverButton);
    type (browser().panel.textField, "Later");
    MouseDriver::click (browser().panel.confirmButton);
    MouseDriver::click (*browser().destinationTiles[1]);
    EXPECT_EQ (browser().panel.getTitle(), "select where to save your preset");
    file ("Mine", "Later").replaceWithText ("someone else's");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::overwriteFile);
    MouseDriver::click (browser().panel.cancelButton);
    EXPECT_EQ (file ("Mine", "Later").loadFileAsString(), "someone else's");

    // A new name in an empty pack is written at once on confirm.
    MouseDriver::click (view->saverButton);
    type (browser().panel.textField, "Fresh");
    MouseDriver::click (browser().panel.confirmButton);
    MouseDriver::click (*browser().destinationTiles[0]);
    EXPECT_EQ (browser().panel.getTitle(), "select where to save your preset");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_TRUE (file ("Empty", "Fresh").existsAsFile());
    EXPECT_EQ (view->getShownName(), "Fresh");

    // Names that would leave the pack folder are refused in the panel.
    MouseDriver::click (view->saverButton);
    // A name with parent steps is refused: the panel stays on the name step with a failure
    // message.
    type (browser().panel.textField, "../../Escape");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveName);
    EXPECT_TRUE (browser().panel.getFailure().isNotEmpty());
}

TEST_F (PresetBrowserTest, SaveToFileAsksAboutTheSanitisedFile)
{
    const auto outside = tree.temp / "elsewhere";
    outside.createDirectory();
    const auto existing = outside.getChildFile ("RandB.tovu");
    existing.replaceWithText ("keep");
    // The browser is closed first so the test shows saveToFile opening it to ask the question.
    view->closeBrowser();

    // "R&B" given without extension becomes "RandB.tovu", the file already there, so the overwrite
    // question comes and "keep" is untouched until the confirm.
    view->saveToFile (outside.getChildFile ("R&B"));
    EXPECT_TRUE (view->isBrowserOpen());
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::overwriteFile);
    EXPECT_EQ (existing.loadFileAsString(), "keep");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_NE (existing.loadFileAsString(), "keep");
    EXPECT_EQ (view->getCurrentPreset(), existing);

    view->saveToFile (outside.getChildFile ("New One.tovu")); // nothing to replace: written at once
    EXPECT_TRUE (outside.getChildFile ("New One.tovu").existsAsFile());
    // Saving into a folder outside the preset root leaves the pack list at the fixture's 3 packs.
    EXPECT_EQ (browser().getPacks().size(), 3); // a folder outside the preset root never becomes a pack

    const auto notPreset = tree.temp / "garbage.tovu";
    notPreset.replaceWithText ("garbage");
    // A file that is not a preset opens a notice with a failure, and the current preset stays the
    // one saved last.
    view->loadFromFile (notPreset);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::notice);
    EXPECT_TRUE (browser().panel.getFailure().isNotEmpty());
    EXPECT_EQ (view->getCurrentPreset(), outside.getChildFile ("New One.tovu"));
}

TEST_F (PresetBrowserTest, PackActionsRunThroughThePanelAndReportFailures)
{
    // Snapshot of the temporary tree, compared at the end to prove every change stayed inside the
    // data and export folders.
    const auto before = tree.snapshot();

    MouseDriver::click (browser().createButton);
    // A pack name with a parent step is refused in the create panel; after clearing the field,
    // "Bass" is created and selected.
    type (browser().panel.textField, "../Escape");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::createPack);
    EXPECT_TRUE (browser().panel.getFailure().isNotEmpty());
    browser().panel.textField.clear();
    type (browser().panel.textField, "Bass");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::none);
    EXPECT_TRUE (browser().isSelected (tree.folders.getPackFolder ("Bass")));

    // Rename onto a taken name fails in the panel; a free name works.
    MouseDriver::click (tile ("Mine").editButton);
    MouseDriver::click (tile ("Mine").actionButtons[0]);
    // "bass" differs from "Bass" only in case and is still refused as already existing; "Mine v.2"
    // is accepted and stored as "Mine v2", with its presets moved and the old folder gone.
    type (browser().panel.textField, "bass");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_TRUE (browser().panel.getFailure().contains ("already exists"));
    browser().panel.textField.clear();
    type (browser().panel.textField, "Mine v.2");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_TRUE (tree.folders.getPackFolder ("Mine v2").getChildFile ("Horn.tovu").existsAsFile());
    EXPECT_FALSE (tree.folders.getPackFolder ("Mine").exists());

    // Export, delete, import back.
    const auto exports = tree.temp / "exports";
    exports.createDirectory();
    MouseDriver::click (tile ("Mine v2").editButton);
    // Action buttons by index as used here: 0 rename, 1 image, 2 export, 3 delete. The export
    // writes "Mine v2.ztovu" into the chosen folder, which the import below reads back.
    MouseDriver::click (tile ("Mine v2").actionButtons[2]);
    browser().exportFolderChosen (exports);
    EXPECT_TRUE (browser().panel.getMessage().startsWith ("written to"));
    MouseDriver::click (browser().panel.confirmButton);

    MouseDriver::click (tile ("Mine v2").editButton);
    MouseDriver::click (tile ("Mine v2").actionButtons[3]);
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_FALSE (tree.folders.getPackFolder ("Mine v2").exists());

    // The second archive holds a single entry whose path leaves the pack folder, so that archive
    // as a whole is refused.
    testhelpers::HandMadeZip hostile;
    hostile.add ("../../Escape.tovu", testhelpers::PresetTree::presetText());
    hostile.writeTo (exports.getChildFile ("Hostile.ztovu"));
    browser().importArchives (
        { exports.getChildFile ("Mine v2.ztovu"), exports.getChildFile ("Hostile.ztovu") });
    // Imports finish asynchronously; the loop waits at most 100 x 10 ms for isImporting() to turn
    // false.
    for (int i = 0; i < 100 && browser().isImporting(); ++i)
        pump (10);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::notice);
    // One of the two archives is imported; the failure names the refused one, and the restored
    // pack comes back selected with its presets.
    EXPECT_EQ (browser().panel.getMessage(), "1 of 2 packs imported");
    EXPECT_TRUE (browser().panel.getFailure().contains ("Hostile.ztovu"));
    EXPECT_TRUE (tree.folders.getPackFolder ("Mine v2").getChildFile ("Pad Two.tovu").existsAsFile());
    EXPECT_TRUE (browser().isSelected (tree.folders.getPackFolder ("Mine v2")));
    EXPECT_FALSE (tree.folders.getPackFolder ("Hostile").exists());

    for (const auto& path : testhelpers::PresetTree::changes (before, tree.snapshot()))
        EXPECT_TRUE (path.startsWith ("data/") || path.startsWith ("exports")) << path;
}

TEST_F (PresetBrowserTest, DeletePresetLoadsTheNextAndRandomNeverRepeats)
{
    MouseDriver::click (tile ("02 BASS"));
    // Trash asks with the preset's name; cancel keeps the file, confirm deletes it and loads the
    // next row, "Bright".
    MouseDriver::click (row (file ("02 BASS", "Acid")));
    MouseDriver::click (browser().trashButton);
    EXPECT_EQ (browser().panel.getTitle(), "Delete preset Acid");
    MouseDriver::click (browser().panel.cancelButton);
    EXPECT_TRUE (file ("02 BASS", "Acid").existsAsFile());
    MouseDriver::click (browser().trashButton);
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_FALSE (file ("02 BASS", "Acid").existsAsFile());
    EXPECT_EQ (view->getCurrentPreset(), file ("02 BASS", "Bright"));

    // Twenty random clicks, each of which must land on a different preset that exists on disk.
    for (int i = 0; i < 20; ++i)
    {
        const auto previous = view->getCurrentPreset();
        MouseDriver::click (browser().randomButton);
        EXPECT_NE (view->getCurrentPreset(), previous);
        EXPECT_TRUE (view->getCurrentPreset().existsAsFile());
    }
    // After the random clicks the selection equals the full pack list.
    EXPECT_EQ (browser().getSelectedPacks(), browser().getPacks());
}

TEST_F (PresetBrowserTest, HoverHelpNamesTheControlUnderTheMouse)
{
    // Entering a control writes its hint to the readout and shows it; hintFor gives an empty
    // string for an unknown key.
    MouseDriver::enter (view->leftArrow);
    EXPECT_EQ (readout.text, "GO TO PREVIOUS PRESET");
    EXPECT_TRUE (readout.isShown());
    EXPECT_EQ (PresetManagerView::hintFor ("presetFakeShop"), "Shop expansion packs");
    EXPECT_EQ (PresetManagerView::hintFor ("goto"), "GO TO PACK");
    EXPECT_EQ (PresetManagerView::hintFor ("unknown"), "");
    // Closing the browser hides the readout the bar itself wrote.
    view->closeBrowser();
    EXPECT_FALSE (readout.isShown());

    // A readout another control wrote meanwhile is left alone.
    MouseDriver::enter (view->rightArrow);
    readout.show ("FILTER: 1.2 KHZ");
    view->closeBrowser();
    EXPECT_EQ (readout.text, "FILTER: 1.2 KHZ");
    EXPECT_TRUE (readout.isShown());
}

// A damaged PNG whose signature is right: the framework's decoder would crash on it (see PackImageFile).
juce::MemoryBlock brokenPng()
{
    // The length is given as 33 so the embedded zero bytes are kept; a plain C string would stop
    // at the first one.
    juce::MemoryBlock bytes ("\x89PNG\r\n\x1a\n\0\0\0\x0dI$DR\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0\0\0\0\0", 33);
    return bytes;
}

TEST_F (PresetBrowserTest, DamagedPackImagesAreRefusedAndOnesAlreadyOnDiskDrawAPlaceholder)
{
    // Already in the data folder at start: the pack list draws, the damaged image as the placeholder.
    const auto custom = tree.folders.getCustomImagesFolder();
    custom.createDirectory();
    custom.getChildFile ("Mine.png").replaceWithData (brokenPng().getData(), brokenPng().getSize());
    // A zero-byte thumbnail is a second damaged case alongside the damaged custom image.
    tree.folders.getThumbnailsFolder().getChildFile ("Empty.png").create(); // a zero-byte file
    // Reopened so the view meets both files when it is built, not through an action later.
    reopen();
    MouseDriver::click (tile ("Mine"));
    // Painting the whole host must succeed with the damaged files in place.
    const auto snapshot = host.createComponentSnapshot (host.getLocalBounds());
    EXPECT_TRUE (snapshot.isValid());
    const auto placeholder = PackImageFile::placeholder();
    for (const auto* name : { "Mine", "Empty" })
    {
        // Both damaged images are replaced by the placeholder: same size and the same pixel at one
        // sample point.
        const auto shown = browser().packImage (tree.folders.getPackFolder (name));
        ASSERT_EQ (shown.getBounds(), placeholder.getBounds()) << name;
        EXPECT_EQ (shown.getPixelAt (128, 100), placeholder.getPixelAt (128, 100)) << name;
    }

    // Chosen with the pack's "Image" action: refused with the reason, nothing stored.
    const auto chosen = tree.temp / "Cover.png";
    chosen.replaceWithData (brokenPng().getData(), brokenPng().getSize());
    MouseDriver::click (tile ("Empty").editButton);
    MouseDriver::click (tile ("Empty").actionButtons[1]);
    ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::packImage);
    // A damaged file chosen for the image action is reported by name, and confirming fails again,
    // so nothing reaches the custom images folder.
    browser().imageChosen (chosen);
    EXPECT_TRUE (browser().panel.getFailure().contains ("Cover.png is not a valid png image"))
        << browser().panel.getFailure();
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::packImage);
    EXPECT_TRUE (browser().panel.getFailure().contains ("invalid type")) << browser().panel.getFailure();
    EXPECT_FALSE (custom.getChildFile ("Empty.png").exists());
    MouseDriver::click (browser().panel.cancelButton);

    // A sound image is taken and drawn.
    testhelpers::PresetTree::writeImage (chosen, juce::Colours::green);
    MouseDriver::click (tile ("Empty").editButton);
    MouseDriver::click (tile ("Empty").actionButtons[1]);
    browser().imageChosen (chosen);
    EXPECT_EQ (browser().panel.getFailure(), "");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::none);
    EXPECT_EQ (browser().packImage (tree.folders.getPackFolder ("Empty")).getPixelAt (4, 4),
               juce::Colours::green);

    // Imported with an archive: the pack comes, its damaged image is left out, and says so.
    testhelpers::HandMadeZip archive;
    archive.add ("Lead.tovu", testhelpers::PresetTree::presetText());
    archive.addBytes ("Cover.png", brokenPng());
    ASSERT_TRUE (archive.writeTo (tree.temp / "Imported.ztovu"));
    browser().importArchives ({ tree.temp / "Imported.ztovu" });
    for (int i = 0; i < 100 && browser().isImporting(); ++i)
        pump (10);
    // The archive's preset is imported while the damaged image is dropped and counted as left out,
    // so no custom image is stored for the new pack.
    EXPECT_EQ (browser().panel.getMessage(), "1 of 1 packs imported, 1 file left out");
    EXPECT_TRUE (browser().panel.getFailure().contains ("Cover.png (not a valid png image"))
        << browser().panel.getFailure();
    EXPECT_TRUE (tree.folders.getPackFolder ("Imported").getChildFile ("Lead.tovu").existsAsFile());
    EXPECT_TRUE (PackManager::findOwnImages (custom, "Imported").isEmpty());
    EXPECT_TRUE (host.createComponentSnapshot (host.getLocalBounds()).isValid());
}

TEST_F (PresetBrowserTest, ImportSaysWhichEntriesItLeftOut)
{
    // One valid preset and four entries to be refused, each for a different reason. The third
    // argument marks "Link.tovu" as a link entry, which the failure reports as "a link".
    testhelpers::HandMadeZip zip;
    zip.add ("Good.tovu", testhelpers::PresetTree::presetText());
    zip.add ("../../Escape.tovu", testhelpers::PresetTree::presetText());
    zip.add ("notes.txt", "text");
    zip.add ("Link.tovu", "/etc/passwd", true);
    zip.add ("Broken.tovu", "not a preset");
    ASSERT_TRUE (zip.writeTo (tree.temp / "Mixed.ztovu"));

    browser().importArchives ({ tree.temp / "Mixed.ztovu" });
    for (int i = 0; i < 100 && browser().isImporting(); ++i)
        pump (10);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::notice);
    // The failure names the first three refused entries and counts the rest: 4 left out, 3 named,
    // so "and 1 more".
    EXPECT_EQ (browser().panel.getMessage(), "1 of 1 packs imported, 4 files left out");
    EXPECT_EQ (browser().panel.getFailure(),
               "Mixed.ztovu left out ../../Escape.tovu (outside the pack folder), notes.txt (not a preset or "
               "image), Link.tovu (a link) and 1 more");
    EXPECT_EQ (PresetLibrary::findPresetsIn (tree.folders.getPackFolder ("Mixed")).size(), 1);
}

TEST_F (PresetBrowserTest, AnUnreadablePresetIsReportedAndWhatPlaysStaysCurrent)
{
    const auto broken = file ("02 BASS", "Broken");
    // The cut-short file sorts between "Bright" and "Pad One", so stepping from "Bright" meets it;
    // updateDirAndPresetContent rescans so its row exists.
    broken.replaceWithText ("<VRSY01><PARAM id=\"Filter"); // cut short
    browser().updateDirAndPresetContent();
    const auto bright = file ("02 BASS", "Bright");

    // Checks that the bar, the shown name, the processor, the host state and the row highlight all
    // still agree on the playing preset, that the broken row is not current and that a failure
    // names it. The failure is then cleared so the next check needs a fresh one.
    const auto expectStillOn = [&] (const juce::File& playing, const char* action)
    {
        SCOPED_TRACE (action);
        EXPECT_EQ (view->getCurrentPreset(), playing);
        EXPECT_EQ (view->getShownName(), PresetManagerView::shownNameOf (playing)); // random may land on INIT
        EXPECT_EQ (processor.getCurrentPreset(), playing);
        EXPECT_EQ (savedPresetPath(), playing.getFullPathName());
        EXPECT_TRUE (row (playing).isCurrent());
        EXPECT_FALSE (row (broken).isCurrent());
        EXPECT_TRUE (view->getShownFailure().contains ("Broken was not loaded")) << view->getShownFailure();
        view->showFailure ({});
    };

    MouseDriver::click (row (bright));
    ASSERT_EQ (view->getCurrentPreset(), bright);
    MouseDriver::click (row (broken));
    expectStillOn (bright, "click");

    MouseDriver::click (row (bright)); // loads again: the arrows step from here
    // Right from "Bright" tries the broken file and stays on "Bright"; a second Right reaches "Pad
    // One" with no failure.
    MouseDriver::click (view->rightArrow);
    expectStillOn (bright, "next");
    MouseDriver::click (view->rightArrow); // steps on past the unreadable one
    EXPECT_EQ (view->getCurrentPreset(), file ("02 BASS", "Pad One"));
    EXPECT_EQ (view->getShownFailure(), "");

    // Left from "Pad One" meets the broken file again and stays; the browser's previous button
    // then lands on "Bright".
    MouseDriver::click (view->leftArrow);
    expectStillOn (file ("02 BASS", "Pad One"), "previous");
    MouseDriver::click (browser().previousButton);
    EXPECT_EQ (view->getCurrentPreset(), bright);

    // Random lands on it sooner or later: it never becomes current.
    bool metBroken = false;
    // At most 300 random clicks: each that hits the broken file must leave the playing preset as
    // it was, and any other must change it.
    for (int i = 0; i < 300 && !metBroken; ++i)
    {
        const auto playing = view->getCurrentPreset();
        MouseDriver::click (browser().randomButton);
        if (view->getShownFailure().isNotEmpty())
        {
            metBroken = true;
            expectStillOn (playing, "random");
        }
        else
            EXPECT_NE (view->getCurrentPreset(), playing);
    }
    EXPECT_TRUE (metBroken);
}

TEST_F (PresetBrowserTest, FirstStartSelectsTheFactoryPacksAndAStoredEmptySelectionStays)
{
    // On a first start only the factory pack "02 BASS" is selected, both in the browser and in the
    // stored LAST_PACKS.
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "02 BASS" }));
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));
    EXPECT_EQ (storedSelection(), packsNamed ({ "02 BASS" }));

    // The user hides every pack: that empty selection is kept, across a reopen and a host's save.
    MouseDriver::click (tile ("02 BASS").eyeButton);
    // Hiding every pack still stores LAST_PACKS, and after a reopen no pack is shown instead of
    // the first-start choice.
    EXPECT_TRUE (processor.apvts.state.hasProperty ("LAST_PACKS"));
    reopen();
    EXPECT_TRUE (browser().getSelectedPacks().isEmpty());
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT"));

    // The state goes through a host save into a new processor; a view built on it also starts with
    // no packs.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    TestSynthAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    PresetManagerView again (restored, tree.folders);
    EXPECT_TRUE (again.getBrowser().getSelectedPacks().isEmpty());
}

TEST_F (PresetBrowserTest, ClearingSearchAndTagFilterBringsBackTheUsersSelection)
{
    MouseDriver::click (tile ("02 BASS").eyeButton);
    MouseDriver::click (tile ("Mine"));
    const auto mine = packsNamed ({ "Mine" });
    ASSERT_EQ (browser().getSelectedPacks(), mine);

    // Two searches one after the other, then clear.
    type (browser().searchField, "pad");
    pressReturn (browser().searchField);
    pump(); // the field reports Return asynchronously
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "02 BASS", "Mine" }));
    EXPECT_EQ (storedSelection(), mine); // the host state keeps the user's selection
    // A second search replaces the first one's packs; clearing restores "Mine" and its rows, not
    // what the first search had.
    browser().searchField.clear();
    type (browser().searchField, "acid");
    pressReturn (browser().searchField);
    pump(); // the field reports Return asynchronously
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "02 BASS" }));
    MouseDriver::click (browser().clearSearchButton);
    pump();
    EXPECT_EQ (browser().getSelectedPacks(), mine);
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[Mine]", "Horn", "Pad Two"));

    // A tag filter on and off.
    ASSERT_TRUE (browser().library.writeTag (file ("02 BASS", "Bright"), "r"));
    MouseDriver::click (browser().filterButton);
    MouseDriver::click (browser().filterChoices[5]); // "r"
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "02 BASS" }));
    MouseDriver::click (browser().filterButton);
    MouseDriver::click (browser().filterChoices[0]); // off
    EXPECT_EQ (browser().getSelectedPacks(), mine);

    // Both at once: the selection comes back when the last of them is cleared.
    MouseDriver::click (browser().filterButton);
    MouseDriver::click (browser().filterChoices[5]);
    type (browser().searchField, "bri");
    pressReturn (browser().searchField);
    pump(); // the field reports Return asynchronously
    EXPECT_EQ (shownRows(), juce::StringArray ("[02 BASS]", "Bright"));
    MouseDriver::click (browser().filterButton);
    MouseDriver::click (browser().filterChoices[0]);
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "02 BASS" })); // the search is still on
    MouseDriver::click (browser().clearSearchButton);
    pump();
    EXPECT_EQ (browser().getSelectedPacks(), mine);

    // What the user shows or hides while a filter is on counts for afterwards.
    type (browser().searchField, "pad");
    pressReturn (browser().searchField);
    pump(); // the field reports Return asynchronously
    // Hiding "Mine" and adding "Empty" while a search is on replaces the stored selection with
    // "Empty" alone, and that is what clearing brings back.
    MouseDriver::click (tile ("Mine").eyeButton);
    MouseDriver::click (tile ("Empty"));
    EXPECT_EQ (storedSelection(), packsNamed ({ "Empty" }));
    MouseDriver::click (browser().clearSearchButton);
    pump();
    EXPECT_EQ (browser().getSelectedPacks(), packsNamed ({ "Empty" }));
}

TEST_F (PresetBrowserTest, TagsOfPacksAndPresetsWhoseNamesJoinAlikeStayApart)
{
    // "Tag" + "X Y" and "Tag X" + "Y" join to the same text, the case where the old layout kept
    // one tag file for two presets.
    const auto first = tree.preset ("Tag", "X Y");
    const auto second = tree.preset ("Tag X", "Y");
    // Tags an earlier version left in its own layout, where both presets met in one file.
    const auto legacy = tree.folders.getCustomTagsFolder();
    legacy.createDirectory();
    legacy.getChildFile ("Tag X Y.tovu").replaceWithText ("o");
    legacy.getChildFile ("Mine Horn.tovu").replaceWithText ("y");
    // Horn's current tag file is removed so the value read after the reopen can only come from the
    // old file.
    tree.folders.getTagFile (file ("Mine", "Horn")).deleteFile();
    reopen(); // the tag upkeep reads the old files once

    // Both joined presets take the old file's "o", Horn gets "y", and a preset with no old file
    // keeps "g".
    EXPECT_EQ (tree.folders.readTag (first), "o");
    EXPECT_EQ (tree.folders.readTag (second), "o");
    EXPECT_EQ (tree.folders.readTag (file ("Mine", "Horn")), "y");
    EXPECT_EQ (tree.folders.readTag (file ("02 BASS", "Acid")), "g");

    // A swatch on one of them leaves the other alone, now and after a reopen.
    MouseDriver::click (tile ("Tag"));
    MouseDriver::click (tile ("Tag X"));
    auto& firstRow = row (first);
    // Red on one joined preset leaves the other at "o", also after a reopen, and the old file
    // still holds "o".
    MouseDriver::click (firstRow.tagButton);
    MouseDriver::click (firstRow.swatches[4]); // red
    EXPECT_EQ (browser().library.getTag (first), "r");
    EXPECT_EQ (browser().library.getTag (second), "o");
    reopen();
    EXPECT_EQ (browser().library.getTag (first), "r");
    EXPECT_EQ (browser().library.getTag (second), "o");
    EXPECT_EQ (legacy.getChildFile ("Tag X Y.tovu").loadFileAsString(), "o"); // old files are only read

    // Tags follow a renamed pack and stay behind a deleted preset, as before.
    MouseDriver::click (tile ("Mine").editButton);
    // The rename carries the pack's tags to "Yours"; deleting "Horn" removes the preset but its
    // tag file stays.
    MouseDriver::click (tile ("Mine").actionButtons[0]);
    type (browser().panel.textField, "Yours");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_EQ (tree.folders.readTag (file ("Yours", "Horn")), "y");
    MouseDriver::click (tile ("Yours"));
    MouseDriver::click (row (file ("Yours", "Horn")));
    MouseDriver::click (browser().trashButton);
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_FALSE (file ("Yours", "Horn").exists());
    EXPECT_TRUE (tree.folders.getTagFile (file ("Yours", "Horn")).existsAsFile());
}

// Runs on the real editor from EditorFixture rather than on a bare host.
class PresetBarOnThePanelTest : public EditorFixture
{
};

TEST_F (PresetBarOnThePanelTest, BarSitsOnThePanelBelowTheBypassCoverAndShowsReset)
{
    openEditor();
    auto& bar = *panel().presetBar;
    // The editor places the bar and browser at the same bounds as the fixture above uses.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (720, 16, 730, 44));
    EXPECT_EQ (bar.getBrowser().getBounds(), juce::Rectangle<int> (0, 68, 2174, 768));
    EXPECT_FALSE (bar.getBrowser().isVisible());
    // Child order is bar, then browser, then bypass overlay, so the overlay sits on top of both
    // and the browser on top of the bar.
    const int barIndex = panel().getIndexOfChildComponent (&bar);
    const int browserIndex = panel().getIndexOfChildComponent (&bar.getBrowser());
    EXPECT_LT (barIndex, browserIndex);
    EXPECT_LT (browserIndex, panel().getIndexOfChildComponent (&panel().bypassOverlay));

    MouseDriver::click (bar.openButton);
    EXPECT_TRUE (bar.getBrowser().isVisible());
    MouseDriver::click (bar.closeButton);
    EXPECT_FALSE (bar.getBrowser().isVisible());

    // Resetting from the panel puts "INIT" in the bar.
    panel().resetToInitPreset();
    EXPECT_EQ (bar.getShownName(), "INIT");
}

TEST_F (PresetBarOnThePanelTest, ResetWithTheBrowserOpenMovesTheHighlightToInit)
{
    // A pack of this test's own in the (private) data folder.
    const DataFolders folders;
    // Works in the real data folder, so the pack name includes the high-resolution tick count to
    // keep it apart from existing packs and other runs; cleanUp removes the pack and its tags
    // folder.
    const auto packName = "Reset Test " + juce::String (juce::Time::getHighResolutionTicks());
    const auto pack = folders.getPackFolder (packName);
    const auto lead = pack.getChildFile ("Lead.tovu");
    ASSERT_TRUE (pack.createDirectory());
    lead.replaceWithText (testhelpers::PresetTree::presetText());
    const auto cleanUp = [&]
    {
        pack.deleteRecursively();
        folders.getTagsFolder().getChildFile (packName).deleteRecursively();
    };

    openEditor();
    auto& bar = *panel().presetBar;
    auto& browser = bar.getBrowser();
    MouseDriver::click (bar.openButton);
    browser.togglePack (pack);
    // Gives null when the preset has no row; the INIT check below only runs if INIT has one.
    const auto rowOf = [&] (const juce::File& preset) -> PresetRow*
    {
        const int index = PresetLibrary::rowIndexOf (browser.getRows(), preset);
        browser.presetList.scrollToEnsureRowIsOnscreen (index);
        return dynamic_cast<PresetRow*> (browser.presetList.getComponentForRowNumber (index));
    };
    auto* leadRow = rowOf (lead);
    ASSERT_NE (leadRow, nullptr);
    MouseDriver::click (*leadRow);
    EXPECT_TRUE (rowOf (lead)->isCurrent());

    // The panel's reset button must update the bar, the processor and the open browser's
    // highlight, moving it off "Lead".
    MouseDriver::click (panel().resetButton);
    EXPECT_EQ (bar.getShownName(), "INIT");
    EXPECT_EQ (bar.getCurrentPreset(), folders.getInitPreset());
    EXPECT_EQ (processor->getCurrentPreset(), folders.getInitPreset());
    EXPECT_FALSE (rowOf (lead)->isCurrent());
    if (auto* initRow = rowOf (folders.getInitPreset()))
        EXPECT_TRUE (initRow->isCurrent());
    cleanUp();
}
} // namespace

TEST_F (PresetBrowserTest, TheBarMarksAnEditedSoundUntilAPresetIsLoadedOrSaved)
{
    // A preset with every parameter and setting, as the program writes it.
    const auto pad = processor.saveState (file ("02 BASS", "Full Pad"));
    ASSERT_TRUE (pad.existsAsFile());
    browser().updateDirAndPresetContent();
    // Loading the preset sets the reference: nothing is marked right after.
    ASSERT_TRUE (view->fileSelected (pad));
    EXPECT_FALSE (view->isMarkedEdited());

    // Each kind of edit marks the sound; loading the preset again clears the mark.
    auto* cutoff = processor.apvts.getParameter ("FILTERFREQ");
    struct Edit
    {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        { "a fader", [&] { cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.2f : 0.8f); } },
        { "the chaos amount", [&] { processor.chaosAmount = 0.4f; } },
        { "the arpeggiator", [&] { processor.arpeggiator.setOn (1.0f); } },
    };
    // Each kind of edit is marked after checkEdited(), then loading the preset again clears the
    // mark before the next kind.
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        edit.apply();
        view->checkEdited();
        EXPECT_TRUE (view->isMarkedEdited());
        ASSERT_TRUE (view->fileSelected (pad));
        EXPECT_FALSE (view->isMarkedEdited());
    }

    // The output level is not part of the sound.
    auto* volume = processor.apvts.getParameter ("VOLUME");
    volume->setValueNotifyingHost (volume->getValue() > 0.5f ? 0.1f : 0.9f);
    view->checkEdited();
    EXPECT_FALSE (view->isMarkedEdited());

    // Saving the edited sound makes it the preset: the mark goes.
    cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.3f : 0.7f);
    view->checkEdited();
    ASSERT_TRUE (view->isMarkedEdited());
    MouseDriver::click (view->saverButton);
    type (browser().panel.textField, "Pad Edited");
    MouseDriver::click (browser().panel.confirmButton);
    MouseDriver::click (*browser().destinationTiles[1]);
    MouseDriver::click (browser().panel.confirmButton);
    ASSERT_TRUE (file ("Mine", "Pad Edited").existsAsFile());
    EXPECT_EQ (view->getShownName(), "Pad Edited");
    view->checkEdited();
    EXPECT_FALSE (view->isMarkedEdited());

    // A preset that cannot be read gives nothing to compare with: no mark.
    view->presetReset (tree.temp / "missing.tovu");
    cutoff->setValueNotifyingHost (0.1f);
    view->checkEdited();
    EXPECT_FALSE (view->isMarkedEdited());
}

TEST_F (PresetBrowserTest, DialogsAndPackTilesKeepTheirChildrenInsideTheirBoxes)
{
    // Six more packs make 9; all but the factory pack are offered as destinations, 2 + 6 = 8
    // tiles.
    for (const auto* name : { "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta" })
        tree.pack (juce::String ("User ") + name);
    browser().updateDirAndPresetContent();

    // Every visible child of a dialog inside the dialog's box, and its content's children inside
    // the content, for each step of the save and a plain question.
    auto expectInsideBox = [&] (const char* step)
    {
        SCOPED_TRACE (step);
        auto& dialog = browser().panel;
        const auto box = dialog.boxBounds();
        EXPECT_TRUE (dialog.getLocalBounds().contains (box));
        for (auto* child : dialog.getChildren())
            if (child->isVisible())
                EXPECT_TRUE (box.contains (child->getBounds()))
                    << child->getName() << " " << child->getBounds().toString();
        for (auto* t : browser().destinationTiles)
            EXPECT_LE (t->getRight(), browser().destinationView.getMaximumVisibleWidth())
                << t->getPack().getFileName();
    };
    MouseDriver::click (view->saverButton);
    expectInsideBox ("name");
    type (browser().panel.textField, "Night Pad");
    MouseDriver::click (browser().panel.confirmButton);
    ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveDestination);
    ASSERT_EQ (browser().destinationTiles.size(), 8);
    expectInsideBox ("destination");
    MouseDriver::click (browser().panel.cancelButton);

    // A pack tile's edit menu keeps clear of the pack's name, and the name of the pencil.
    auto& mine = tile ("Mine");
    // The pencil must not cover the pack's name, and while editing each action button stays
    // visible, inside the tile and clear of the name and of the close button.
    EXPECT_FALSE (mine.nameArea().intersects (mine.editButton.getBounds()));
    MouseDriver::click (mine.editButton);
    ASSERT_TRUE (mine.isEditing());
    for (auto& action : mine.actionButtons)
    {
        SCOPED_TRACE (action.getName());
        EXPECT_TRUE (action.isVisible());
        EXPECT_FALSE (action.getBounds().intersects (mine.nameArea()));
        EXPECT_FALSE (action.getBounds().intersects (mine.closeEditButton.getBounds()));
        EXPECT_TRUE (mine.getLocalBounds().contains (action.getBounds()));
    }
    // The eye is hidden while the edit menu is open and comes back when it is closed.
    EXPECT_FALSE (mine.eyeButton.isVisible());
    MouseDriver::click (mine.closeEditButton);
    EXPECT_TRUE (mine.eyeButton.isVisible());
}
