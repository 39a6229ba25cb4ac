/*
 * Browses preset packs and their presets: a left column of pack tiles, a right list of pack
 * headers and preset rows, header buttons for import, pack creation, search, tag colour filter,
 * stepping, random choice, save and delete, and one modal panel whose mode decides what its tick
 * does. Found packs live in `packs`, the shown ones in `selected`, and `rows` is rebuilt from
 * `selected` plus the search text and tag letter. While a filter is active, `userSelection` keeps
 * the selection to bring back when filters clear. Each flow runs as start (show the panel in a
 * mode), then confirmPanel dispatching to a confirm step, which calls the library, pack manager or
 * archives, hides the panel and refreshes. Imports run one archive per message-loop turn.
 */
#include "synth/presets/PresetWindowMenu.h"

#include "common/Global.h"
#include "synth/editor/SurfaceStyle.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PackNames.h"
#include "synth/presets/PresetBrowserLook.h"

// The browser panel inside the overlay that covers the main panel below its top strip.
const juce::Rectangle<int> PresetWindowMenu::panelBounds{ 531, 3, 1109, 751 };

namespace
{
// Height of the top strip that holds the icons. paint draws its bottom divider and resized centres
// the icons in it.
constexpr int headerHeight = 64;
// Width of the pack column. The vertical divider, the search icon, the search field and the preset
// list are all placed relative to it.
constexpr int packColumnWidth = 250;
// Side of every square header button. With the panel top at 3, icons sit at y = 3 + (64 - 36) / 2
// = 17.
constexpr int iconSize = 36;
// Strip at the bottom of the pack column kept for the shop text and button. The pack list stops
// above it.
constexpr int shopAreaHeight = 64;
// A pack row is a tile plus 14 px of spacing between tiles.
constexpr int packRowHeight = PackTile::tileHeight + 14;
} // namespace

//==================================================================================================
class PresetWindowMenu::PackListModel : public juce::ListBoxModel
{
public:
    // Feeds the pack column from the browser's `packs`, giving each row a PackTile that the
    // ListBox reuses while scrolling.
    explicit PackListModel (PresetWindowMenu& b)
        : browser (b)
    {
    }

    int getNumRows() override { return browser.packs.size(); }
    // Left empty because each row's tile draws the whole row.
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

    // The ListBox hands over the component it passes in and takes ownership of the one returned. A
    // wrong-type or surplus component is therefore deleted here rather than leaked.
    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
    {
        auto* tile = dynamic_cast<PackTile*> (existing);
        // A row past the end returns no component, so a list that shrank drops its extra tiles.
        if (row < 0 || row >= browser.packs.size())
        {
            delete existing;
            return nullptr;
        }
        // The callbacks are wired only when a tile is created. A reused tile keeps them and only
        // gets new data below.
        if (tile == nullptr)
        {
            delete existing;
            tile = new PackTile (true);
            // A click selects the pack and scrolls to it, the eye toggles whether it is shown, and
            // the menu actions open the matching panel flow.
            tile->onClick = [this] (const juce::File& pack) { browser.packClicked (pack); };
            tile->onEye = [this] (const juce::File& pack) { browser.togglePack (pack); };
            tile->onAction = [this] (const juce::File& pack, PackTile::Action action)
            { browser.startPackAction (pack, action); };
        }
        // Pack, image and selection state are pushed again on every refresh, because a reused tile
        // may have shown a different pack before.
        const auto& pack = browser.packs.getReference (row);
        tile->setPack (pack, browser.packImage (pack), browser.isSelected (pack));
        return tile;
    }

private:
    PresetWindowMenu& browser;
};

// Feeds the preset list from the browser's `rows`, where each entry is either a pack header or a
// preset file.
class PresetWindowMenu::PresetListModel : public juce::ListBoxModel
{
public:
    explicit PresetListModel (PresetWindowMenu& b)
        : browser (b)
    {
    }

    int getNumRows() override { return (int) browser.rows.size(); }
    // Fills the row area black behind the row component.
    void paintListBoxItem (int, juce::Graphics& g, int, int, bool) override
    {
        g.fillAll (juce::Colours::black);
    }

    // Has the same ownership rule as the pack model: the passed component is deleted when it
    // cannot be reused, and a row out of range gets none.
    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
    {
        if (row < 0 || row >= (int) browser.rows.size())
        {
            delete existing;
            return nullptr;
        }
        auto* item = dynamic_cast<PresetRow*> (existing);
        if (item == nullptr)
        {
            delete existing;
            item = new PresetRow();
            item->onClick = [this] (const juce::File& preset) { browser.selectPreset (preset); };
            item->onTagChosen = [this] (const juce::File& preset, const juce::String& letter)
            { browser.setTag (preset, letter); };
            // Whether to open is read before closeAllSwatches, which would otherwise close the
            // clicked row first. The swatches of the clicked row therefore toggle while every
            // other created row closes them.
            item->onTagButton = [this] (PresetRow& clicked)
            {
                const bool open = !clicked.areSwatchesShown();
                closeAllSwatches();
                clicked.showSwatches (open);
            };
        }
        const auto& entry = browser.rows[(size_t) row];
        // A header shows the pack and its image. A preset row gets its tag colour and is
        // highlighted when it names the same path as the current preset.
        if (entry.isHeader)
            item->setHeader (entry.file, browser.packImage (entry.file));
        else
            item->setPreset (entry.file, DataFolders::colourForTag (browser.library.getTag (entry.file)),
                             PresetLibrary::samePath (entry.file, browser.currentPreset));
        return item;
    }

    // getComponentForRowNumber gives only the row components the ListBox currently holds, so rows
    // scrolled away are skipped; they are rebuilt with setPreset when they come back.
    void closeAllSwatches()
    {
        for (int i = 0; i < getNumRows(); ++i)
            if (auto* row = dynamic_cast<PresetRow*> (browser.presetList.getComponentForRowNumber (i)))
                row->showSwatches (false);
    }

private:
    PresetWindowMenu& browser;
};

