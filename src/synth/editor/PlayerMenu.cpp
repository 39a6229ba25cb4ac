/*
 * Assembles the player menu from section builders, each filling a scratch menu that is then copied
 * into the whole, and shows the result asynchronously under the owner component.
 */
#include "synth/editor/PlayerMenu.h"

namespace PlayerMenu
{
juce::PopupMenu build (TestSynthAudioProcessor& processor, juce::Component& owner)
{
    juce::PopupMenu menu;
    using Section = void (*) (juce::PopupMenu&, TestSynthAudioProcessor&, juce::Component&);
    // Sections appear in this fixed order: editing first, tuning second.
    for (Section section : { &addEditSection, &addTuningSection })
    {
        juce::PopupMenu part;
        section (part, processor, owner);
        // An empty section adds nothing, not even a separator.
        if (part.getNumItems() == 0)
            continue;
        // Separators go only between non-empty sections, never first or last.
        if (menu.getNumItems() > 0)
            menu.addSeparator();
        for (juce::PopupMenu::MenuItemIterator it (part); it.next();)
            menu.addItem (it.getItem());
    }
    return menu;
}

void showFor (TestSynthAudioProcessor& processor, juce::Component& owner)
{
    auto menu = build (processor, owner);
    // An empty menu is not shown at all.
    if (menu.getNumItems() == 0)
        return;
    menu.setLookAndFeel (&owner.getLookAndFeel()); // the bar gives its menu button the pop-ups' look
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&owner));
}
} // namespace PlayerMenu
