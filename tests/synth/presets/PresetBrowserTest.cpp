// The preset bar and the browser on a real processor and a temporary data folder, driven through
// their own mouse and key handlers (run under a virtual display).
#include "synth/presets/PresetManagerView.h"

#include "helpers/EditorFixture.h"
#include "helpers/HandMadeZip.h"
#include "helpers/MouseDriver.h"
#include "helpers/PresetTree.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PackArchive.h"

#include <gtest/gtest.h>

namespace
{
class PresetBrowserTest : public ::testing::Test
{
protected:
    PresetBrowserTest()
    {
        tree.initPreset();
        for (const auto* name : { "Acid", "Bright", "Pad One" })
            tree.preset ("02 BASS", name, "g");
        for (const auto* name : { "Horn", "Pad Two" })
            tree.preset ("Mine", name, "g");
        tree.pack ("Empty");
        testhelpers::PresetTree::writeImage (
            tree.folders.getThumbnailsFolder().getChildFile ("_DEFAULT.png"));

        view = std::make_unique<PresetManagerView> (processor, tree.folders);
        view->readout = &readout;
        host.setSize (2174, 836);
        host.addAndMakeVisible (*view);
        host.addChildComponent (view->getBrowser());
        view->setBounds (720, 16, 730, 44);
        view->getBrowser().setBounds (0, 68, 2174, 768);
        view->getBrowser().useFileChoosers = false;
        view->openBrowser();
    }

    ~PresetBrowserTest() override { view.reset(); }

    PresetWindowMenu& browser() { return view->getBrowser(); }
    juce::File file (const char* pack, const char* name) const
    {
        return tree.folders.getPackFolder (pack).getChildFile (juce::String (name) + ".tovu");
    }

    PackTile& tile (const juce::String& packName)
    {
        const int row = browser().getPacks().indexOf (tree.folders.getPackFolder (packName));
        browser().packList.scrollToEnsureRowIsOnscreen (row);
        auto* component = dynamic_cast<PackTile*> (browser().packList.getComponentForRowNumber (row));
        EXPECT_NE (component, nullptr) << packName;
        return *component;
    }

    PresetRow& row (const juce::File& preset)
    {
        const int index = PresetLibrary::rowIndexOf (browser().getRows(), preset);
        browser().presetList.scrollToEnsureRowIsOnscreen (index);
        auto* component = dynamic_cast<PresetRow*> (browser().presetList.getComponentForRowNumber (index));
        EXPECT_NE (component, nullptr) << preset.getFullPathName();
        return *component;
    }

    juce::StringArray shownRows()
    {
        juce::StringArray names;
        for (const auto& r : browser().getRows())
            names.add (r.isHeader ? "[" + r.file.getFileName() + "]" : r.file.getFileNameWithoutExtension());
        return names;
    }

    static void type (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, {}, c));
    }
    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    testhelpers::PresetTree tree;
    TestSynthAudioProcessor processor;
    juce::Component host;
    std::unique_ptr<PresetManagerView> view;
    ScopeReadout readout;
};

TEST_F (PresetBrowserTest, PackTilesGroupPresetsAndArrowsStepAcrossPacks)
{
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT"));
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
    browser().keyPressed (juce::KeyPress (juce::KeyPress::downKey), &browser().presetList);
    EXPECT_EQ (view->getCurrentPreset(), file ("Mine", "Horn")); // across the pack boundary
    browser().keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &browser().presetList);
    browser().keyPressed (juce::KeyPress (juce::KeyPress::rightKey), &browser().presetList);
    EXPECT_EQ (view->getCurrentPreset(), tree.folders.getInitPreset()); // wraps at the end

    MouseDriver::click (tile ("Mine").eyeButton);
    EXPECT_FALSE (browser().isSelected (tree.folders.getPackFolder ("Mine")));
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));
}

