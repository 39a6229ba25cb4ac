/*
 * Keeps two sounds, A and B. The processor itself plays the active one, and only the other is
 * stored: a snapshot in waiting, plus its own undo stacks, which compare() swaps with the live
 * history. Every operation first captures the current sound, so an empty waiting slot simply reads
 * as the live sound. Around a host state load, addTo, takeFrom and restore run in that order: the
 * child is built from both slots, pulled out of the XML before the tree is replaced, and read back
 * once the new sound is in place.
 */
#include "synth/CompareSlots.h"

#include "synth/PluginProcessor.h"

namespace
{
const juce::Identifier slotType{ "SLOT" };
const juce::Identifier activeKey{ "ACTIVE" }, nameKey{ "name" };
} // namespace

CompareSlots::CompareSlots (TestSynthAudioProcessor& p, EditHistory& h)
    : processor (p)
    , history (h)
{
}

SoundSnapshot CompareSlots::getSound (Slot slot) const
{
    auto now = SoundSnapshot::capture (processor);
    // The active slot and an empty waiting slot both resolve to what plays now.
    if (slot == active || !waiting.has_value())
        return now;
    return *waiting;
}

void CompareSlots::compare()
{
    const auto now = SoundSnapshot::capture (processor);
    // With nothing stored for the other slot, the current sound is applied over itself, and the
    // slots and histories still swap.
    const auto next = waiting.value_or (now);
    {
        // Quiet because a switch is not an edit, so neither history gains a step for it.
        EditHistory::ScopedQuiet quiet (history);
        next.applyTo (processor, now);
    }
    waiting = now;
    active = other();
    // The live stacks go to the slot now waiting, and the arriving slot's own stacks become live.
    waitingHistory = history.exchangeStacks (std::move (waitingHistory));
    changed();
}

void CompareSlots::copy (Slot from, Slot to)
{
    if (from == to)
        return;
    const auto now = SoundSnapshot::capture (processor);
    // Copying into the active slot writes the waiting sound (or the current one if none is stored)
    // into the processor as one undoable step on the live history.
    if (to == active)
    {
        EditHistory::ScopedEdit edit (history, "Copy " + nameOf (from) + " to " + nameOf (to));
        waiting.value_or (now).applyTo (processor, now);
    }
    else
    {
        // Copying into the waiting slot pushes a step onto that slot's own stacks, and only when
        // the sound really differs, so undoing it after a switch brings back what that slot held.
        const auto before = waiting.value_or (now);
        waiting = now;
        if (before != now)
            waitingHistory.push ({ "Copy " + nameOf (from) + " to " + nameOf (to), before, now });
    }
    changed();
}

void CompareSlots::addTo (juce::ValueTree& state) const
{
    // Nothing compared yet: no child, so such states stay as they were before the slots existed (and
    // restore to the same thing).
    if (active == slotA && (!waiting.has_value() || *waiting == SoundSnapshot::capture (processor)))
        return;

    // The child holds the active slot's name and one SLOT tree per slot, each tagged with its
    // name.
    juce::ValueTree slots (stateType);
    slots.setProperty (activeKey, nameOf (active), nullptr);
    for (auto slot : { slotA, slotB })
    {
        auto tree = getSound (slot).toValueTree (slotType, processor);
        tree.setProperty (nameKey, nameOf (slot), nullptr);
        slots.appendChild (tree, nullptr);
    }
    state.appendChild (slots, nullptr);
}

std::unique_ptr<juce::XmlElement> CompareSlots::takeFrom (juce::XmlElement& state)
{
    std::unique_ptr<juce::XmlElement> taken;
    // Every COMPARE child is removed: the first is returned and owned by the caller, and any
    // further ones are deleted.
    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        // Read before removal, since removing a child takes it out of the sibling chain.
        auto* next = child->getNextElement();
        if (child->hasTagName (stateType))
        {
            state.removeChildElement (child, false);
            if (taken == nullptr)
                taken.reset (child);
            else
                delete child;
        }
        child = next;
    }
    return taken;
}

void CompareSlots::restore (const juce::XmlElement* saved)
{
    // Reset first, so a null or unusable child leaves A active with B as a copy of it.
    active = slotA;
    waiting.reset();
    waitingHistory = {};

    if (saved != nullptr)
    {
        const auto tree = juce::ValueTree::fromXml (*saved);
        // Any value other than B's name, including a missing property, makes A active.
        active = tree.getProperty (activeKey).toString() == nameOf (slotB) ? slotB : slotA;
        // Only the waiting slot is read from the child, because the active slot is already the
        // sound the restored tree plays.
        const auto stored = tree.getChildWithProperty (nameKey, nameOf (other()));
        if (stored.isValid() && stored.hasType (slotType))
            waiting = SoundSnapshot::fromValueTree (stored, processor, SoundSnapshot::capture (processor));
    }
    changed();
}

void CompareSlots::changed()
{
    if (onChange)
        onChange();
}