//==================================================================================================
PresetWindowMenu::PresetWindowMenu (TestSynthAudioProcessor& p, juce::File& current, DataFolders folders)
    : processor (p)
    , currentPreset (current)
    , library (folders)
    , packManager (folders)
    , archives (folders)
    , packModel (std::make_unique<PackListModel> (*this))
    , presetModel (std::make_unique<PresetListModel> (*this))
{
    setName ("manager");
    // The browser itself takes no clicks while its children do, so clicks outside the child
    // components reach the main panel below.
    setInterceptsMouseClicks (false, true); // the main panel stays reachable around the browser

    importButton.setComponentID ("presetImportB");
    createButton.setComponentID ("presetCreateB");
    filterButton.setComponentID ("presetFilterByC");
    previousButton.setComponentID ("presetLefty");
    nextButton.setComponentID ("presetRighty");
    randomButton.setComponentID ("presetRandomB");
    saveButton.setComponentID ("presetSaveB");
    trashButton.setComponentID ("presetDeleteB");
    shopText.setComponentID ("presetFakeShop");
    shopText.setLabel ("Get more packs", 26.0f);

    // Each header button starts a flow or a step. The save, delete, create and import buttons lead
    // into the modal panel or a file chooser.
    importButton.onClick = [this] { startImport(); };
    createButton.onClick = [this] { startCreatePack(); };
    clearSearchButton.onClick = [this] { clearSearch(); };
    filterButton.onClick = [this] { filterPanel.setVisible (!filterPanel.isVisible()); };
    previousButton.onClick = [this] { previousPreset(); };
    nextButton.onClick = [this] { nextPreset(); };
    randomButton.onClick = [this] { randomPreset(); };
    saveButton.onClick = [this] { startSaveFlow(); };
    trashButton.onClick = [this] { startDeletePreset(); };
    // shopButton.onClick is wired by the panel that shows the browser (it shows the shop notice).
    shopText.onClick = [this] { shopButton.triggerClick(); };

    searchField.setTextToShowWhenEmpty ("Search by name", PresetBrowserLook::dimText);
    searchField.setFont (PresetBrowserLook::font (PresetBrowserLook::rowTextHeight));
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    searchField.setColour (juce::TextEditor::textColourId, PresetBrowserLook::text);
    searchField.setColour (juce::TextEditor::outlineColourId, PresetBrowserLook::outline);
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, PresetBrowserLook::dimText);
    searchField.setIndents (12, 8);
    // Only swaps the magnifier for the clear button while text is present. The search itself runs
    // on Return.
    searchField.onTextChange = [this]
    {
        const bool typed = searchField.getText().isNotEmpty();
        clearSearchButton.setVisible (typed);
        searchIcon.setVisible (!typed);
    };
    // The search runs only on Return, with surrounding spaces trimmed, so typing does not rebuild
    // the rows on each key.
    searchField.onReturnKey = [this] { applySearch (searchField.getText().trim()); };

    // The first choice gets no swatch. A choice named "e" turns the colour filter off, and every
    // other choice filters by its own name as the tag letter.
    for (size_t i = 0; i < filterChoices.size(); ++i)
    {
        auto& choice = filterChoices[i];
        if (i > 0)
            choice.setSwatch (PresetBrowserLook::swatchColour (choice.getName()));
        // The letter is captured by value when the choice is wired, so each button keeps its own
        // letter.
        choice.onClick = [this, letter = choice.getName()]
        {
            filterPanel.setVisible (false);
            filterByColour (letter != "e", letter);
        };
        filterPanel.addAndMakeVisible (choice);
    }

    // Both lists share the scrollbar look. Their background colour is set again from the theme in
    // paint.
    for (auto* list : { &packList, &presetList })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list->getViewport()->setScrollBarThickness (15);
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff646464));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff2b2b2b));
    }
    packList.setModel (packModel.get());
    packList.setRowHeight (packRowHeight);
    presetList.setModel (presetModel.get());
    presetList.setRowHeight (PresetRow::height);
    // Arrow keys pressed while the preset list has focus reach keyPressed here.
    presetList.addKeyListener (this);
    presetList.setWantsKeyboardFocus (true);

    // The grid is shown but not owned by the view (false). It scrolls only vertically.
    destinationView.setViewedComponent (&destinationGrid, false);
    destinationView.setScrollBarsShown (true, false);
    destinationView.setScrollBarThickness (15);

    panel.onConfirm = [this] { confirmPanel(); };
    panel.onCancel = [this] { hidePanel(); };

    // These children are visible from the start. The clear button, filter pop-up and modal panel
    // are added hidden below.
    for (auto* c : std::initializer_list<juce::Component*>{
             &importButton, &createButton, &searchIcon, &searchField, &filterButton, &previousButton,
             &nextButton, &randomButton, &saveButton, &trashButton, &shopButton, &shopText, &packList,
             &presetList })
        addAndMakeVisible (c);
    addChildComponent (clearSearchButton);
    addChildComponent (filterPanel);
    addChildComponent (panel);

    // Fills the pack column and preset list on creation.
    updateDirAndPresetContent();
}

PresetWindowMenu::~PresetWindowMenu()
{
    // The listener and models are detached before the members go, so neither list calls into a
    // model or this listener while the browser is being destroyed.
    presetList.removeKeyListener (this);
    packList.setModel (nullptr);
    presetList.setModel (nullptr);
}

//==================================================================================================
bool PresetWindowMenu::isSelected (const juce::File& pack) const
{
    // Compares with PresetLibrary::samePath, not ==, so every selection test in the browser
    // follows one path rule.
    for (const auto& s : selected)
        if (PresetLibrary::samePath (s, pack))
            return true;
    return false;
}

juce::Array<juce::File> PresetWindowMenu::getSelectedPacks() const
{
    // Walks `packs`, not `selected`, so the result is in pack-list order and leaves out selected
    // folders that are no longer found.
    juce::Array<juce::File> result;
    for (const auto& pack : packs)
        if (isSelected (pack))
            result.add (pack);
    return result;
}

bool PresetWindowMenu::isFiltering() const
{
    // Filtering means either a non-empty search or a tag letter that the query treats as a colour
    // filter.
    return searchText.isNotEmpty() || PresetLibrary::Query{ searchText, filterLetter }.hasColourFilter();
}

