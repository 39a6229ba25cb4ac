/*
 * Draws the preset bar and drives the preset browser it owns. The bar's buttons open, close and
 * step the browser, and load or save presets through file choosers. Loads go through the
 * processor's loadState. On success currentPreset changes and the browser is told; on failure the
 * old preset stays and the bar shows the reason for six seconds instead of the name. A 100 ms
 * timer expires that message and, while the browser is open, writes the hint of the control under
 * the mouse to the readout.
 */
#include "synth/presets/PresetManagerView.h"

#include "synth/editor/PlayerMenu.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetBrowserLook.h"
#include "synth/presets/PresetWriter.h"

namespace
{
// Bar geometry (design units, relative to the 730 x 44 bar).
const juce::Rectangle<int> containerBounds{ 2, 2, 727, 40 };
// Open and close share this square; only one of the two is visible at a time.
const juce::Rectangle<int> openCloseBounds{ 12, 8, 28, 28 };
const juce::Rectangle<int> saverBounds{ 60, 8, 28, 28 };
const juce::Rectangle<int> loadFileBounds{ 100, 8, 28, 28 };
// The full bar height: the name is painted here, and the invisible name button covers the same
// area.
const juce::Rectangle<int> nameBounds{ 140, 0, 420, 44 };
const juce::Rectangle<int> menuBounds{ 564, 10, 24, 24 }; // the player's menu
const juce::Rectangle<int> saveFileBounds{ 598, 8, 28, 28 };
const juce::Rectangle<int> leftBounds{ 648, 8, 28, 28 };
const juce::Rectangle<int> rightBounds{ 694, 8, 28, 28 };
// The x positions of the 2-unit separators, each drawn from 6 units below the top to 6 above the
// bottom.
const int separators[] = { 50, 636, 685 };
// Timer period: how often an expired failure is cleared and, with the browser open, the hint under
// the mouse is refreshed.
constexpr int hintIntervalMs = 100;
constexpr juce::uint32 failureShownMs = 6000; // how long a load failure replaces the name
// Key in the processor's state tree holding the selected packs as one string, split again by
// DataFolders::splitSelectedPacks.
const juce::Identifier lastPacksProperty{ "LAST_PACKS" };
} // namespace

