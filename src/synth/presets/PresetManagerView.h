#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/presets/BrowserIconButton.h"
#include "synth/presets/PresetBrowserLook.h"
#include "synth/presets/PresetWindowMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TestSynthAudioProcessor;

// The preset bar at the top of the main panel: the current preset's name (a click opens or closes
// the browser), open/close, save into a pack, load and save a preset file anywhere on disk, and
// previous/next. It owns the browser, which its parent places over the panel, and the hover help:
// while the browser is open, the control under the mouse is named in the scope's readout.
class PresetManagerView : public juce::Component, private juce::Timer
{
public:
    // folders: the data folder tree (the installed one unless a test gives its own).
    explicit PresetManagerView (TestSynthAudioProcessor& processor, DataFolders folders = {});
    ~PresetManagerView() override;

    // The browser; the bar's parent adds it (hidden) and places it over the panel.
    PresetWindowMenu& getBrowser() noexcept { return browser; }

    // Where the hover help is written (the scope's readout); null for none. The help is shown in
    // upper case and cleared again only while the readout still shows it.
    ScopeReadout* readout = nullptr;

    // Loads a preset and makes it current (the browser calls this). When the file cannot be
    // loaded nothing changes but the bar, which shows why for a few seconds; returns false then.
    bool fileSelected (const juce::File& preset);
    // The main panel's reset: every parameter is at its default already; loads the init preset on
    // top and makes it current, in the bar, the browser's highlight and the host state, even when
    // its file is missing (the bar then says so).
    void presetReset (const juce::File& initPreset);
    const juce::File& getCurrentPreset() const noexcept { return currentPreset; }
    // The name shown in the bar ("INIT" for the init preset).
    juce::String getShownName() const;
    static juce::String shownNameOf (const juce::File& preset);
    // A short failure shown in place of the name for a few seconds (empty: none).
    void showFailure (const juce::String& text);
    const juce::String& getShownFailure() const noexcept { return failureText; }

    void openBrowser();
    void closeBrowser();
    void toggleBrowser();
    bool isBrowserOpen() const { return browser.isVisible(); }

    // What the two file choosers do with their result.
    void loadFromFile (const juce::File& file);
    void saveToFile (const juce::File& file);

    // The hover-help text for a component ID (empty for IDs without help).
    static juce::String hintFor (const juce::String& componentId);
    // Looks at the component under the mouse and writes its hint (the 100 ms timer calls it).
    void updateHint();

    void paint (juce::Graphics& g) override;
    void resized() override;

    BrowserIconButton closeButton{ "close", "browser_close.svg", juce::Colour (0xff191919) };
    BrowserIconButton openButton{ "show", "browser_open.svg", juce::Colour (0xff191919) };
    BrowserIconButton saverButton{ "presetSaveB", "browser_save.svg", juce::Colour (0xff191919) };
    BrowserIconButton loadFileButton{ "loadFile", "browser_load.svg", juce::Colour (0xff191919) };
    BrowserIconButton saveFileButton{ "saveFile", "browser_savefile.svg", juce::Colour (0xff191919) };
    BrowserIconButton leftArrow{ "presetLefty", "browser_prev.svg", juce::Colour (0xff191919) };
    BrowserIconButton rightArrow{ "presetRighty", "browser_next.svg", juce::Colour (0xff191919) };
    juce::TextButton nameButton{ "presetNameBtn" };
    // Opens the player's menu (synth/editor/PlayerMenu.h).
    juce::ShapeButton menuButton{ "playerMenu", PresetBrowserLook::barText,
                                  PresetBrowserLook::barText.brighter (0.4f),
                                  PresetBrowserLook::barText.darker (0.3f) };

private:
    void timerCallback() override;
    void selectFolderOf (const juce::File& preset);
    void writeHint (const juce::String& text);

    TestSynthAudioProcessor& processor;
    juce::File currentPreset;
    PresetWindowMenu browser;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastHint;
    juce::String failureText;
    juce::uint32 failureShownUntil = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerView)
};