TEST_F (PresetBrowserTest, SearchAppliesOnReturnAndClearingRestoresTheSelection)
{
    MouseDriver::click (tile ("02 BASS"));
    type (browser().searchField, "pad");
    pump(); // the field reports changes asynchronously
    EXPECT_TRUE (browser().clearSearchButton.isVisible());
    EXPECT_FALSE (browser().searchIcon.isVisible());
    EXPECT_EQ (shownRows(), juce::StringArray ("00 INIT", "[02 BASS]", "Acid", "Bright", "Pad One"));

    pressReturn (browser().searchField);
    pump();
    EXPECT_EQ (shownRows(), juce::StringArray ("[02 BASS]", "Pad One", "[Mine]", "Pad Two"));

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
    MouseDriver::click (bright.tagButton);
    ASSERT_TRUE (bright.areSwatchesShown());
    MouseDriver::click (bright.swatches[4]); // red
    EXPECT_FALSE (bright.areSwatchesShown());
    EXPECT_EQ (tree.folders.getTagFile (file ("02 BASS", "Bright")).loadFileAsString(), "r");

    MouseDriver::click (browser().filterButton);
    ASSERT_TRUE (browser().filterPanel.isVisible());
    MouseDriver::click (browser().filterChoices[5]); // "r"
    EXPECT_EQ (shownRows(), juce::StringArray ("[02 BASS]", "Bright"));
    EXPECT_EQ (browser().getSelectedPacks(),
               juce::Array<juce::File> (tree.folders.getPackFolder ("02 BASS")));

    MouseDriver::click (browser().filterButton);
    MouseDriver::click (browser().filterChoices[0]); // off
    EXPECT_EQ (browser().getFilterLetter(), "e");
    EXPECT_EQ (shownRows().size(), 8);
}

TEST_F (PresetBrowserTest, SaveIntoAChosenPackAsksBeforeReplacingTheFileActuallyWritten)
{
    const auto existing = file ("Mine", "RandB");
    existing.replaceWithText (testhelpers::PresetTree::presetText ("0.123"));
    const auto before = existing.loadFileAsString();

    for (bool confirm : { false, true })
    {
        MouseDriver::click (view->saverButton);
        ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveName);
        type (browser().panel.textField, "R&B");
        MouseDriver::click (browser().panel.confirmButton);
        ASSERT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::saveDestination);
        EXPECT_EQ (browser().panel.getMessage(), "RandB.tovu");

        juce::StringArray offered;
        for (auto* t : browser().destinationTiles)
            offered.add (t->getPack().getFileName());
        EXPECT_EQ (offered, juce::StringArray ("Empty", "Mine")); // never a factory pack

        MouseDriver::click (*browser().destinationTiles[1]);
        EXPECT_EQ (browser().panel.getTitle(), "are you sure you want to overwrite RandB?");
        EXPECT_EQ (existing.loadFileAsString(), before); // choosing writes nothing

        MouseDriver::click (confirm ? browser().panel.confirmButton : browser().panel.cancelButton);
        EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::none);
        EXPECT_EQ (existing.loadFileAsString() == before, !confirm);
    }
    EXPECT_EQ (view->getCurrentPreset(), existing);
    EXPECT_TRUE (browser().isSelected (tree.folders.getPackFolder ("Mine")));
    EXPECT_EQ (tree.folders.readTag (existing), "g");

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
    view->closeBrowser();

    view->saveToFile (outside.getChildFile ("R&B"));
    EXPECT_TRUE (view->isBrowserOpen());
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::overwriteFile);
    EXPECT_EQ (existing.loadFileAsString(), "keep");
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_NE (existing.loadFileAsString(), "keep");
    EXPECT_EQ (view->getCurrentPreset(), existing);

    view->saveToFile (outside.getChildFile ("New One.tovu")); // nothing to replace: written at once
    EXPECT_TRUE (outside.getChildFile ("New One.tovu").existsAsFile());
    EXPECT_EQ (browser().getPacks().size(), 3); // a folder outside the preset root never becomes a pack

    const auto notPreset = tree.temp / "garbage.tovu";
    notPreset.replaceWithText ("garbage");
    view->loadFromFile (notPreset);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::notice);
    EXPECT_TRUE (browser().panel.getFailure().isNotEmpty());
    EXPECT_EQ (view->getCurrentPreset(), outside.getChildFile ("New One.tovu"));
}