PresetManagerView::PresetManagerView (TestSynthAudioProcessor& p, DataFolders folders)
    : processor (p)
    , browser (p, currentPreset, folders)
{
    setName ("manager");
    startTimer (hintIntervalMs);

    // Tag upkeep: every preset gets a tag file.
    folders.ensureMigrationFlag();
    browser.library.ensureTags();

    // Only a stored path containing "tovu" becomes the current preset; otherwise currentPreset
    // keeps its initial value.
    const auto stored = processor.getCurrentPreset();
    if (stored.getFullPathName().contains ("tovu"))
        currentPreset = stored;

    if (!processor.apvts.state.hasProperty (lastPacksProperty))
    {
        // Nothing stored yet (a first start): the factory packs, and the current preset's pack.
        juce::Array<juce::File> initial;
        for (const auto& pack : browser.getPacks())
            if (browser.library.isFactoryPack (pack))
                initial.add (pack);
        // The current preset's folder is added only when it is a pack directly under the preset
        // root, and not twice when it is a factory pack already in the list.
        if (browser.library.isPack (currentPreset.getParentDirectory()))
            initial.addIfNotAlreadyThere (currentPreset.getParentDirectory());
        browser.setSelectedPacks (initial);
    }
    else // a stored selection, even an empty one, stays as the user left it
        browser.setSelectedPacks (DataFolders::splitSelectedPacks (
                                      processor.apvts.state.getProperty (lastPacksProperty).toString()),
                                  false);

    // The browser reports a chosen preset through fileSelected, whose result tells it whether the
    // load worked.
    browser.fileSelected = [this] (const juce::File& preset) { return fileSelected (preset); };
    browser.onPresetChanged = [this] { repaint(); };
    browser.setVisible (false);

    openButton.setComponentID ("show");
    closeButton.setComponentID ("close");
    saverButton.setComponentID ("presetSaveB");
    leftArrow.setComponentID ("presetLefty");
    rightArrow.setComponentID ("presetRighty");

    openButton.onClick = [this] { openBrowser(); };
    closeButton.onClick = [this] { closeBrowser(); };
    nameButton.onClick = [this] { toggleBrowser(); };
    saverButton.onClick = [this]
    {
        // The browser is opened first so the save flow appears inside it.
        openBrowser();
        browser.startSaveFlow();
    };
    leftArrow.onClick = [this] { browser.previousPreset(); };
    rightArrow.onClick = [this] { browser.nextPreset(); };
    loadFileButton.onClick = [this]
    {
        // The chooser is kept in a member so it lives until its asynchronous callback runs. The
        // SafePointer skips the callback once this view is gone, and an empty result means the
        // dialog was cancelled.
        chooser = std::make_unique<juce::FileChooser> (
            "Load a preset.", browser.library.getFolders().getPresetRoot(), "*.tovu");
        chooser->launchAsync (
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::filenameBoxIsReadOnly,
            [safe = juce::Component::SafePointer<PresetManagerView> (this)] (const juce::FileChooser& fc)
            {
                if (safe != nullptr && fc.getResult() != juce::File())
                    safe->loadFromFile (fc.getResult());
            });
    };
    saveFileButton.onClick = [this]
    {
        // The save dialog starts in the USER folder under the preset root.
        chooser = std::make_unique<juce::FileChooser> (
            "Save preset to file.", browser.library.getFolders().getPresetRoot().getChildFile ("USER"),
            "*.tovu");
        // The overwrite question comes after the file-name rule, from saveToFile.
        chooser->launchAsync (
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
            [safe = juce::Component::SafePointer<PresetManagerView> (this)] (const juce::FileChooser& fc)
            {
                if (safe != nullptr && fc.getResult() != juce::File())
                    safe->saveToFile (fc.getResult());
            });
    };

    juce::Path dots; // three dots, the usual sign of "more"
    for (int i = 0; i < 3; ++i)
        dots.addEllipse (0.0f, (float) i * 3.0f, 2.0f, 2.0f);
    // The dots keep their proportions, without a shadow, and the button's size comes from
    // resized().
    menuButton.setShape (dots, false, true, false);
    menuButton.setComponentID ("playerMenu");
    menuButton.setTooltip ("More: undo, compare, tuning");
    menuButton.onClick = [this] { PlayerMenu::showFor (processor, menuButton); };

    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    nameButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    nameButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    nameButton.setAlpha (0.0f); // an invisible hit area over the painted name

    for (auto* c :
         std::initializer_list<juce::Component*>{ &openButton, &saverButton, &loadFileButton, &nameButton,
                                                  &saveFileButton, &leftArrow, &rightArrow, &menuButton })
        addAndMakeVisible (c);
    // Added hidden: it takes the open button's place only while the browser is shown.
    addChildComponent (closeButton);

    // Hovering these writes their help at once (the timer serves the rest while the browser is open).
    for (auto* button : { &openButton, &closeButton, &saverButton, &leftArrow, &rightArrow })
        button->onStateChange = [this, button]
        {
            // Only entering the hover state writes a hint; other state changes leave it as it is.
            if (button->getState() == juce::Button::buttonOver)
                writeHint (hintFor (button->getComponentID()));
        };
}

PresetManagerView::~PresetManagerView()
{
    // The timer is stopped before the members go, so no callback runs on a view being destroyed.
    stopTimer();
}

//==================================================================================================
bool PresetManagerView::fileSelected (const juce::File& preset)
{
    juce::String whyNot;
    // On failure whyNot holds the reason, which is shown after the name, e.g. "Bass 01 was not
    // loaded: " followed by the reason.
    if (!processor.loadState (preset, &whyNot))
    {
        // The old sound keeps playing, so the bar, the highlight and the processor's current
        // preset stay on it.
        showFailure (shownNameOf (preset) + " was not loaded: " + whyNot);
        return false;
    }
    currentPreset = preset;
    // Clearing any earlier failure lets the bar show the new name at once.
    showFailure ({});
    browser.currentPresetChanged();
    repaint();
    return true;
}

void PresetManagerView::presetReset (const juce::File& initPreset)
{
    // Every parameter is at its default already, which is the init sound even when the init file
    // cannot be read; the bar, the browser and the host state say so either way.
    juce::String whyNot;
    const bool loaded = processor.loadState (initPreset, &whyNot);
    if (!loaded)
        processor.currentPresetPath = initPreset.getFullPathName();
    currentPreset = initPreset;
    // The text after the first "it " of the reason follows "INIT: its file "; for a reason like
    // "it cannot be read" the bar shows "INIT: its file cannot be read".
    showFailure (loaded ? juce::String()
                        : "INIT: its file " + whyNot.fromFirstOccurrenceOf ("it ", false, false));
    browser.currentPresetChanged();
    repaint();
}

