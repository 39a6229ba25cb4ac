#pragma once

#include "synth/arpeggiator/NoteSet.h"
#include "synth/arpeggiator/NoteVelocityMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

// Turns the keys the player holds into a rhythmic sequence of single notes. It sits in front of the
// voices: every block it reads the incoming MIDI, keeps track of the held keys (also while switched
// off, so switching on during a chord starts arpeggiating it at once) and, when on, takes the
// player's note-ons out of the buffer and writes its own one-step notes on MIDI channel 2, either
// at a free rate or locked to the host's tempo and beat. The player's note-offs (channel 1) pass
// through and so never cut an arpeggiated note.
//
// Threads: processBlock runs on the audio thread and never allocates or locks. The controls and
// the velocity settings are written from the message thread (panel, preset loading) through
// atomics; prepare / setBlockSize allocate and belong to the message thread.
class Arpeggiator
{
public:
    // The six values that shape the arpeggio. They belong to the synthesizer processor (they are
    // not host parameters); the processor's listener and the arpeggiator panel write them, the
    // arpeggiator reads each once per block. Prefer the setters below, which also raise the
    // bookkeeping flags that go with a change.
    struct Controls
    {
        std::atomic<float> pattern{ 0.0f };   // 0 Up, 1 Down, 2 Up-Down, 3 Down-Up, 4 Random
        std::atomic<float> range{ 0.0f };     // added octaves, 0..3
        std::atomic<float> speed{ 0.5f };     // free rate 0..1: 1.5 s per step at 0, 75 ms at 0.5
        std::atomic<float> sync{ 1.0f };      // 0 = free rate, nonzero = locked to the host
        std::atomic<float> speedSync{ 4.0f }; // synced division index 1..9 (other values: 1.5 beats)
        std::atomic<float> isOn{ 0.0f };      // 0 = off, nonzero = on
    };

    // Values of Controls::pattern.
    enum Pattern
    {
        up = 0,
        down = 1,
        upDown = 2,
        downUp = 3,
        random = 4
    };

    static constexpr int outputChannel = 2;   // MIDI channel of the arpeggiated notes
    static constexpr int maxVelocity = 127;   // note velocity when velocity response is off
    static constexpr float minTempo = 20.0f;  // bpm; host tempi are held inside 20..300
    static constexpr float maxTempo = 300.0f; // bpm

    // Reads and writes the processor-owned controls; they must outlive the arpeggiator.
    explicit Arpeggiator (Controls& controlsOwnedByProcessor);

    // Message thread, before playback: sample rate in Hz and the largest block the host will send.
    // Reserves the MIDI storage so that processBlock never allocates, and recomputes the step length.
    void prepare (double newSampleRate, int maximumBlockSize);

    // Sample rate in Hz (> 0); recomputes the step length.
    void setSampleRate (float newSampleRate) noexcept;

    // Largest block size in samples; reserves the MIDI storage (allocates: message thread only) and
    // recomputes the step length.
    void setBlockSize (int maximumBlockSize);