namespace
{
bool containsPath (const juce::Array<juce::File>& files, const juce::File& file)
{
    for (const auto& f : files)
        if (PresetLibrary::samePath (f, file))
            return true;
    return false;
}

// The folders of `files` that are in `packs`, in pack-list order.
juce::Array<juce::File> inPackOrder (const juce::Array<juce::File>& packs,
                                     const juce::Array<juce::File>& files)
{
    // Keeps the pack-list order and drops entries of `files` that are no longer packs. For
    // example, packs [A, B, C] and files [C, X, A] give [A, C].
    juce::Array<juce::File> ordered;
    for (const auto& pack : packs)
        if (containsPath (files, pack))
            ordered.add (pack);
    return ordered;
}
} // namespace

juce::Array<juce::File> PresetWindowMenu::getUserSelection() const
{
    // While filtering, the shown packs are the ones matching the query, so the selection worth
    // keeping is the remembered one, not what is shown.
    return isFiltering() ? inPackOrder (packs, userSelection) : getSelectedPacks();
}

void PresetWindowMenu::storeSelection()
{
    // Stores the selection in the processor's state as the last selected packs.
    processor.setLastSelectedPacksAsState (getUserSelection());
}

// Changes only what is shown: the tiles' highlight and the rows. It leaves `userSelection` and the
// stored state alone.
void PresetWindowMenu::showSelection (const juce::Array<juce::File>& selection)
{
    selected = selection;
    packList.updateContent();
    packList.repaint();
    rebuildRows();
}

// While filtering, the change between the shown selection and the new one is applied to
// `userSelection`. Example: shown {A, B}, remembered {C}; a new selection {A, D} adds D and
// removes B, leaving {C, D}.
void PresetWindowMenu::setSelectedPacks (const juce::Array<juce::File>& selection, bool store)
{
    // While a search or tag filter decides what is shown, what the user selects or hides also
    // changes the selection that comes back when the filters are cleared.
    if (isFiltering())
    {
        // A pack is added only when it was not shown before and is not remembered yet, which keeps
        // out duplicates.
        for (const auto& pack : selection)
            if (!isSelected (pack) && !containsPath (userSelection, pack))
                userSelection.add (pack);
        // Every pack that was shown but is missing from the new selection is dropped from the
        // remembered one.
        for (const auto& pack : selected)
            if (!containsPath (selection, pack))
                userSelection.removeIf ([&] (const juce::File& f)
                                        { return PresetLibrary::samePath (f, pack); });
    }
    // The store flag lets callers show a selection without writing it to the processor's state.
    showSelection (selection);
    if (store)
        storeSelection();
}

// Must be called with whether filters were active before the change. Entering a filter remembers
// the selection, a filter change shows the matching packs, and leaving restores the remembered
// packs and stores them.
void PresetWindowMenu::filtersChanged (bool wasFiltering)
{
    if (isFiltering())
    {
        if (!wasFiltering)
            userSelection = getSelectedPacks();
        showSelection (library.findPacksMatching ({ searchText, filterLetter }));
    }
    else if (wasFiltering)
    {
        // The packs come back in pack-list order, and only those that still exist.
        showSelection (inPackOrder (packs, userSelection));
        storeSelection();
    }
    else
        rebuildRows();
}

void PresetWindowMenu::rebuildRows()
{
    // Rows come from the shown packs in list order, with the current search and tag letter
    // applied.
    rows = library.listRows (getSelectedPacks(), { searchText, filterLetter });
    presetList.updateContent();
    presetList.repaint();
}

// Rescans the packs on disk. It then drops selections of vanished packs and prunes and reorders
// the remembered selection, so neither refers to a missing folder.
void PresetWindowMenu::updateDirAndPresetContent()
{
    packs = library.findPacks();
    juce::Array<juce::File> stillThere;
    for (const auto& pack : packs)
        if (isSelected (pack))
            stillThere.add (pack);
    selected = stillThere;
    userSelection = inPackOrder (packs, userSelection);
    packList.updateContent();
    packList.repaint();
    rebuildRows();
}

void PresetWindowMenu::togglePack (const juce::File& pack)
{
    // Works from the selection in pack order, so adding appends the pack after the packs already
    // shown.
    auto selection = getSelectedPacks();
    if (isSelected (pack))
        selection.removeIf ([&] (const juce::File& f) { return PresetLibrary::samePath (f, pack); });
    else
        selection.add (pack);
    setSelectedPacks (selection);
}

void PresetWindowMenu::packClicked (const juce::File& pack)
{
    // A click only ever adds a pack. An already shown pack is only scrolled to.
    if (!isSelected (pack))
        togglePack (pack);
    // The row index is looked up after the toggle because togglePack has rebuilt `rows`.
    scrollToRow (PresetLibrary::rowIndexOf (rows, pack));
}

void PresetWindowMenu::scrollToRow (int row)
{
    if (row < 0)
        return;
    // Puts the row at the top of the list: row 5 with 40 px rows scrolls to y = 200. A negative
    // index, meaning not found, leaves the list where it is.
    presetList.getViewport()->setViewPosition (0, row * presetList.getRowHeight());
}

void PresetWindowMenu::scrollToCurrent()
{
    // When the current preset is not in the rows, the index is -1 and jmax makes the list show row
    // 0.
    presetList.scrollToEnsureRowIsOnscreen (juce::jmax (0, PresetLibrary::rowIndexOf (rows, currentPreset)));
}

//==================================================================================================
bool PresetWindowMenu::selectPreset (const juce::File& preset)
{
    // An empty file is refused, and the failed preset is left as it was.
    if (preset == juce::File())
        return false;
    bool loaded = true;
    // With a fileSelected callback, that callback loads the preset and decides success. Without
    // one, only the current preset and the highlight change here.
    if (fileSelected)
        loaded = fileSelected (preset); // the bar refreshes the rows' highlight and reports failures
    else
    {
        currentPreset = preset;
        currentPresetChanged();
    }

    // After a failure the arrows step on from the preset that failed, so one unreadable preset
    // never keeps them from reaching the next.
    failedPreset = loaded ? juce::File() : preset;
    // Callers may ignore the result. The arrows and random choice do, and rely on failedPreset for
    // the next step.
    return loaded;
}