juce::String PresetManagerView::shownNameOf (const juce::File& preset)
{
    const auto name = preset.getFileNameWithoutExtension();
    // The init preset's file is named "00 INIT", and the bar shows just INIT.
    return name == "00 INIT" ? juce::String ("INIT") : name;
}

juce::String PresetManagerView::getShownName() const
{
    return shownNameOf (currentPreset);
}

void PresetManagerView::showFailure (const juce::String& text)
{
    // Identical text returns early, so repeated clears from the timer cost no repaint and
    // re-showing the same failure does not restart its six seconds.
    if (text == failureText)
        return;
    failureText = text;
    // This deadline is checked by timerCallback; it is also set for empty text, where nothing
    // reads it.
    failureShownUntil = juce::Time::getMillisecondCounter() + failureShownMs;
    repaint();
}

void PresetManagerView::openBrowser()
{
    browser.setVisible (true);
    // toFront(false) raises the browser above its siblings without taking keyboard focus.
    browser.toFront (false);
    closeButton.setVisible (true);
    openButton.setVisible (false);
}

void PresetManagerView::closeBrowser()
{
    // The browser's hidePanel runs before it is hidden. The hint is then cleared, because the
    // timer refreshes it only while the browser is visible.
    browser.hidePanel();
    browser.setVisible (false);
    closeButton.setVisible (false);
    openButton.setVisible (true);
    writeHint ({});
}

void PresetManagerView::toggleBrowser()
{
    if (isBrowserOpen())
        closeBrowser();
    else
    {
        openBrowser();
        // Only opening from the name scrolls the list to the current preset.
        browser.scrollToCurrent();
    }
}

void PresetManagerView::selectFolderOf (const juce::File& preset)
{
    const auto folder = preset.getParentDirectory();
    // A pack that is not yet selected is toggled on so its presets are listed; otherwise the rows
    // are rebuilt so a new or loaded file shows.
    if (browser.library.isPack (folder) && !browser.isSelected (folder))
        browser.togglePack (folder);
    else
        browser.rebuildRows();
}

void PresetManagerView::loadFromFile (const juce::File& file)
{
    if (!processor.loadState (file))
    {
        // The browser is opened so its notice about the unreadable file is seen.
        openBrowser();
        browser.showNotice ("Load preset " + file.getFileNameWithoutExtension(),
                            file.getFileName() + " cannot be read as a preset");
        return;
    }
    currentPreset = file;
    showFailure ({});
    // The file's pack is selected before scrolling, so the current preset is among the rows.
    selectFolderOf (file);
    browser.scrollToCurrent();
    repaint();
}

void PresetManagerView::saveToFile (const juce::File& chosen)
{
    // A chosen "Lead" becomes "Lead.tovu", then the file-name rule is applied before the overwrite
    // question, so the question names the file actually written.
    const auto file = chosen.hasFileExtension ("tovu") ? chosen : chosen.withFileExtension ("tovu");
    const auto target = PresetWriter::sanitisedTarget (file);
    // An existing target needs the overwrite question, which is asked inside the browser, so the
    // browser is opened first.
    if (target.existsAsFile())
        openBrowser();
    browser.confirmOverwrite (target,
                              [this, target]
                              {
                                  // saveState returns the written file, or an empty File when
                                  // writing failed.
                                  const auto written = processor.saveState (target);
                                  if (written == juce::File())
                                  {
                                      openBrowser();
                                      browser.showNotice ("Save preset " +
                                                              target.getFileNameWithoutExtension(),
                                                          "the preset could not be written to " +
                                                              target.getParentDirectory().getFullPathName());
                                      return;
                                  }
                                  currentPreset = written;
                                  // The written file is loaded back, given a tag and its pack
                                  // selected, so the bar, the tags and the list all show it.
                                  processor.loadState (written);
                                  browser.library.ensureTag (written);
                                  selectFolderOf (written);
                                  repaint();
                              });
}

