/*
 * Turns parameter gestures and explicit beginEdit/endEdit calls into undo steps. The outermost
 * open captures the sound; the matching close captures it again and keeps only what the edit
 * covered. A gesture-only step takes just the touched parameters from the new sound, while a
 * beginEdit step takes the whole sound. Nesting is counted in depth, and quietDepth (raised by
 * ScopedQuiet) decides at the outermost open whether anything is recorded. Undo, redo and the
 * compare slots rely on this to write sounds without making new steps.
 */
#include "synth/EditHistory.h"

#include "synth/PluginProcessor.h"

EditHistory::EditHistory (TestSynthAudioProcessor& p)
    : processor (p)
{
    const auto& parameters = processor.getParameters();
    // One flag per parameter index, sized once here; gestures for indices beyond this size are
    // ignored.
    gestureOpen.assign ((size_t) parameters.size(), false);
    touched.assign ((size_t) parameters.size(), false);
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditHistory::Stacks::push (Step step)
{
    undo.push_back (std::move (step));
    // With 100 steps stored, the 101st push drops the oldest one.
    while (undo.size() > (size_t) maxSteps)
        undo.pop_front();
    // A new step discards whatever had been taken back.
    redo.clear();
}

//==================================================================================================
void EditHistory::parameterGestureChanged (int index, bool starting)
{
    // MIDI controllers move parameters while a block renders (on the audio thread): not the player's
    // window, and nothing may be allocated there.
    if (renderingThread.load() == juce::Thread::getCurrentThreadId() ||
        !juce::MessageManager::existsAndIsCurrentThread())
        return;
    // Unknown indices and repeated begins or ends for the same parameter are ignored, so
    // unbalanced host calls cannot throw depth off.
    if (index < 0 || (size_t) index >= gestureOpen.size() || gestureOpen[(size_t) index] == starting)
        return;

    gestureOpen[(size_t) index] = starting;
    if (!starting)
    {
        close();
        return;
    }

    // Marked after open, which clears touched only for the outermost edit; a gesture nested inside
    // an open step adds its parameter to that step.
    open (processor.getParameters()[index]->getName (64), false);
    touched[(size_t) index] = true;
}

void EditHistory::beginEdit (const juce::String& name)
{
    open (name, true);
}

void EditHistory::endEdit()
{
    close();
}

void EditHistory::open (const juce::String& name, bool whole)
{
    if (depth++ == 0)
    {
        // Recording is decided once, at the outermost open; a ScopedQuiet made while the step is
        // open does not stop it.
        recording = quietDepth == 0;
        wholeSound = false;
        std::fill (touched.begin(), touched.end(), false);
        pendingName = name;
        if (recording)
            pendingBefore = SoundSnapshot::capture (processor);
    }
    wholeSound = wholeSound || whole;
}

void EditHistory::close()
{
    // Only the outermost close finishes a step, and an extra close at depth zero does nothing.
    if (depth == 0 || --depth > 0 || !recording)
        return;
    recording = false;

    const auto now = SoundSnapshot::capture (processor);
    auto after = pendingBefore;
    // For a gesture-only step, only the touched parameters are copied onto the before sound, so
    // changes to other values during the gesture are not part of the step.
    if (wholeSound)
        after = now;
    else
        for (size_t i = 0; i < touched.size() && i < after.parameters.size(); ++i)
            if (touched[i])
                after.parameters[i] = now.parameters[i];

    // An edit that changed nothing leaves no step and sends no notification.
    if (after == pendingBefore)
        return;
    stacks.push ({ pendingName, std::move (pendingBefore), std::move (after) });
    changed();
}

//==================================================================================================
juce::String EditHistory::getUndoName() const
{
    return stacks.undo.empty() ? juce::String() : stacks.undo.back().name;
}

juce::String EditHistory::getRedoName() const
{
    return stacks.redo.empty() ? juce::String() : stacks.redo.back().name;
}

bool EditHistory::undo()
{
    if (!canUndo())
        return false;
    auto step = std::move (stacks.undo.back());
    stacks.undo.pop_back();
    {
        ScopedQuiet quiet (*this);
        // Done under ScopedQuiet so that writing the old sound back is not itself recorded as a
        // step.
        step.before.applyTo (processor, step.after);
    }
    stacks.redo.push_back (std::move (step));
    changed();
    return true;
}

bool EditHistory::redo()
{
    if (!canRedo())
        return false;
    auto step = std::move (stacks.redo.back());
    stacks.redo.pop_back();
    {
        ScopedQuiet quiet (*this);
        step.after.applyTo (processor, step.before);
    }
    stacks.undo.push_back (std::move (step));
    changed();
    return true;
}

void EditHistory::clear()
{
    stacks = {};
    changed();
}

EditHistory::Stacks EditHistory::exchangeStacks (Stacks replacement)
{
    // The outgoing stacks are handed back to the caller, which keeps them for the waiting compare
    // slot.
    std::swap (stacks, replacement);
    changed();
    return replacement;
}

void EditHistory::changed()
{
    if (onChange)
        onChange();
}
