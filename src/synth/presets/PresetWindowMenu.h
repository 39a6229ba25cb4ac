#pragma once

#include "synth/presets/BrowserIconButton.h"
#include "synth/presets/ConfirmActionPanel.h"
#include "synth/presets/PackArchive.h"
#include "synth/presets/PackImageFile.h"
#include "synth/presets/PackManager.h"
#include "synth/presets/PackTile.h"
#include "synth/presets/PresetLibrary.h"
#include "synth/presets/PresetRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TestSynthAudioProcessor;

// The preset browser shown over the main panel: the packs as image tiles (several can be selected),
// the presets of the selected packs under one header per pack, search, the colour-tag filter, the
// preset actions (previous, next, random, save into a pack, delete) and the pack actions (create,
// rename, image, export, delete, import). Questions, name entries, progress and failures appear in
// one panel inside the browser; a failed action is reported there and never as done.
// Everything is read from the data folder when an action asks for it. Message thread.
class PresetWindowMenu : public juce::Component, public juce::KeyListener
{
public:
    // currentPreset is the preset bar's current preset, shared and outliving the browser.
    PresetWindowMenu (TestSynthAudioProcessor& processor, juce::File& currentPreset,
                      DataFolders folders = {});
    ~PresetWindowMenu() override;

    // Loads a preset and, when that worked, makes it current (returns false and leaves the current
    // preset as it is when the file cannot be loaded); installed by the preset bar, which also
    // reports the failure.
    std::function<bool (const juce::File&)> fileSelected;
    // Called after the current preset changed through the browser (the bar repaints).
    std::function<void()> onPresetChanged;

    //==============================================================================================
    // The lists.
    void updateDirAndPresetContent();
    const juce::Array<juce::File>& getPacks() const noexcept { return packs; }
    juce::Array<juce::File> getSelectedPacks() const;
    bool isSelected (const juce::File& pack) const;
    // Selects the packs (an action of the user or of the program, not of a filter). While a search
    // or tag filter is on, the packs added or removed here are added to or removed from the
    // selection that returns when the filters are cleared too.
    void setSelectedPacks (const juce::Array<juce::File>& selection, bool store = true);
    // The user's own selection: the shown one, or while a filter is on, the one that returns when
    // every filter is cleared. This is what "LAST_PACKS" stores.
    juce::Array<juce::File> getUserSelection() const;
    const PresetLibrary::Rows& getRows() const noexcept { return rows; }
    void rebuildRows();
    // A click on a pack tile: selects an unselected pack and scrolls to its header.
    void packClicked (const juce::File& pack);
    // The eye button: shows or hides the pack's presets.
    void togglePack (const juce::File& pack);
    void scrollToRow (int row);
    void scrollToCurrent();

    //==============================================================================================
    // Preset actions. selectPreset loads through fileSelected and returns whether it loaded;
    // after a failure the current preset, its highlighted row and the arrows' next step stay
    // where they were, except that the arrows then step on from the preset that failed.
    bool selectPreset (const juce::File& preset);
    // Refreshes the rows' highlight after the current preset changed (also from outside, as the
    // main panel's reset does) and tells the bar.
    void currentPresetChanged();
    void previousPreset();
    void nextPreset();
    void randomPreset();
    void setTag (const juce::File& preset, const juce::String& letter);

    void applySearch (const juce::String& text);
    void clearSearch();
    // "e" (or on false) switches the filter off; "g", "w", "y", "o", "r" filter by that tag.
    // While a search or a tag filter is on, the packs shown are those with a matching preset;
    // when the last of them is cleared, the user's own selection returns (getUserSelection).
    void filterByColour (bool on, const juce::String& letter);
    const juce::String& getSearchText() const noexcept { return searchText; }
    const juce::String& getFilterLetter() const noexcept { return filterLetter; }

    // Save into a pack: name, then destination, then, at the tick and only when the file exists,
    // the overwrite question naming the file (nothing is written until it is answered).
    void startSaveFlow();
    void chooseDestination (const juce::File& pack);
    const juce::File& getDestination() const noexcept { return destination; }

    void startDeletePreset();

    //==============================================================================================
    // Pack actions (the choosers' results arrive through the public *Chosen functions).
    void startCreatePack();
    void startPackAction (const juce::File& pack, PackTile::Action action);
    void imageChosen (const juce::File& image);
    void exportFolderChosen (const juce::File& folder);
    void startImport();
    // Imports the archives one per message-loop turn, showing progress in the panel.
    void importArchives (const juce::Array<juce::File>& archives);
    // True from the start of an import until its report is shown.
    bool isImporting() const noexcept { return importing; }
    // False in tests: the pack actions then wait for the *Chosen calls instead of opening choosers.
    bool useFileChoosers = true;

