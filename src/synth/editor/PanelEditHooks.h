#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditHistory;
class TopLevelComponent;

// Ties the main panel to the processor's edit history: the controls that are not parameters (LFO
// fade, chaos, the arpeggiator strip) make one step per gesture, the regenerate and reset buttons one
// step per click, and the keys Ctrl+Z (undo), Ctrl+Shift+Z and Ctrl+Y (redo; Cmd on macOS) work
// while the window has the keyboard. The faders and switches bound to parameters need nothing here:
// the history records their attachments' change gestures.
class PanelEditHooks
{
public:
    // Made once the panel's own handlers are installed (it wraps some of them); panel and history
    // must outlive this.
    PanelEditHooks (TopLevelComponent& panel, EditHistory& history);
    ~PanelEditHooks();

    // The panel's key handler asks this first: undo and redo keys (true, consumed, when they did
    // something, so that a host still gets them otherwise).
    bool handleKey (const juce::KeyPress& key);

    static bool isUndoKey (const juce::KeyPress& key);
    static bool isRedoKey (const juce::KeyPress& key);

private:
    void hookSlider (juce::Slider& slider, const juce::String& name);
    // Makes a click handler one edit.
    void wrapClick (std::function<void()>& onClick, const juce::String& name);

    TopLevelComponent& panel;
    EditHistory& history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelEditHooks)
};