//==================================================================================================
juce::String PresetManagerView::hintFor (const juce::String& id)
{
    // Hint text by component ID; an ID without an entry gives an empty hint, which clears the
    // readout.
    static const std::pair<const char*, const char*> table[] = {
        { "presetFakeShop", "Shop expansion packs" },
        { "close", "Close preset browser" },
        { "show", "Open preset browser" },
        { "presetLefty", "Go to previous preset" },
        { "presetRighty", "Go to next preset" },
        { "presetFilterByC", "Sort by tag" },
        { "presetRandomB", "Load random preset" },
        { "presetSaveB", "Save preset" },
        { "presetDeleteB", "Delete preset" },
        { "presetImportB", "Import preset pack" },
        { "presetCreateB", "Create preset pack" },
        { "presetEditPack", "Edit pack" },
        { "presetSignleColour", "Tag preset" },
        { "DARK", "COLOR: GREY" },
        { "BLUE", "COLOR: BLUE" },
        { "PURPLE", "COLOR: PURPLE" },
        { "ORANGE", "COLOR: ORANGE" },
        { "BYPASS", "BYPASS" },
        { "CC", "MIDI CC" },
        { "VEL", "VELOCITY" },
        { "MONOPOLYSLIDER", "MONO/POLY" },
        { "RES", "RESET" },
        { "eye", "SHOW/HIDE" },
        { "goto", "GO TO PACK" },
    };
    for (const auto& [key, text] : table)
        if (id == key)
            return text;
    return {};
}

void PresetManagerView::writeHint (const juce::String& text)
{
    // Unchanged text does nothing, so the timer can call this on every tick.
    if (text == lastHint)
        return;
    const auto previous = lastHint.toUpperCase();
    lastHint = text;
    // lastHint is updated even without a readout, so later calls compare against it.
    if (readout == nullptr)
        return;
    if (text.isNotEmpty())
        readout->show (text.toUpperCase());
    else if (readout->text == previous)
        readout->clear();
}

void PresetManagerView::updateHint()
{
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    juce::String text;
    // Walks up from the component under the mouse; the first one with an ID decides, and if that
    // ID has no hint the text stays empty and the hint is cleared.
    for (auto* c = under; c != nullptr && text.isEmpty(); c = c->getParentComponent())
    {
        if (c->getComponentID().isNotEmpty())
        {
            text = hintFor (c->getComponentID());
            break;
        }
    }
    writeHint (text);
}

void PresetManagerView::timerCallback()
{
    // A failure disappears on the first tick after its six seconds.
    if (failureText.isNotEmpty() && juce::Time::getMillisecondCounter() > failureShownUntil)
        showFailure ({});
    // Hints follow the mouse only while the browser is open.
    if (browser.isVisible())
        updateHint();
}

//==================================================================================================
void PresetManagerView::paint (juce::Graphics& g)
{
    g.setColour (PresetBrowserLook::barBackground);
    // The container is drawn 2 units inside the 730 x 44 bar, with rounded corners.
    g.fillRoundedRectangle (containerBounds.toFloat(), 6.0f);
    g.setColour (PresetBrowserLook::barText.withAlpha (0.35f));
    for (int x : separators)
        g.fillRect (x, 6, 2, getHeight() - 12);

    // A failure replaces the name entirely until it expires or a load succeeds.
    if (failureText.isNotEmpty())
    {
        g.setColour (PresetBrowserLook::barFailure);
        g.setFont (PresetBrowserLook::font (PresetBrowserLook::barMessageHeight));
        // The message may be squeezed to 70% width to fit on one line.
        g.drawFittedText (failureText, nameBounds.reduced (6, 0), juce::Justification::centred, 1, 0.7f);
        return;
    }
    g.setColour (PresetBrowserLook::barText);
    // The name is drawn at 70% of the 44-unit bar height, about 30.8, and may be squeezed to 80%
    // width to stay on one line.
    g.setFont (PresetBrowserLook::font ((float) nameBounds.getHeight() * 0.7f));
    g.drawFittedText (getShownName(), nameBounds.reduced (6, 0), juce::Justification::centred, 1, 0.8f);
}

void PresetManagerView::resized()
{
    // Open and close take the same bounds because only one of them is visible.
    openButton.setBounds (openCloseBounds);
    closeButton.setBounds (openCloseBounds);
    saverButton.setBounds (saverBounds);
    loadFileButton.setBounds (loadFileBounds);
    nameButton.setBounds (nameBounds);
    menuButton.setBounds (menuBounds);
    saveFileButton.setBounds (saveFileBounds);
    leftArrow.setBounds (leftBounds);
    rightArrow.setBounds (rightBounds);
}
