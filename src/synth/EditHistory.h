#pragma once

#include "synth/SoundSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

class TestSynthAudioProcessor;

// The player's undo and redo: every edit made in the window is one step (a fader or switch gesture,
// a panel control's move, a regeneration, a preset load, a reset), kept in memory only, at most
// maxSteps of them. A step remembers the sound before and after it; taking it back writes only the
// values the edit changed, so changes made elsewhere in the meantime stay.
//
// Parameter edits are recognised by their change gestures: the window's controls, the regenerator
// and the preset loader wrap every change in one, while host automation and values the host sends
// never do. Gestures begun on other threads (MIDI controllers) are not the player's window and are
// ignored. Everything else here belongs to the message thread.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to every parameter of processor, which must outlive this.
    explicit EditHistory (TestSynthAudioProcessor& processor);
    ~EditHistory() override;

    static constexpr int maxSteps = 100;

    // One edit: the sound before and after.
    struct Step
    {
        juce::String name;
        SoundSnapshot before, after;
    };

    // The steps that can be taken back and brought again (newest at the back).
    struct Stacks
    {
        std::deque<Step> undo, redo;
        // A new step: the oldest goes beyond maxSteps, and nothing is left to bring again.
        void push (Step step);
    };

    // Groups whatever changes until the matching endEdit into one step (nested calls join the
    // outermost one). The whole sound is compared, parameters and the other settings alike.
    void beginEdit (const juce::String& name);
    void endEdit();

    // beginEdit / endEdit for a scope.
    class ScopedEdit
    {
    public:
        ScopedEdit (EditHistory& h, const juce::String& name)
            : history (h)
        {
            history.beginEdit (name);
        }
        ~ScopedEdit() { history.endEdit(); }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedEdit)
    };

    // Changes made while one of these lives are not recorded (the host's changes, a restored
    // state, taking a step back itself).
    class ScopedQuiet
    {
    public:
        explicit ScopedQuiet (EditHistory& h)
            : history (h)
        {
            ++history.quietDepth;
        }
        ~ScopedQuiet() { --history.quietDepth; }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedQuiet)
    };

    // Marks the calling thread as rendering audio while it lives (the processor's block): parameters
    // moved there (learned MIDI controllers) are never the player's window, whichever thread
    // renders. Lock-free and allocation-free.
    class ScopedRendering
    {
    public:
        explicit ScopedRendering (EditHistory& h) noexcept
            : history (h)
        {
            history.renderingThread.store (juce::Thread::getCurrentThreadId());
        }
        ~ScopedRendering() { history.renderingThread.store (nullptr); }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedRendering)
    };

    bool canUndo() const noexcept { return !stacks.undo.empty() && depth == 0; }
    bool canRedo() const noexcept { return !stacks.redo.empty() && depth == 0; }
    // What the next undo or redo takes back or brings again (empty when nothing).
    juce::String getUndoName() const;
    juce::String getRedoName() const;

    // Take the newest step back / bring the last one taken back again. False when there is none or
    // an edit is still going on.
    bool undo();
    bool redo();

    void clear();

    // The steps, handed over as a whole (the compare slots keep one history per slot).
    Stacks exchangeStacks (Stacks replacement);

    // Called after every change of what undo and redo would do.
    std::function<void()> onChange;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void open (const juce::String& name, bool wholeSound);
    void close();
    void changed();

    std::atomic<juce::Thread::ThreadID> renderingThread{ nullptr };

    TestSynthAudioProcessor& processor;
    Stacks stacks;

    int depth = 0;      // open edits and gestures
    int quietDepth = 0; // live ScopedQuiet objects
    bool recording = false;
    bool wholeSound = false;
    juce::String pendingName;
    SoundSnapshot pendingBefore;
    std::vector<bool> gestureOpen; // by parameter index
    std::vector<bool> touched;     // parameters gestured in the open step

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