    // Audio thread, once per block, before the voices render. numSamples is the block length; the
    // buffer is rewritten in place (its storage may be exchanged with the arpeggiator's own); the
    // position describes the host transport (empty when the host gives none).
    void processBlock (int numSamples, juce::MidiBuffer& midi,
                       const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;

    // Forgets every held key (the held-note list, the arpeggiated list and their velocities). Safe
    // from any thread: the lists are emptied at the start of the next processBlock, so call it
    // before processBlock when calling from the audio thread.
    void clearHeldNotes() noexcept;

    // True: free-rate notes take the velocity of the key they come from and synced notes get
    // accent / beat / off-beat velocities. False: every note uses the stored velocity (the owner
    // sets it to 127 when it switches velocity response off).
    void setVelocitySensitive (bool shouldBeSensitive) noexcept;
    bool isVelocitySensitive() const noexcept { return velocitySensitive.load(); }

    // Restarts the velocity and Random-pattern generators from a seed (repeatable renders).
    // Message thread, before playback.
    void setRandomSeed (juce::int64 seed) noexcept;

    // Velocity of the next arpeggiated note, 0..127 (values outside are clamped).
    void setVelocity (int newVelocity) noexcept;
    int getVelocity() const noexcept { return velocity.load(); }

    // Control setters for the processor's listener and the panel.
    void setPattern (float newPattern) noexcept;     // Pattern value 0..4
    void setRange (float newRange) noexcept;         // 0..3 octaves; rebuilds the note list next block
    void setSpeed (float newSpeed) noexcept;         // free rate 0..1
    void setSpeedSync (float newSpeedSync) noexcept; // division index 0..9 (0: 1.5 beats)
    void setSync (float newSync) noexcept;           // 0 free, nonzero synced
    // 0 = off, nonzero = on. Re-arms the one-off burst of note-offs that goes with the new state.
    void setOn (float newIsOn) noexcept;

    // Routes one of the six value names "speed", "speedSync", "isOn", "sync", "pattern", "range"
    // to its setter; returns false (and changes nothing) for any other name.
    bool setControlValue (const juce::String& name, float newValue) noexcept;

    Controls& getControls() noexcept { return controls; }
    const Controls& getControls() const noexcept { return controls; }

    // Samples per step as last computed (at least 1).
    int getStepLength() const noexcept { return stepLength; }

    // Beats per step for a synced division index: 1 -> 1, 2 -> 5/6, 3 -> 3/4, 4 -> 1/2, 5 -> 5/12,
    // 6 -> 3/8, 7 -> 1/4, 8 -> 1/8, 9 -> 1/16; any other index -> 1.5.
    static float divisionForIndex (int speedSyncIndex) noexcept;

    // Set by the processor at construction: resets the processor's voices. The arpeggiator never
    // calls it from processBlock.
    std::function<void()> onReset;

private:
    // Step 1: note-ons add the key (and its octave copies) to the lists, note-offs remove them.
    void readIncomingEvents (const juce::MidiBuffer& midi) noexcept;
    // Step 2: a chord that shares no key with the latched one restarts the pattern.
    void detectRestart() noexcept;
    // Rebuilds the arpeggiated list from the held keys for the current range.
    void rebuildNoteList() noexcept;
    // Step length and phase for this block (free rate, host rolling, host stopped).
    void updateTiming (const juce::Optional<juce::AudioPlayHead::PositionInfo>& hostPosition,
                       juce::MidiBuffer& out) noexcept;
    // Plays the step that falls inside this block, if any.
    void playStep (int numSamples, juce::MidiBuffer& out) noexcept;
    // Advances the pattern index; false when the pattern value plays nothing.
    bool advanceIndex (int numNotes) noexcept;

    // Picks a reserved buffer, empties it and copies the incoming events into it (without the
    // player's note-ons when asked); the caller adds its own events and swaps it into the host's.
    juce::MidiBuffer& beginRewrite (const juce::MidiBuffer& midi, bool dropNoteOns) noexcept;

    void addNoteOffBurst (juce::MidiBuffer& out, int midiChannel) noexcept;
    void addAllNotesOff (juce::MidiBuffer& out, int sampleOffset) noexcept;
    // Adds the All Notes Off that ends a phrase when the held keys have just run out.
    void closeReleasedPhrase (juce::MidiBuffer& out, int sampleOffset) noexcept;

    // Step length from the current controls, the stored tempo and the sample rate.
    void recomputeStepLength() noexcept;
    int freeStepLength() const noexcept;
    int syncedStepLength() const noexcept;
    int addedOctaves() const noexcept;
    int speedSyncIndex() const noexcept;

    std::atomic<juce::uint8> velocity{ maxVelocity }; // velocity of the next arpeggiated note

    // Velocities for synced notes, integer ranges [lo, hi).
    juce::Random accentVelocities;  // first note of a pattern: 95..109
    juce::Random beatVelocities;    // blocks that cross a beat: 80..94
    juce::Random offBeatVelocities; // all other blocks: 65..79
    juce::Random patternChoices;    // the Random pattern's note choice (private to the audio thread)

    NoteVelocityMap noteVelocities; // held notes and their octave copies

    std::atomic<bool> velocitySensitive{ false };

    Controls& controls;

    std::atomic<bool> offSent{ true }; // note-offs already sent since the last switch-off
    std::atomic<bool> onSent{ false }; // note-offs already sent since the last switch-on
    std::atomic<bool> rangeChanged{ true };

    float bpm = 120.0f; // tempo of the last synced step length

    juce::AudioPlayHead::TimeSignature timeSignature; // as last reported by the host

    float division = 1.0f; // beats per step in synced mode

    int channel = outputChannel;
    int pendingChannel = outputChannel;
    bool channelApplied = false;

    bool wasPlaying = false;     // the host was rolling while this chord played
    bool stoppedPending = false; // the host was rolling and its stop has not been handled yet

    int stepLength = 1;   // samples per step (at least 1)
    int index = 0;        // position in arpNotes of the current note
    int currentNote = -1; // sounding arpeggiated note, -1 when none
    int position = 0;     // samples since the last step
    float sampleRate = 44100.0f;

    NoteSet heldNotes;    // keys the player holds
    NoteSet arpNotes;     // notes to cycle through: held keys plus octave copies up to note 127
    NoteSet latchedNotes; // held keys at the last restart

    bool allNotesOffDue = false; // a key went down since the last All Notes Off

    int releasedCount = 0;     // note-offs read in this block
    bool noteReleased = false; // a note-off was read in this block

    std::atomic<bool> descending{ false }; // Up-Down is on its way down
    std::atomic<bool> ascending{ false };  // Down-Up is on its way up
    std::atomic<bool> restart{ true };     // the next step starts the pattern from its beginning

    double beatPosition = 0.0; // host position in beats of the time signature's denominator
    int lastBeat = -1;
    int beat = 0;

    int arpNoteCount = 0; // size of arpNotes at the last rebuild

    int eventOffset = 0; // sample offset of this block's step

    std::atomic<bool> clearRequested{ false };

    // Own storage that the rewritten MIDI is written into and then swapped with the host's buffer.
    // Two, because after a swap one of them holds the host's previous storage, which may be small.
    std::array<juce::MidiBuffer, 2> rewriteBuffers;

    // The storages reserved for rewriting (by address, wherever they currently are) and their size.
    struct ReservedStorage
    {
        const juce::uint8* data = nullptr;
        int bytes = 0;
    };
    std::array<ReservedStorage, 2> reservedStorage;

    // Reserved bytes of a buffer's storage if it is one of ours, else 0.
    int knownCapacity (const juce::MidiBuffer& buffer) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