TEST_F (PresetBrowserTest, PackActionsRunThroughThePanelAndReportFailures)
{
    const auto before = tree.snapshot();

    MouseDriver::click (browser().createButton);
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
    MouseDriver::click (tile ("Mine v2").actionButtons[2]);
    browser().exportFolderChosen (exports);
    EXPECT_TRUE (browser().panel.getMessage().startsWith ("written to"));
    MouseDriver::click (browser().panel.confirmButton);

    MouseDriver::click (tile ("Mine v2").editButton);
    MouseDriver::click (tile ("Mine v2").actionButtons[3]);
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_FALSE (tree.folders.getPackFolder ("Mine v2").exists());

    testhelpers::HandMadeZip hostile;
    hostile.add ("../../Escape.tovu", testhelpers::PresetTree::presetText());
    hostile.writeTo (exports.getChildFile ("Hostile.ztovu"));
    browser().importArchives (
        { exports.getChildFile ("Mine v2.ztovu"), exports.getChildFile ("Hostile.ztovu") });
    for (int i = 0; i < 100 && browser().isImporting(); ++i)
        pump (10);
    EXPECT_EQ (browser().getPanelMode(), PresetWindowMenu::PanelMode::notice);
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
    MouseDriver::click (row (file ("02 BASS", "Acid")));
    MouseDriver::click (browser().trashButton);
    EXPECT_EQ (browser().panel.getTitle(), "Delete preset Acid");
    MouseDriver::click (browser().panel.cancelButton);
    EXPECT_TRUE (file ("02 BASS", "Acid").existsAsFile());
    MouseDriver::click (browser().trashButton);
    MouseDriver::click (browser().panel.confirmButton);
    EXPECT_FALSE (file ("02 BASS", "Acid").existsAsFile());
    EXPECT_EQ (view->getCurrentPreset(), file ("02 BASS", "Bright"));

    for (int i = 0; i < 20; ++i)
    {
        const auto previous = view->getCurrentPreset();
        MouseDriver::click (browser().randomButton);
        EXPECT_NE (view->getCurrentPreset(), previous);
        EXPECT_TRUE (view->getCurrentPreset().existsAsFile());
    }
    EXPECT_EQ (browser().getSelectedPacks(), browser().getPacks());
}

TEST_F (PresetBrowserTest, HoverHelpNamesTheControlUnderTheMouse)
{
    MouseDriver::enter (view->leftArrow);
    EXPECT_EQ (readout.text, "GO TO PREVIOUS PRESET");
    EXPECT_TRUE (readout.isShown());
    EXPECT_EQ (PresetManagerView::hintFor ("presetFakeShop"), "Shop expansion packs");
    EXPECT_EQ (PresetManagerView::hintFor ("goto"), "GO TO PACK");
    EXPECT_EQ (PresetManagerView::hintFor ("unknown"), "");
    view->closeBrowser();
    EXPECT_FALSE (readout.isShown());

    // A readout another control wrote meanwhile is left alone.
    MouseDriver::enter (view->rightArrow);
    readout.show ("FILTER: 1.2 KHZ");
    view->closeBrowser();
    EXPECT_EQ (readout.text, "FILTER: 1.2 KHZ");
    EXPECT_TRUE (readout.isShown());
}

class PresetBarOnThePanelTest : public EditorFixture
{
};

TEST_F (PresetBarOnThePanelTest, BarSitsOnThePanelBelowTheBypassCoverAndShowsReset)
{
    openEditor();
    auto& bar = *panel().presetBar;
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (720, 16, 730, 44));
    EXPECT_EQ (bar.getBrowser().getBounds(), juce::Rectangle<int> (0, 68, 2174, 768));
    EXPECT_FALSE (bar.getBrowser().isVisible());
    const int barIndex = panel().getIndexOfChildComponent (&bar);
    const int browserIndex = panel().getIndexOfChildComponent (&bar.getBrowser());
    EXPECT_LT (barIndex, browserIndex);
    EXPECT_LT (browserIndex, panel().getIndexOfChildComponent (&panel().bypassOverlay));

    MouseDriver::click (bar.openButton);
    EXPECT_TRUE (bar.getBrowser().isVisible());
    MouseDriver::click (bar.closeButton);
    EXPECT_FALSE (bar.getBrowser().isVisible());

    panel().resetToInitPreset();
    EXPECT_EQ (bar.getShownName(), "INIT");
}
} // namespace