void PresetWindowMenu::currentPresetChanged()
{
    // updateContent makes every row go through refreshComponentForRow again, which recomputes its
    // highlight.
    presetList.updateContent(); // the rows' highlight follows the current preset
    presetList.repaint();
    if (onPresetChanged)
        onPresetChanged();
}

juce::File PresetWindowMenu::stepOrigin() const
{
    // The failed preset is used only while it is still in the rows. Once a rebuild drops it,
    // stepping resumes from the current preset.
    return failedPreset != juce::File() && PresetLibrary::presetIndexOf (rows, failedPreset) >= 0
               ? failedPreset
               : currentPreset;
}

void PresetWindowMenu::previousPreset()
{
    // An empty file means there is no neighbour to step to, so nothing changes.
    const auto target = PresetLibrary::previousPreset (rows, stepOrigin());
    if (target == juce::File())
        return;
    selectPreset (target);
    // The target row is scrolled into view, so stepping with the keys follows the highlight down
    // the list.
    presetList.scrollToEnsureRowIsOnscreen (PresetLibrary::rowIndexOf (rows, target));
}

void PresetWindowMenu::nextPreset()
{
    const auto target = PresetLibrary::nextPreset (rows, stepOrigin());
    if (target == juce::File())
        return;
    selectPreset (target);
    presetList.scrollToEnsureRowIsOnscreen (PresetLibrary::rowIndexOf (rows, target));
}

void PresetWindowMenu::randomPreset()
{
    // Every found pack is selected first, and stored. Candidates are therefore every preset in
    // `rows` across all packs, still limited by any active search or tag filter.
    setSelectedPacks (packs);
    // Every preset but the current one is equally likely.
    std::vector<juce::File> candidates;
    for (const auto& preset : PresetLibrary::presetsOf (rows))
        if (!PresetLibrary::samePath (preset, currentPreset))
            candidates.push_back (preset);
    if (candidates.empty())
        return;
    // nextInt(n) returns 0..n-1, so with 3 candidates each of indices 0, 1 and 2 is drawn.
    const auto target = candidates[(size_t) random.nextInt ((int) candidates.size())];
    selectPreset (target);
    presetList.scrollToEnsureRowIsOnscreen (PresetLibrary::rowIndexOf (rows, target));
}

void PresetWindowMenu::setTag (const juce::File& preset, const juce::String& letter)
{
    // On a failed write the tag is left as it was, and a notice names the preset.
    if (!library.writeTag (preset, letter))
    {
        showPanel (PanelMode::notice, "Tag preset " + preset.getFileNameWithoutExtension(), {}, false);
        panel.showFailure ("the tag could not be stored");
        return;
    }
    // With a colour filter on, the retagged preset may no longer match, so the rows are rebuilt.
    // With "e" the rows stay and only repaint.
    if (filterLetter != "e")
        rebuildRows();
    else
        presetList.repaint();
    // Refreshes the row components so the retagged row shows its new colour.
    presetList.updateContent();
}

void PresetWindowMenu::applySearch (const juce::String& text)
{
    // Whether filtering was on is read before the text changes, so filtersChanged can tell
    // entering, staying in and leaving a filter apart.
    const bool wasFiltering = isFiltering();
    searchText = text;
    filtersChanged (wasFiltering);
}

void PresetWindowMenu::clearSearch()
{
    // The icons are reset here directly, and the empty search then goes through the normal filter
    // path.
    searchField.clear();
    clearSearchButton.setVisible (false);
    searchIcon.setVisible (true);
    applySearch ({});
}

void PresetWindowMenu::filterByColour (bool on, const juce::String& letter)
{
    const bool wasFiltering = isFiltering();
    // "e" is the tag letter meaning no colour filter. The filter button's swatch turns transparent
    // when it is off.
    filterLetter = on ? letter : juce::String ("e");
    filterButton.setSwatch (on ? PresetBrowserLook::swatchColour (letter) : juce::Colours::transparentBlack);
    filtersChanged (wasFiltering);
}

//==================================================================================================
void PresetWindowMenu::showPanel (PanelMode mode, const juce::String& title, const juce::String& message,
                                  bool withTextField, bool withButtons)
{
    // The mode is set before presenting, because confirmPanel dispatches on it. The colour pop-up
    // closes so it never sits over the panel.
    panelMode = mode;
    filterPanel.setVisible (false);
    // Only the destination step embeds the pack grid. Every other mode clears the panel's content.
    panel.setContent (mode == PanelMode::saveDestination ? &destinationView : nullptr);
    panel.present (title, message, withTextField, withButtons);
}

void PresetWindowMenu::showNotice (const juce::String& title, const juce::String& failure)
{
    // Presents a tick-only notice and puts the failure text under it.
    showPanel (PanelMode::notice, title, {}, false);
    panel.showFailure (failure);
}

void PresetWindowMenu::hidePanel()
{
    panelMode = PanelMode::none;
    panel.setVisible (false);
    panel.setContent (nullptr);
    // Drops any pending overwrite, so a write that was asked about but cancelled never runs later.
    overwriteWrite = nullptr;
}

void PresetWindowMenu::confirmPanel()
{
    // One tick button serves every mode, and the mode set by the last showPanel decides the
    // action.
    switch (panelMode)
    {
        case PanelMode::saveName:
            confirmSaveName();
            break;
        case PanelMode::saveDestination:
            confirmSave();
            break;
        case PanelMode::deletePreset:
            confirmDeletePreset();
            break;
        case PanelMode::createPack:
            confirmCreatePack();
            break;
        case PanelMode::renamePack:
            confirmRenamePack();
            break;
        case PanelMode::packImage:
            confirmPackImage();
            break;
        case PanelMode::deletePack:
            confirmDeletePack();
            break;
        case PanelMode::overwriteFile:
        {
            // The write is moved out first because hidePanel clears overwriteWrite. Since the
            // panel is already hidden, a failing write reports through a new notice.
            auto writeFile = std::move (overwriteWrite);
            hidePanel();
            if (writeFile)
                writeFile();
            break;
        }
        case PanelMode::notice:
        case PanelMode::exportPack:
        case PanelMode::none:
            hidePanel();
            break;
        // The tick is ignored while importing. The import shows its own notice when the queue is
        // empty.
        case PanelMode::importing:
            break;
    }
}