    // Asks before replacing the file a save will write (after the file-name rule), naming it; runs
    // writeFile once the user agreed, or at once when nothing is replaced.
    void confirmOverwrite (const juce::File& target, std::function<void()> writeFile);

    //==============================================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

    // The image shown for a pack, reloaded when its file changes.
    juce::Image packImage (const juce::File& pack) const;

    //==============================================================================================
    // Public for the bar and tests; the browser owns them.
    enum class PanelMode
    {
        none,
        saveName,
        saveDestination,
        deletePreset,
        createPack,
        renamePack,
        packImage,
        exportPack,
        deletePack,
        importing,
        notice,
        overwriteFile
    };
    PanelMode getPanelMode() const noexcept { return panelMode; }
    // Shows a failure in the panel under a title.
    void showNotice (const juce::String& title, const juce::String& failure);
    void hidePanel();

    TestSynthAudioProcessor& processor;
    juce::File& currentPreset;
    PresetLibrary library;
    PackManager packManager;
    PackArchive archives;

    BrowserIconButton importButton{ "import", "browser_import.svg" };
    BrowserIconButton createButton{ "create", "browser_create.svg" };
    BrowserIconButton searchIcon{ "search", "browser_search.svg" };
    BrowserIconButton clearSearchButton{ "clearSearch", "browser_close.svg" };
    juce::TextEditor searchField;
    BrowserIconButton filterButton{ "filter", "browser_filter.svg" };
    juce::Component filterPanel;
    std::array<BrowserIconButton, 6> filterChoices{
        { { "e", "browser_close.svg" }, { "g", {} }, { "w", {} }, { "y", {} }, { "o", {} }, { "r", {} } }
    };
    BrowserIconButton previousButton{ "previous", "browser_prev.svg" };
    BrowserIconButton nextButton{ "next", "browser_next.svg" };
    BrowserIconButton randomButton{ "random", "browser_random.svg" };
    BrowserIconButton saveButton{ "save", "browser_save.svg" };
    BrowserIconButton trashButton{ "trash", "browser_trash.svg" };
    BrowserIconButton shopButton{ "shop", "browser_shop.svg", juce::Colour (0xff65ff82) };
    BrowserIconButton shopText{ "shopText", {}, juce::Colour (0xff65ff82) };

    juce::ListBox packList, presetList;
    ConfirmActionPanel panel;
    juce::Viewport destinationView;
    juce::Component destinationGrid;
    juce::OwnedArray<PackTile> destinationTiles;

    // Where the browser panel sits inside this component (design units).
    static const juce::Rectangle<int> panelBounds;

private:
    class PackListModel;
    class PresetListModel;

    void showPanel (PanelMode mode, const juce::String& title, const juce::String& message,
                    bool withTextField, bool withButtons = true);
    void confirmPanel();
    void confirmSaveName();
    void confirmSave();
    void writePreset (const juce::File& target, const juce::File& pack);
    void confirmDeletePreset();
    void confirmCreatePack();
    void confirmRenamePack();
    void confirmPackImage();
    void confirmDeletePack();
    void refreshDestinationGrid();
    void importNext();
    void launchChooser (std::unique_ptr<juce::FileChooser> newChooser, int chooserFlags,
                        std::function<void (const juce::FileChooser&)> done);
    void storeSelection();
    bool isFiltering() const;
    void showSelection (const juce::Array<juce::File>& selection);
    void filtersChanged (bool wasFiltering);
    juce::File stepOrigin() const;
    // "Name.ztovu left out a (why), b (why), c (why) and 2 more".
    static juce::String describeLeftOut (const juce::String& archiveName, const juce::StringArray& leftOut);

    juce::Array<juce::File> packs, selected;
    juce::Array<juce::File> userSelection; // kept while a filter is on
    juce::File failedPreset;               // the last preset that failed to load, until one loads
    PresetLibrary::Rows rows;
    juce::String searchText, filterLetter{ "e" };

    PanelMode panelMode = PanelMode::none;
    juce::File actionPack, chosenImage, destination, overwriteTarget;
    juce::String chosenImageProblem;
    juce::String saveName;
    std::function<void()> overwriteWrite;
    juce::Random random;

    juce::Array<juce::File> importQueue, imported;
    juce::StringArray importFailures, importLeftOut;
    int importTotal = 0, importLeftOutCount = 0;
    bool importing = false;

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<PackListModel> packModel;
    std::unique_ptr<PresetListModel> presetModel;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindowMenu)
};
