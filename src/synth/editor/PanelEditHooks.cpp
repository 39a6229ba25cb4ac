/*
 * Attaches undo steps to panel controls that are not parameters. Sliders get a begin and an end
 * edit around each drag gesture. Click handlers are wrapped so each click runs inside one scoped
 * edit. The regenerate button gets explicit start and end hooks. Undo and redo keys go straight to
 * the history.
 */
#include "synth/editor/PanelEditHooks.h"

#include "synth/EditHistory.h"
#include "synth/editor/TopLevelComponent.h"

PanelEditHooks::PanelEditHooks (TopLevelComponent& p, EditHistory& h)
    : panel (p)
    , history (h)
{
    hookSlider (panel.lfoFadePanel.slider, "LFO fade");
    hookSlider (panel.chaosPanel.slider, "Chaos");

    auto& arp = panel.arpPanel;
    hookSlider (arp.patternSlider, "Arpeggiator motion");
    hookSlider (arp.rangeSlider, "Arpeggiator octaves");
    hookSlider (arp.speedSlider, "Arpeggiator speed");
    // Both speed sliders share one step name, so free and synced speed changes read alike in the
    // history.
    hookSlider (arp.speedSyncSlider, "Arpeggiator speed");
    wrapClick (arp.OnOffButton.onClick, "Arpeggiator on/off");
    wrapClick (arp.SyncButton.onClick, "Arpeggiator sync");

    wrapClick (panel.resetButton.onClick, "Reset");
    panel.regenerateButton.onEditStart = [this] { history.beginEdit ("Regenerate"); };
    panel.regenerateButton.onEditEnd = [this] { history.endEdit(); };
}

PanelEditHooks::~PanelEditHooks()
{
    // These handlers capture this, so they are cleared when the hooks go away.
    panel.regenerateButton.onEditStart = nullptr;
    panel.regenerateButton.onEditEnd = nullptr;
}

void PanelEditHooks::hookSlider (juce::Slider& slider, const juce::String& name)
{
    // Drags, wheel moves and double-clicks all come as one drag notification each.
    slider.onDragStart = [this, name] { history.beginEdit (name); };
    slider.onDragEnd = [this] { history.endEdit(); };
}

void PanelEditHooks::wrapClick (std::function<void()>& onClick, const juce::String& name)
{
    // The wrapper takes over the existing handler. Calling wrapClick twice on one handler nests
    // two edits.
    auto original = std::move (onClick);
    onClick = [this, name, original]
    {
        // The edit stays open while the original handler runs and closes when the wrapper returns.
        EditHistory::ScopedEdit edit (history, name);
        if (original)
            original();
    };
}

//==================================================================================================
bool PanelEditHooks::isUndoKey (const juce::KeyPress& key)
{
    // The modifiers must match, so Cmd/Ctrl+Shift+Z does not count as undo.
    return key == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
}

bool PanelEditHooks::isRedoKey (const juce::KeyPress& key)
{
    return key == juce::KeyPress (
                      'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0) ||
           key == juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0);
}

bool PanelEditHooks::handleKey (const juce::KeyPress& key)
{
    // Passes on the history's answer, so an undo with nothing to undo leaves the key unconsumed.
    if (isUndoKey (key))
        return history.undo();
    if (isRedoKey (key))
        return history.redo();
    return false;
}