//==================================================================================================
void PresetWindowMenu::startSaveFlow()
{
    showPanel (PanelMode::saveName, "Save preset, please type the name", {}, true);
}

void PresetWindowMenu::confirmSaveName()
{
    // A name typed with the preset extension loses it, so only the bare name is checked and used.
    auto name = panel.textField.getText().trim();
    if (name.endsWithIgnoreCase (PresetLibrary::presetExtension))
        name = name.dropLastCharacters ((int) std::strlen (PresetLibrary::presetExtension)).trim();
    // On an unusable name the panel stays on the name step and shows why.
    if (auto problem = PackNames::problemWithPresetName (name); problem.isNotEmpty())
    {
        panel.showFailure (problem);
        return;
    }
    saveName = name;
    // The destination is cleared so a pack chosen in an earlier save is never reused without a new
    // click.
    destination = juce::File();
    refreshDestinationGrid();
    showPanel (PanelMode::saveDestination, "select where to save your preset",
               PresetLibrary::saveTarget (juce::File(), saveName).getFileName(), false);
    // With no user packs the panel still shows the destination step, with an empty grid and this
    // message.
    if (destinationTiles.isEmpty())
        panel.showFailure ("there is no pack of your own yet: create one first");
}

// Lays out the user packs as tiles in rows of destinationColumns. Each cell is a tile plus 30 px
// wide and 20 px high, and tiles are placed by their row and column.
void PresetWindowMenu::refreshDestinationGrid()
{
    // Clearing the owned tiles deletes them, which also removes them from the grid.
    destinationTiles.clear();
    const auto userPacks = library.findUserPacks();
    const int columns = PresetLibrary::destinationColumns;
    const int cellWidth = PackTile::tileWidth + 30, cellHeight = PackTile::tileHeight + 20;
    const auto grid = PresetLibrary::arrangeInRows (userPacks, columns);
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < grid[r].size(); ++c)
        {
            auto* tile = destinationTiles.add (new PackTile (false));
            tile->setPack (grid[r][c], packImage (grid[r][c]),
                           PresetLibrary::samePath (grid[r][c], destination));
            // Choosing a tile only selects the destination. Nothing is written until the tick.
            tile->onClick = [this] (const juce::File& pack) { chooseDestination (pack); };
            tile->setBounds ((int) c * cellWidth, (int) r * cellHeight, cellWidth, cellHeight);
            destinationGrid.addAndMakeVisible (tile);
        }
    // At least one row of height is kept, so the grid never collapses to zero when there are no
    // user packs.
    destinationGrid.setSize (columns * cellWidth, juce::jmax (1, (int) grid.size()) * cellHeight);
}

void PresetWindowMenu::chooseDestination (const juce::File& pack)
{
    destination = pack;
    // Every tile is refreshed, so only the chosen pack stays highlighted.
    for (auto* tile : destinationTiles)
        tile->setPack (tile->getPack(), packImage (tile->getPack()),
                       PresetLibrary::samePath (tile->getPack(), pack));

    // The question itself comes at the tick (confirmSave); here the title only warns.
    const auto target = PresetLibrary::saveTarget (pack, saveName);
    panel.setMessage (target.getFileName());
    // Clears an earlier failure such as "choose a pack first" once a pack is picked.
    panel.showFailure ({});
    panel.setTitle (target.exists()
                        ? target.getFileNameWithoutExtension() + " already exists in " + pack.getFileName()
                        : juce::String ("select where to save your preset"));
}

void PresetWindowMenu::confirmSave()
{
    // The pack may be unset or may have been deleted since it was chosen, and the two cases get
    // different messages.
    if (!destination.isDirectory())
    {
        panel.showFailure (destination == juce::File() ? "choose a pack first"
                                                       : "that pack does not exist any more");
        return;
    }
    // Whether the file exists is decided now, at the tick, not when the pack was chosen.
    const auto target = PresetLibrary::saveTarget (destination, saveName);
    // Target and pack are captured by value, so the write uses exactly what was confirmed even if
    // the destination changes later.
    confirmOverwrite (target, [this, target, pack = destination] { writePreset (target, pack); });
}

void PresetWindowMenu::writePreset (const juce::File& target, const juce::File& pack)
{
    // Success is judged by the file saveState returns, which must be non-empty and exist on disk.
    const auto written = processor.saveState (target);
    if (written == juce::File() || !written.existsAsFile())
    {
        const auto failure = "the preset could not be written to " + pack.getFileName();
        // Still on the destination step, the failure shows in place. After an overwrite question
        // that panel is gone, so a notice is opened.
        if (panelMode == PanelMode::saveDestination)
            panel.showFailure (failure);
        else
            showNotice ("Save preset " + target.getFileNameWithoutExtension(), failure);
        return;
    }
    library.ensureTag (written);
    hidePanel();
    // The pack is made visible so the new preset appears. If it was already shown, the rows are
    // rebuilt to pick up the new file.
    if (!isSelected (pack))
        togglePack (pack);
    else
        rebuildRows();
    selectPreset (written);
    scrollToCurrent();
}

// A target that does not exist is written at once. Otherwise the write waits in overwriteWrite
// until the tick, and a cancel discards it.
void PresetWindowMenu::confirmOverwrite (const juce::File& target, std::function<void()> writeFile)
{
    if (!target.exists())
    {
        writeFile();
        return;
    }
    // Name the file that would be lost: inside the preset root by pack and file, elsewhere by path.
    const auto root = library.getFolders().getPresetRoot();
    // A file inside the preset root reads as pack/file, for example "Bass/Sub.ext" relative to the
    // root. Elsewhere the full path is shown.
    const auto where =
        target.isAChildOf (root) ? target.getRelativePathFrom (root) : target.getFullPathName();
    overwriteTarget = target;
    showPanel (PanelMode::overwriteFile,
               "are you sure you want to overwrite " + target.getFileNameWithoutExtension() + "?",
               where + " will be replaced", false);
    // The write is stored after showPanel, and hidePanel is the only place that clears it.
    overwriteWrite = std::move (writeFile);
}

