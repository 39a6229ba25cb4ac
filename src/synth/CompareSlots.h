#pragma once

#include "synth/EditHistory.h"
#include "synth/SoundSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>

class TestSynthAudioProcessor;

// Two versions of a sound to compare, A and B. The player edits the active slot, which is the sound
// the processor plays; the other slot waits as a snapshot. Switching plays the other slot at once
// (values change as a loaded preset's do, without an output dip: the engine's smoothing carries
// them), and each slot keeps its own undo history. Until the player first switches or copies, B is
// a copy of A. Both slots travel in the host state as a child of their own; saving a preset saves
// the active slot, the sound that plays. Message thread.
class CompareSlots
{
public:
    enum Slot
    {
        slotA = 0,
        slotB = 1
    };

    // processor and history must outlive this.
    CompareSlots (TestSynthAudioProcessor& processor, EditHistory& history);

    Slot getActive() const noexcept { return active; }
    static juce::String nameOf (Slot slot) { return slot == slotA ? "A" : "B"; }

    // Plays the other slot; the sound that played stays in its own slot.
    void compare();
    // Copies one slot's sound over the other. Copying into the active slot changes what plays (one
    // undoable step); copying into the waiting slot is undone there, after switching to it.
    void copy (Slot from, Slot to);
    void copyAToB() { copy (slotA, slotB); }
    void copyBToA() { copy (slotB, slotA); }

    // The sound a slot holds (the active slot: what plays now).
    SoundSnapshot getSound (Slot slot) const;

    // Host state: adds the child with both slots to the parameter tree's copy (none while A plays
    // and B is the same sound) ...
    void addTo (juce::ValueTree& state) const;
    // ... takes the child out of an unpacked state before the tree is replaced ...
    static std::unique_ptr<juce::XmlElement> takeFrom (juce::XmlElement& state);
    // ... and, after the tree is replaced, restores the slots from it. Without one (states saved
    // before), A is the restored sound and B a copy of it. Both slots' histories start empty.
    void restore (const juce::XmlElement* saved);

    // Called after every switch, copy and restore.
    std::function<void()> onChange;

    static constexpr const char* stateType = "COMPARE";

private:
    Slot other() const noexcept { return active == slotA ? slotB : slotA; }
    void changed();

    TestSynthAudioProcessor& processor;
    EditHistory& history;
    Slot active = slotA;
    std::optional<SoundSnapshot> waiting; // the other slot; empty while it is a copy of the active one
    EditHistory::Stacks waitingHistory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareSlots)
};
