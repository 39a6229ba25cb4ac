#include "synth/editor/PlayerMenu.h"

#include "synth/PluginProcessor.h"

namespace PlayerMenu
{
void addEditSection (juce::PopupMenu& menu, TestSynthAudioProcessor& processor, juce::Component&)
{
    auto& history = processor.editHistory;
    auto& slots = processor.compareSlots;

    auto entry = [&menu] (const juce::String& text, bool enabled, const juce::String& keys,
                          std::function<void()> action, bool ticked = false)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (enabled);
        item.setTicked (ticked);
        item.shortcutKeyDescription = keys;
        item.setAction (std::move (action));
        menu.addItem (std::move (item));
    };

    const auto command = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0).getTextDescription();
    const auto shiftCommand =
        juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
            .getTextDescription();

    entry ("Undo", history.canUndo(), command, [&history] { history.undo(); });
    entry ("Redo", history.canRedo(), shiftCommand, [&history] { history.redo(); });
    menu.addSeparator();
    // Ticked while B plays.
    entry (
        "Compare A/B", true, {}, [&slots] { slots.compare(); }, slots.getActive() == CompareSlots::slotB);
    entry ("Copy A to B", true, {}, [&slots] { slots.copyAToB(); });
    entry ("Copy B to A", true, {}, [&slots] { slots.copyBToA(); });
}
} // namespace PlayerMenu