//==================================================================================================
void PresetWindowMenu::startDeletePreset()
{
    // Nothing opens when the current preset is not an existing file.
    if (!currentPreset.existsAsFile())
        return;
    showPanel (PanelMode::deletePreset, "Delete preset " + currentPreset.getFileNameWithoutExtension(),
               "are you sure you want to delete this preset?", false);
    // The panel still opens for the init preset but only shows why, and its tick does nothing, as
    // confirmDeletePreset checks again.
    if (PresetLibrary::samePath (currentPreset, library.getFolders().getInitPreset()))
        panel.showFailure ("the init preset cannot be deleted");
}

void PresetWindowMenu::confirmDeletePreset()
{
    if (PresetLibrary::samePath (currentPreset, library.getFolders().getInitPreset()))
        return;
    // The preset list and the position are taken before the delete and rebuild. For presets [A, B,
    // C], deleting B at index 1 then selects C.
    const auto presets = PresetLibrary::presetsOf (rows);
    const int position = PresetLibrary::presetIndexOf (rows, currentPreset);
    if (!currentPreset.existsAsFile() || !currentPreset.deleteFile())
    {
        panel.showFailure ("the preset could not be deleted");
        return;
    }
    hidePanel();
    rebuildRows();
    // Deleting the last preset, or one not in the rows, selects nothing; onPresetChanged still
    // fires so the display can update.
    if (position >= 0 && position + 1 < (int) presets.size())
    {
        selectPreset (presets[(size_t) position + 1]);
        scrollToCurrent();
    }
    else if (onPresetChanged)
        onPresetChanged();
}

//==================================================================================================
void PresetWindowMenu::startCreatePack()
{
    showPanel (PanelMode::createPack, "Create new pack, enter name:", {}, true);
}

void PresetWindowMenu::confirmCreatePack()
{
    juce::File created;
    // createPack fills `created` with the new folder. A failure keeps the panel open with the
    // manager's message.
    const auto result = packManager.createPack (panel.textField.getText().trim(), &created);
    if (result.failed())
    {
        panel.showFailure (result.getErrorMessage());
        return;
    }
    hidePanel();
    // Rescans before toggling, because the new folder must already be in `packs` to be selected
    // and found by indexOf.
    updateDirAndPresetContent();
    togglePack (created);
    packList.scrollToEnsureRowIsOnscreen (packs.indexOf (created));
}

void PresetWindowMenu::startPackAction (const juce::File& pack, PackTile::Action action)
{
    // Remembers the pack for the confirm step of whichever action follows.
    actionPack = pack;
    const auto name = pack.getFileName();
    switch (action)
    {
        case PackTile::Action::rename:
            showPanel (PanelMode::renamePack, "Rename pack " + name + " to ", {}, true);
            break;
        case PackTile::Action::image:
            // Any earlier choice and its problem are cleared, so a previous image is never applied
            // to this pack.
            chosenImage = juce::File();
            chosenImageProblem.clear();
            showPanel (PanelMode::packImage, "Change image of pack " + name, " to file to select", false);
            launchChooser (std::make_unique<juce::FileChooser> ("Select a png or jpeg image.",
                                                                library.getFolders().getGenericImagesFolder(),
                                                                "*.png;*.jpeg;*.jpg"),
                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           [this] (const juce::FileChooser& fc) { imageChosen (fc.getResult()); });
            break;
        case PackTile::Action::exportPack:
            // The export panel has no buttons. Closing it depends on exportFolderChosen.
            showPanel (PanelMode::exportPack, "Export pack " + name, {}, false, false);
            launchChooser (std::make_unique<juce::FileChooser> (
                               "Select where to export the pack.",
                               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)),
                           juce::FileBrowserComponent::openMode |
                               juce::FileBrowserComponent::canSelectDirectories,
                           [this] (const juce::FileChooser& fc) { exportFolderChosen (fc.getResult()); });
            break;
        case PackTile::Action::deletePack:
            showPanel (PanelMode::deletePack, "Delete pack " + name,
                       "are you sure you want to delete this pack?", false);
            break;
    }
}

void PresetWindowMenu::confirmRenamePack()
{
    juce::File renamed;
    const auto result = packManager.renamePack (actionPack, panel.textField.getText(), &renamed);
    if (result.failed())
    {
        panel.showFailure (result.getErrorMessage());
        return;
    }
    // Read before the rescan, since after renaming the old folder is gone and
    // updateDirAndPresetContent drops it from the selection.
    const bool wasSelected = isSelected (actionPack);
    // A current preset inside the renamed pack is repointed to the new folder, and so is the
    // processor's stored path, so the highlight and state follow the rename.
    if (currentPreset.isAChildOf (actionPack))
    {
        currentPreset = renamed.getChildFile (currentPreset.getFileName());
        processor.currentPresetPath = currentPreset.getFullPathName();
    }
    hidePanel();
    updateDirAndPresetContent();
    if (wasSelected)
        togglePack (renamed);
    if (onPresetChanged)
        onPresetChanged();
}

void PresetWindowMenu::imageChosen (const juce::File& image)
{
    // A result that arrives after the panel left image mode, for example after a cancel, is
    // ignored.
    if (panelMode != PanelMode::packImage)
        return;
    // An empty or missing result, as from a closed chooser, just closes the panel.
    if (image == juce::File() || !image.existsAsFile())
    {
        hidePanel();
        return;
    }
    // A damaged image is refused here, before anything is stored, and the panel says why.
    const auto check = PackManager::checkImage (image);
    // A refused image is not kept, but its problem is, so the tick can repeat the reason.
    chosenImage = check.wasOk() ? image : juce::File();
    chosenImageProblem = check.getErrorMessage();
    panel.setMessage (" to " + image.getFileName());
    panel.showFailure (chosenImageProblem);
}

void PresetWindowMenu::confirmPackImage()
{
    if (chosenImage == juce::File())
    {
        // Without a usable image the tick repeats the check's reason, or asks for an image when
        // none was chosen.
        panel.showFailure (chosenImageProblem.isNotEmpty()
                               ? chosenImageProblem
                               : juce::String ("choose a png or jpeg image of at most 10 MB"));
        return;
    }
    const auto result = packManager.setPackImage (actionPack, chosenImage);
    if (result.failed())
    {
        panel.setTitle ("Change image of pack : something went wrong");
        panel.showFailure (result.getErrorMessage());
        return;
    }
    hidePanel();
    // The tiles and header rows redraw. packImage keys its cache on the file's time and size, so a
    // changed image file is loaded again.
    packList.updateContent();
    packList.repaint();
    presetList.repaint();
}

void PresetWindowMenu::exportFolderChosen (const juce::File& folder)
{
    if (panelMode != PanelMode::exportPack)
        return;
    // An empty result, as from a closed chooser, closes the panel without exporting.
    if (folder == juce::File())
    {
        hidePanel();
        return;
    }
    juce::File written;
    const auto result = archives.exportPack (actionPack, folder, &written);
    // The notice shows where the archive was written, or the failure text under an empty message.
    showPanel (PanelMode::notice, "Export pack " + actionPack.getFileName(),
               result.wasOk() ? "written to " + written.getFullPathName() : juce::String(), false);
    if (result.failed())
        panel.showFailure (result.getErrorMessage());
}

void PresetWindowMenu::confirmDeletePack()
{
    const auto result = packManager.deletePack (actionPack);
    if (result.failed())
    {
        panel.showFailure (result.getErrorMessage());
        // The packs are rescanned even after a failure, so the list shows what is actually left on
        // disk.
        updateDirAndPresetContent();
        return;
    }
    hidePanel();
    updateDirAndPresetContent();
    // Stored because the rescan dropped the deleted pack from the selection.
    storeSelection();
}

//==================================================================================================
void PresetWindowMenu::startImport()
{
    // Several archives can be picked at once, and they are imported in turn by importArchives.
    launchChooser (std::make_unique<juce::FileChooser> (
                       "Select the packs to import (*.ztovu files).",
                       juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.ztovu"),
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                       juce::FileBrowserComponent::canSelectMultipleItems,
                   [this] (const juce::FileChooser& fc) { importArchives (fc.getResults()); });
}

void PresetWindowMenu::importArchives (const juce::Array<juce::File>& chosen)
{
    // A second batch is ignored while one is running, and an empty choice does nothing.
    if (chosen.isEmpty() || isImporting())
        return;
    // All counters and lists are reset for the new batch before the first archive starts.
    importing = true;
    importQueue = chosen;
    importTotal = chosen.size();
    imported.clear();
    importFailures.clear();
    importLeftOut.clear();
    importLeftOutCount = 0;
    showPanel (PanelMode::importing, "Importing packs", {}, false, false);
    importNext();
}

void PresetWindowMenu::importNext()
{
    // With the queue empty, the packs are rescanned and every imported pack is added to the shown
    // selection, which is stored.
    if (importQueue.isEmpty())
    {
        importing = false;
        updateDirAndPresetContent();
        auto selection = getSelectedPacks();
        for (const auto& pack : imported)
            selection.addIfNotAlreadyThere (pack);
        setSelectedPacks (selection);
        if (!imported.isEmpty())
            packList.scrollToEnsureRowIsOnscreen (packs.indexOf (imported.getLast()));

        // Reads, for example, "2 of 3 packs imported, 4 files left out".
        auto summary =
            juce::String (imported.size()) + " of " + juce::String (importTotal) + " packs imported";
        if (importLeftOutCount > 0)
            summary << ", " << importLeftOutCount << (importLeftOutCount == 1 ? " file" : " files")
                    << " left out";
        showPanel (PanelMode::notice, "Import finished", summary, false);
        // Failed archives are listed first, then the files left out of successful ones, joined by
        // "; ".
        auto problems = importFailures;
        problems.addArray (importLeftOut);
        if (!problems.isEmpty())
            panel.showFailure (problems.joinIntoString ("; "));
        return;
    }

    // The progress counts archives already taken. For 3 archives, the first shows "1 of 3" because
    // the queue then holds 2.
    const auto archive = importQueue.removeAndReturn (0);
    panel.setMessage (juce::String (importTotal - importQueue.size()) + " of " + juce::String (importTotal) +
                      ": " + archive.getFileName());
    juce::File pack;
    juce::StringArray leftOut;
    const auto result = archives.importArchive (archive, &pack, &leftOut);
    // A pack is recorded whenever the archive reports one, even when the result is a failure.
    if (pack != juce::File())
        imported.add (pack);
    // A failure carries its left-out files without the archive name, and they do not add to the
    // left-out count.
    if (result.failed())
        importFailures.add (result.getErrorMessage() + (leftOut.isEmpty()
                                                            ? juce::String()
                                                            : " (" + describeLeftOut ({}, leftOut) + ")"));
    else if (!leftOut.isEmpty())
    {
        importLeftOut.add (describeLeftOut (archive.getFileName(), leftOut));
        // Only successful archives add to the left-out count shown in the summary.
        importLeftOutCount += leftOut.size();
    }

    // One archive per message-loop turn keeps the window responsive and the progress visible.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<PresetWindowMenu> (this)]
        {
            // The safe pointer ends the chain when the browser is destroyed between turns.
            if (safe != nullptr)
                safe->importNext();
        });
}

juce::String PresetWindowMenu::describeLeftOut (const juce::String& archiveName,
                                                const juce::StringArray& leftOut)
{
    constexpr int namesShown = 3; // the panel has room for a few; the count says the rest
    juce::StringArray shown;
    // Shows at most three names. With five left out, "a.ext left out x, y, z and 2 more".
    for (int i = 0; i < juce::jmin (namesShown, leftOut.size()); ++i)
        shown.add (leftOut[i]);
    auto text = (archiveName.isNotEmpty() ? archiveName + " " : juce::String()) + "left out " +
                shown.joinIntoString (", ");
    if (leftOut.size() > namesShown)
        text << " and " << (leftOut.size() - namesShown) << " more";
    return text;
}

void PresetWindowMenu::launchChooser (std::unique_ptr<juce::FileChooser> newChooser, int chooserFlags,
                                      std::function<void (const juce::FileChooser&)> done)
{
    // With file choosers off, nothing opens and the done callback never runs.
    if (!useFileChoosers)
        return;
    // The chooser is kept as a member so it lives while its dialog is open. Launching another
    // replaces the previous one.
    chooser = std::move (newChooser);
    chooser->launchAsync (chooserFlags,
                          [safe = juce::Component::SafePointer<PresetWindowMenu> (this),
                           done = std::move (done)] (const juce::FileChooser& fc)
                          {
                              // The result is dropped if the browser is gone by the time the
                              // dialog closes.
                              if (safe != nullptr)
                                  done (fc);
                          });
}

//==================================================================================================
juce::Image PresetWindowMenu::packImage (const juce::File& pack) const
{
    const auto file = library.getFolders().findPackImage (pack);
    // The key hashes the path with the file's modification time and size, so replacing or editing
    // the image gives a new key and a fresh load.
    const auto key =
        (file.getFullPathName() + juce::String (file.getLastModificationTime().toMilliseconds()) +
         juce::String (file.getSize()))
            .hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);
    if (!image.isValid())
    {
        // Never the framework's decoders (see PackImageFile); a missing or damaged file draws the
        // placeholder, which is cached under the file's key too, so it is checked once.
        image = PackImageFile::load (file);
        if (!image.isValid())
            image = PackImageFile::placeholder();
        juce::ImageCache::addImageToCache (image, key);
    }
    return image;
}

bool PresetWindowMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Any modifier leaves the key to other handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    const int code = key.getKeyCode();
    // Up and left step back, down and right step forward. The key counts as handled even at the
    // end of the list.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
    {
        previousPreset();
        return true;
    }
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
    {
        nextPreset();
        return true;
    }
    return false;
}

//==================================================================================================
void PresetWindowMenu::paint (juce::Graphics& g)
{
    // The theme's pop-up colours: its dark surface, an edge in its accent, the title in the accent.
    const auto& colours = SurfaceStyle::get (processor.colourTheme);
    const juce::Colour surface (colours.surface);
    // The lists' background follows the theme on every paint, a bit darker than the surface.
    for (auto* list : { &packList, &presetList })
        list->setColour (juce::ListBox::backgroundColourId, surface.darker (0.4f));

    const auto p = panelBounds.toFloat();
    g.setColour (surface);
    g.fillRoundedRectangle (p, 8.0f);
    g.setColour (juce::Colour (colours.edge).withAlpha (0.6f));
    // Three dividers are drawn: under the header, between the columns, and above the shop strip at
    // the bottom of the pack column.
    g.fillRect (juce::Rectangle<float> (p.getX(), p.getY() + headerHeight, p.getWidth(), 2.0f));
    g.fillRect (juce::Rectangle<float> (p.getX() + packColumnWidth, p.getY(), 2.0f, p.getHeight()));
    g.fillRect (juce::Rectangle<float> (p.getX(), p.getBottom() - shopAreaHeight, packColumnWidth, 2.0f));
    g.setColour (juce::Colour (colours.edge));
    g.drawRoundedRectangle (p.reduced (1.0f), 8.0f, 2.0f);

    g.setColour (juce::Colour (colours.title));
    g.setFont (PresetBrowserLook::font (SurfaceStyle::titleHeight));
    g.drawText ("PACKS", juce::Rectangle<float> (p.getX() + 20.0f, p.getY(), 110.0f, (float) headerHeight),
                juce::Justification::centredLeft);
}

void PresetWindowMenu::resized()
{
    // Every position is relative to panelBounds, for example the search field starting at 531 +
    // 250 + 62 = 843.
    const auto p = panelBounds;
    const int iconY = p.getY() + (headerHeight - iconSize) / 2;
    const auto icon = [&] (juce::Component& c, int x) { c.setBounds (x, iconY, iconSize, iconSize); };

    icon (importButton, p.getX() + 142);
    icon (createButton, p.getX() + 194);
    icon (searchIcon, p.getX() + packColumnWidth + 16);
    // The clear button takes the magnifier's place, and onTextChange shows only one of them at a
    // time.
    icon (clearSearchButton, p.getX() + packColumnWidth + 16);
    searchField.setBounds (p.getX() + packColumnWidth + 62, p.getY() + 8, 430, headerHeight - 16);
    icon (filterButton, p.getX() + 770);
    icon (previousButton, p.getX() + 836);
    icon (nextButton, p.getX() + 884);
    icon (randomButton, p.getX() + 950);
    icon (saveButton, p.getX() + 1002);
    icon (trashButton, p.getX() + 1054);

    // The pop-up is 6 × 46 + 12 = 288 px wide, and each choice sits 46 px after the previous one.
    filterPanel.setBounds (p.getX() + 700, p.getY() + headerHeight + 6, 6 * 46 + 12, 56);
    for (size_t i = 0; i < filterChoices.size(); ++i)
        filterChoices[i].setBounds (6 + (int) i * 46, 10, iconSize, iconSize);

    // The pack list is 751 − 64 − 64 − 10 = 613 px high, leaving the shop strip below it.
    packList.setBounds (p.getX() + 6, p.getY() + headerHeight + 6, packColumnWidth - 10,
                        p.getHeight() - headerHeight - shopAreaHeight - 10);
    presetList.setBounds (p.getX() + packColumnWidth + 8, p.getY() + headerHeight + 8,
                          p.getWidth() - packColumnWidth - 16, p.getHeight() - headerHeight - 16);
    shopText.setBounds (p.getX() + 10, p.getBottom() - shopAreaHeight + 10, 190, shopAreaHeight - 20);
    icon (shopButton, p.getX() + 202);
    // Moved down so the shop button is centred in the bottom strip instead of the header.
    shopButton.setTopLeftPosition (shopButton.getX(),
                                   p.getBottom() - shopAreaHeight + (shopAreaHeight - iconSize) / 2);

    // The modal panel gets the whole browser panel.
    panel.setBounds (p);
}
