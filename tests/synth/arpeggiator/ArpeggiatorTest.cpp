// The arpeggiator is driven the way the processor drives it: one MIDI buffer reused from block to
// block, the player's notes written into it, an optional host transport, and the produced MIDI read
// back with absolute sample times.
#include "synth/arpeggiator/Arpeggiator.h"
#include "helpers/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// Every step length in these tests is counted in samples at this rate, so 3600 samples are 75 ms
// and a beat at 120 bpm is 24000 samples.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// The player's keys arrive on channel 1, and the arpeggiator's output is told apart from them by
// channel 2.
constexpr int playerChannel = 1;
constexpr int arpChannel = 2;

// Compared against the first byte with its channel nibble masked off, as run() records it.
constexpr int noteOffStatus = 0x80;
constexpr int noteOnStatus = 0x90;
constexpr int controllerStatus = 0xB0;

// Note names with middle C = C3 = 60.
constexpr int c3 = 60, d3 = 62, e3 = 64, f3 = 65, g3 = 67, c4 = 72, e4 = 76;

// One recorded three-byte MIDI message, flattened so the tests can filter the output with plain
// lambdas.
struct Event
{
    juce::int64 time; // absolute sample
    int status;       // high nibble: 0x80, 0x90, 0xB0 ...
    int channel;      // 1..16
    int data1;
    int data2;
};

// When passed to run(), each block gets this play state and tempo, with a position computed from
// the rig's clock.
struct Transport
{
    bool playing = false;
    double bpm = 120.0;
};

// Plays host for one Arpeggiator: queued player events go into the next block, every three-byte
// message that comes back is appended to output with an absolute time, and now advances by one
// block length per block run. Output accumulates across run() calls until clearOutput().
class ArpRig
{
public:
    explicit ArpRig (int blockLength = blockSize)
        : block (blockLength)
    {
        // Called in the body, after block is set: block is declared after arp, so it is not yet
        // initialised while arp is being built.
        arp.prepare (sampleRate, block);
    }

    // Queues a player's event for the next block at the given offset inside it.
    void press (int note, int velocity = 100, int offset = 0)
    {
        // Only queued here; run() hands it to the arpeggiator in its next block at this sample
        // offset.
        input.addEvent (juce::MidiMessage::noteOn (playerChannel, note, (juce::uint8) velocity), offset);
    }

    void release (int note, int offset = 0)
    {
        input.addEvent (juce::MidiMessage::noteOff (playerChannel, note), offset);
    }

    // Runs whole blocks; a transport makes the host report tempo, 4/4 and a position.
    void run (int numBlocks, const Transport* transport = nullptr)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            // Like a host: the same buffer object every block, cleared and refilled.
            midi.clear();
            // Copies every queued event at its own offset (numSamples -1 takes them all); input is
            // then emptied so each press is delivered exactly once.
            midi.addEvents (input, 0, -1, 0);
            input.clear();

            // Left empty without a transport, so the arpeggiator gets no host position at all.
            juce::Optional<juce::AudioPlayHead::PositionInfo> position;

            if (transport != nullptr)
            {
                juce::AudioPlayHead::PositionInfo info;
                // Beats elapsed at the block start: at 120 bpm, now = 30720 is 0.64 s and 1.28
                // beats. The bar start rounds down to a multiple of 4 for the default 4/4
                // signature, so 6.5 beats gives 4.
                const double ppq = (double) now / sampleRate * transport->bpm / 60.0;
                info.setIsPlaying (transport->playing);
                info.setBpm (transport->bpm);
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature{});
                info.setPpqPosition (ppq);
                info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
                position = info;
            }

            {
                // Counts only allocations made inside processBlock, not the rig's own bookkeeping.
                AllocationCounter counter;
                arp.processBlock (block, midi, position);
                allocations += counter.getCount();
            }

            // Skips messages that are not three bytes long; the status keeps its high nibble and
            // the channel becomes 1..16, so 0x91 is recorded as 0x90 on channel 2.
            for (const auto event : midi)
                if (event.numBytes == 3)
                    output.push_back ({ now + event.samplePosition, event.data[0] & 0xF0,
                                        (event.data[0] & 0x0F) + 1, event.data[1], event.data[2] });

            now += block;
        }
    }

    // Runs until at least the given number of arpeggiated notes have started.
    void runSteps (int numSteps, const Transport* transport = nullptr)
    {
        // The guard stops after 100000 blocks so a sequence that never plays ends the test instead
        // of hanging; the count is only checked between blocks, so output can hold more notes than
        // asked for.
        for (int guard = 0; guard < 100000 && (int) arpNoteOns().size() < numSteps; ++guard)
            run (1, transport);
    }

    std::vector<Event> arpNoteOns() const
    {
        return select ([] (const Event& e) { return e.status == noteOnStatus && e.channel == arpChannel; });
    }

    std::vector<int> arpNotes() const
    {
        std::vector<int> notes;

        for (const auto& e : arpNoteOns())
            notes.push_back (e.data1);

        return notes;
    }

    // Gaps between consecutive arpeggiated note-ons; empty when fewer than two have played.
    std::vector<juce::int64> stepIntervals() const
    {
        std::vector<juce::int64> intervals;
        const auto ons = arpNoteOns();

        for (size_t i = 1; i < ons.size(); ++i)
            intervals.push_back (ons[i].time - ons[i - 1].time);

        return intervals;
    }

    template <typename Predicate>
    std::vector<Event> select (Predicate predicate) const
    {
        std::vector<Event> chosen;
        std::copy_if (output.begin(), output.end(), std::back_inserter (chosen), predicate);
        return chosen;
    }

    // Bursts of note-offs on the arpeggiator channel at the start of the block that began at `start`
    // (counted by their note 0, which the tests never play).
    int burstsInBlockAt (juce::int64 start) const
    {
        return (int) select (
                   [start] (const Event& e) {
                       return e.time == start && e.status == noteOffStatus && e.channel == arpChannel &&
                              e.data1 == 0;
                   })
            .size();
    }

    // Controller 123 with value 0 is MIDI's All Notes Off, counted only on the arpeggiator
    // channel.
    std::vector<Event> allNotesOff() const
    {
        return select (
            [] (const Event& e) {
                return e.status == controllerStatus && e.channel == arpChannel && e.data1 == 123 &&
                       e.data2 == 0;
            });
    }

    void clearOutput() { output.clear(); }

    // Declared before arp because arp is constructed from it, and members initialise in
    // declaration order.
    Arpeggiator::Controls controls;
    Arpeggiator arp{ controls };
    juce::MidiBuffer midi; // the "host's" buffer, reused across blocks
    juce::MidiBuffer input;
    std::vector<Event> output;
    juce::int64 now = 0;
    juce::int64 allocations = 0;
    const int block;
};

// A free-running arpeggiator (75 ms steps at 48 kHz) with the given pattern and range, switched on.
void configureFree (ArpRig& rig, int pattern, int range)
{
    // Sync 0 selects the free rate; speed 0.5 gives the 3600-sample step that
    // FreeRateStepLengthFollowsSpeed checks.
    rig.arp.setSync (0.0f);
    rig.arp.setSpeed (0.5f);
    rig.arp.setPattern ((float) pattern);
    rig.arp.setRange ((float) range);
    rig.arp.setOn (1.0f);
}
} // namespace

//==============================================================================
TEST (Arpeggiator, PatternsPlayTheHeldNotesAndTheirOctavesInOrder)
{
    struct Case
    {
        const char* name;
        int pattern;
        int range;
        std::vector<int> held;
        std::vector<int> expected;
    };

    // Range n adds n octave copies above the held notes. Up-down and down-up turn without
    // repeating their end notes: c3, e3, g3 under up-down cycle through c3, e3, g3, e3, a period
    // of four, and c3, e3 with one octave give the six-note cycle c3, e3, c4, e4, c4, e3.
    const Case cases[] = {
        { "up, one octave", Arpeggiator::up, 1, { c3, e3 }, { c3, e3, c4, e4, c3, e3 } },
        { "up, single note", Arpeggiator::up, 0, { g3 }, { g3, g3, g3 } },
        { "down", Arpeggiator::down, 0, { c3, e3, g3 }, { g3, e3, c3, g3, e3 } },
        { "down, two octaves", Arpeggiator::down, 2, { c3 }, { 84, c4, c3, 84 } },
        { "up-down", Arpeggiator::upDown, 0, { c3, e3, g3 }, { c3, e3, g3, e3, c3, e3, g3 } },
        { "up-down, one octave", Arpeggiator::upDown, 1, { c3, e3 }, { c3, e3, c4, e4, c4, e3, c3, e3 } },
        { "up-down, single note", Arpeggiator::upDown, 0, { e3 }, { e3, e3, e3 } },
        { "down-up", Arpeggiator::downUp, 0, { c3, e3, g3 }, { g3, e3, c3, e3, g3, e3, c3 } },
        { "down-up, single note", Arpeggiator::downUp, 0, { e3 }, { e3, e3, e3, e3 } },
        // Octave copies above note 127 are dropped, never folded down to a low note.
        { "up, copies past the top", Arpeggiator::up, 3, { 100 }, { 100, 112, 124, 100, 112 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig rig;
        configureFree (rig, c.pattern, c.range);

        for (int note : c.held)
            rig.press (note);

        // runSteps can overshoot, so the played list is cut to the expected length before
        // comparing.
        rig.runSteps ((int) c.expected.size());
        auto played = rig.arpNotes();
        played.resize (c.expected.size());
        EXPECT_EQ (played, c.expected);
    }
}

TEST (Arpeggiator, RandomPatternStaysWithinTheHeldNotesAndCopies)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::random, 1);
    rig.press (c3);
    rig.press (e3);
    rig.press (g3);
    rig.runSteps (60);

    // The three held notes and their one-octave copies (g3 + 12 = 79); requiring seen to equal
    // allowed means the 60 steps reached every one of them.
    const std::set<int> allowed{ c3, e3, g3, c4, e4, 79 };
    std::set<int> seen;

    for (int note : rig.arpNotes())
    {
        EXPECT_TRUE (allowed.count (note) == 1) << note;
        seen.insert (note);
    }

    EXPECT_EQ (seen, allowed);
}

TEST (Arpeggiator, UnknownPatternValuePlaysNothing)
{
    ArpRig rig;
    // Pattern 7 is none of the named patterns; 40 blocks are 20480 samples, time enough for five
    // steps at the 3600-sample rate, yet none sound.
    configureFree (rig, 7, 0);
    rig.press (c3);
    rig.run (40);
    EXPECT_TRUE (rig.arpNoteOns().empty());
}

//==============================================================================
TEST (Arpeggiator, FreeRateStepLengthFollowsSpeed)
{
    struct Case
    {
        float speed;
        juce::int64 interval; // samples at 48 kHz
    };

    const Case cases[] = {
        { 0.5f, 3600 },  // 75 ms
        { 0.0f, 72000 }, // 1.5 s
        { 1.0f, 1847 },  // 1.5 s / 39, rounded up
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speed);
        ArpRig rig;
        configureFree (rig, Arpeggiator::up, 0);
        rig.arp.setSpeed (c.speed);
        rig.press (c3);
        rig.press (e3);
        rig.runSteps (5);

        const auto ons = rig.arpNoteOns();
        ASSERT_GE (ons.size(), 5u);
        EXPECT_EQ (ons[0].time, 0); // a new chord sounds at once
        // The stored step length must match every measured gap, so it is kept as a whole, rounded
        // sample count rather than a fraction.
        EXPECT_EQ (rig.arp.getStepLength(), c.interval);

        for (auto interval : rig.stepIntervals())
            EXPECT_EQ (interval, c.interval);
    }
}

TEST (Arpeggiator, EveryNoteEndsExactlyOneStepLater)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::up, 0);
    // Note 0 is also the burst marker, so the filter on offs leaves out time 0, where the
    // switch-on bursts sit; a later note-off for note 0 can only be a step ending.
    rig.press (0); // the lowest MIDI note must be released too
    rig.press (12);
    rig.runSteps (6);

    const auto ons = rig.arpNoteOns();
    const auto offs = rig.select (
        [] (const Event& e) { return e.status == noteOffStatus && e.channel == arpChannel && e.time > 0; });

    // The last note-on has no successor yet, so its end is not checked.
    for (size_t i = 0; i + 1 < ons.size(); ++i)
    {
        const bool ended = std::any_of (offs.begin(), offs.end(),
                                        [&] (const Event& e)
                                        { return e.data1 == ons[i].data1 && e.time == ons[i + 1].time; });
        EXPECT_TRUE (ended) << "note " << ons[i].data1 << " at " << ons[i].time;
    }
}

TEST (Arpeggiator, SyncedStepLengthFollowsHostTempoAndDivision)
{
    struct Case
    {
        double bpm;
        int speedSync;
        juce::int64 interval; // samples at 48 kHz
    };

    // A beat is 48000 * 60 / bpm samples, 24000 at 120; division 4 is half a beat, 1 a whole beat,
    // 7 a quarter and 0 one and a half beats. The tempo is held inside 20..300 bpm first, so 400
    // bpm gives 9600 / 2 = 4800.
    const Case cases[] = {
        { 120.0, 4, 12000 }, // eighths at 120 bpm: 0.25 s
        { 400.0, 4, 4800 },  // held at 300 bpm
        { 10.0, 4, 72000 },  // held at 20 bpm
        { 120.0, 1, 24000 }, // quarters
        { 120.0, 7, 6000 },  // sixteenths
        { 120.0, 0, 36000 }, // index outside the table: dotted quarters
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm, division " << c.speedSync);
        ArpRig rig;
        rig.arp.setSync (1.0f);
        rig.arp.setSpeedSync ((float) c.speedSync);
        rig.arp.setOn (1.0f);
        rig.press (c3);
        rig.press (e3);

        const Transport transport{ true, c.bpm };
        rig.runSteps (5, &transport);

        ASSERT_GE (rig.arpNoteOns().size(), 5u);
        // The press lands at sample 0, which is on a beat at ppq 0, so even synced play starts at
        // once.
        EXPECT_EQ (rig.arpNoteOns()[0].time, 0);

        for (auto interval : rig.stepIntervals())
            EXPECT_EQ (interval, c.interval);
    }
}

TEST (Arpeggiator, TransportStopSilencesOnceAndHoldsStillWhileKeysStayDown)
{
    ArpRig rig;
    rig.arp.setSync (1.0f);
    rig.arp.setOn (1.0f);
    rig.press (c3);
    rig.press (e3);

    Transport transport{ true, 120.0 };
    rig.runSteps (3, &transport);
    const auto playedBeforeStop = rig.arpNoteOns().size();

    transport.playing = false;
    // The first block run with the transport stopped.
    const auto stopBlock = rig.now;
    rig.run (200, &transport);

    // Exactly one burst in the stop block; together with the total of three below, none of the 200
    // stopped blocks adds another.
    EXPECT_EQ (rig.burstsInBlockAt (stopBlock), 1);
    EXPECT_EQ (rig.select ([] (const Event& e) { return e.status == noteOffStatus && e.data1 == 0; }).size(),
               3u)
        << "only the two switch-on bursts and the stop burst";
    // No new step plays while the transport is stopped, though both keys stay down.
    EXPECT_EQ (rig.arpNoteOns().size(), playedBeforeStop);
}

//==============================================================================
TEST (Arpeggiator, ReleasingEveryKeySendsAllNotesOffAndTheNextChordStartsOver)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::up, 0);
    rig.press (c3);
    rig.press (e3);
    rig.press (g3);
    rig.runSteps (2);
    ASSERT_EQ (rig.arpNotes(), (std::vector<int>{ c3, e3 }));

    rig.release (c3);
    rig.release (e3);
    // The last key goes up at offset 100, yet the All Notes Off lands on the block's last sample,
    // 511 samples after its start.
    rig.release (g3, 100);
    const auto releaseBlock = rig.now;
    rig.run (1);

    const auto allOff = rig.allNotesOff();
    ASSERT_EQ (allOff.size(), 1u);
    EXPECT_EQ (allOff[0].time, releaseBlock + blockSize - 1);

    rig.run (3);
    EXPECT_EQ (rig.allNotesOff().size(), 1u) << "once per phrase, not in every silent block";
    // Clearing output means the checks below see only the new phrase, which starts again at c3
    // instead of continuing the old index.
    rig.clearOutput();
    rig.press (c3);
    rig.press (e3);
    rig.press (g3);
    const auto pressBlock = rig.now;
    rig.runSteps (2);

    EXPECT_EQ (rig.arpNotes(), (std::vector<int>{ c3, e3 }));
    // The chord was queued at offset 0, so its first step sounds at the very start of the press
    // block.
    EXPECT_EQ (rig.arpNoteOns()[0].time, pressBlock);
}

TEST (Arpeggiator, AddingAKeyJoinsTheRunningSequenceButANewChordRestarts)
{
    {
        SCOPED_TRACE ("key added to a held chord");
        ArpRig rig;
        configureFree (rig, Arpeggiator::up, 0);
        rig.press (c3);
        rig.press (e3);
        rig.runSteps (2);
        // g3 is pressed while the chord is still held, so it joins the sequence after e3 instead
        // of restarting it.
        rig.press (g3);
        rig.runSteps (4);
        EXPECT_EQ (rig.arpNotes(), (std::vector<int>{ c3, e3, g3, c3 }));
    }
    {
        SCOPED_TRACE ("chord changed without a gap");
        ArpRig rig;
        configureFree (rig, Arpeggiator::up, 0);
        rig.press (c3);
        rig.press (e3);
        rig.press (g3);
        rig.runSteps (3);
        rig.release (c3);
        rig.release (e3);
        rig.release (g3);
        // The releases and new presses share one block with no silent block between them, yet the
        // arpeggiator still treats this as a new chord.
        rig.press (d3);
        rig.press (f3);
        const auto changeBlock = rig.now;
        rig.runSteps (5);
        EXPECT_EQ (rig.arpNotes(), (std::vector<int>{ c3, e3, g3, d3, f3 }));
        EXPECT_EQ (rig.arpNoteOns()[3].time, changeBlock) << "a new chord sounds at once";
    }
}

TEST (Arpeggiator, ChangingTheRangeRebuildsTheSequence)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::up, 0);
    rig.press (c3);
    rig.press (120);
    rig.runSteps (2);

    rig.arp.setRange (2.0f);
    // Two steps played c3 and 120 under range 0; the index carries on at position 2 of the rebuilt
    // four-note sequence.
    rig.runSteps (6);

    // Now c3, c4, 84, 120 (the copies of 120 lie above note 127 and are dropped); the index runs on.
    EXPECT_EQ (rig.arpNotes(), (std::vector<int>{ c3, 120, 84, 120, c3, c4 }));
}

TEST (Arpeggiator, ClearingHeldNotesStopsTheSequence)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::up, 0);
    rig.press (c3);
    rig.press (e3);
    rig.runSteps (2);

    // Called directly between blocks rather than through MIDI; the following blocks still close
    // the phrase with an All Notes Off.
    rig.arp.clearHeldNotes();
    rig.clearOutput();
    rig.run (40);

    EXPECT_TRUE (rig.arpNoteOns().empty());
    EXPECT_FALSE (rig.allNotesOff().empty());
}

//==============================================================================
TEST (Arpeggiator, PlayersNoteOnsAreRemovedOnlyWhileOn)
{
    // The input is the same either way: a press at offset 10 of the first block and a release at
    // offset 20 of the second.
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        ArpRig rig;
        configureFree (rig, Arpeggiator::up, 0);
        rig.arp.setOn (on ? 1.0f : 0.0f);
        rig.press (c3, 100, 10);
        rig.run (1);
        rig.release (c3, 20);
        rig.run (1);

        const auto playerOns = rig.select (
            [] (const Event& e) { return e.status == noteOnStatus && e.channel == playerChannel; });
        const auto playerOffs = rig.select (
            [] (const Event& e) { return e.status == noteOffStatus && e.channel == playerChannel; });

        // While on, the player's note-on is consumed and one arpeggiated note plays instead; while
        // off, it passes through and nothing is arpeggiated.
        EXPECT_EQ (playerOns.size(), on ? 0u : 1u);
        ASSERT_EQ (playerOffs.size(), 1u);
        // The note-off passes through in both states at its own time, 512 + 20 = 532.
        EXPECT_EQ (playerOffs[0].time, blockSize + 20);
        EXPECT_EQ (rig.arpNoteOns().size(), on ? 1u : 0u);
    }
}

TEST (Arpeggiator, SwitchingSendsOneBurstOfNoteOffsPerChange)
{
    ArpRig rig;
    configureFree (rig, Arpeggiator::up, 0);
    rig.arp.setOn (0.0f);
    rig.run (1);
    // Queued before the switch-on, so it arrives in the same block as the first bursts.
    rig.press (c3); // held through every switch: bookkeeping continues while off

    rig.arp.setOn (1.0f);
    auto start = rig.now;
    rig.run (4);
    // The first switch-on also silences the arpeggiator channel once.
    EXPECT_EQ (rig.burstsInBlockAt (start), 2);
    EXPECT_EQ (rig.burstsInBlockAt (start + blockSize), 0);
    EXPECT_EQ (rig.arpNotes(), std::vector<int>{ c3 })
        << "the held key plays as soon as the arpeggiator is on";

    rig.arp.setOn (0.0f);
    start = rig.now;
    rig.run (4);
    EXPECT_EQ (rig.burstsInBlockAt (start), 1);
    EXPECT_EQ (rig.burstsInBlockAt (start + blockSize), 0);

    rig.arp.setOn (1.0f);
    start = rig.now;
    rig.run (4);
    EXPECT_EQ (rig.burstsInBlockAt (start), 1);
    EXPECT_EQ (rig.burstsInBlockAt (start + blockSize), 0);

    // No recorded event carries a note or controller number of 128 or above, bursts included.
    for (const auto& e : rig.output)
        EXPECT_LT (e.data1, 128);
}

//==============================================================================
TEST (Arpeggiator, VelocityFollowsTheVelocityMode)
{
    {
        SCOPED_TRACE ("velocity response off: fixed 127");
        ArpRig rig;
        // Range 1 makes c3, e3, c4, e4, so four steps include both copies.
        configureFree (rig, Arpeggiator::up, 1);
        rig.arp.setVelocitySensitive (false);
        rig.arp.setVelocity (127);
        rig.press (c3, 40);
        rig.press (e3, 90);
        rig.runSteps (4);

        for (const auto& e : rig.arpNoteOns())
            EXPECT_EQ (e.data2, 127);
    }
    {
        SCOPED_TRACE ("free rate: each note keeps its key's velocity, copies included");
        ArpRig rig;
        configureFree (rig, Arpeggiator::up, 1);
        rig.arp.setVelocitySensitive (true);
        rig.press (c3, 40);
        rig.press (e3, 90);
        rig.runSteps (4);

        std::vector<int> velocities;
        for (const auto& e : rig.arpNoteOns())
            velocities.push_back (e.data2);

        velocities.resize (4);
        // Copies take their key's velocity: c4 repeats c3's 40 and e4 repeats e3's 90.
        EXPECT_EQ (velocities, (std::vector<int>{ 40, 90, 40, 90 }));
    }
    {
        SCOPED_TRACE ("synced: an accent starts the pattern, the first block of each beat is louder");
        // Sixteenths (6000 samples at 120 bpm) in 8192-sample blocks: one note in every block, and
        // the host reports its position at block starts, so the beat level goes to the note of the
        // first block that starts inside a new beat.
        constexpr int bigBlock = 8192;
        // 48000 * 60 / 120 = 24000 samples per beat.
        constexpr juce::int64 samplesPerBeat = 24000;
        ArpRig rig (bigBlock);
        rig.arp.setSync (1.0f);
        rig.arp.setSpeedSync (7.0f);
        rig.arp.setOn (1.0f);
        rig.arp.setVelocitySensitive (true);
        rig.press (c3, 20);
        const Transport transport{ true, 120.0 };
        rig.runSteps (16, &transport);

        const auto ons = rig.arpNoteOns();
        ASSERT_GE (ons.size(), 16u);
        // The first note carries the accent, 95..109; after it, notes in the first block of a beat
        // must fall in 80..94 and all others in 65..79.
        EXPECT_GE (ons[0].data2, 95);
        EXPECT_LT (ons[0].data2, 110);
        int beatNotes = 0;

        for (size_t i = 1; i < ons.size(); ++i)
        {
            // Rounds the note down to its block start and counts that block as first in its beat
            // when the whole-beat count rises from the previous block start: a note at 24576 gives
            // 24576 / 24000 = 1 against 16384 / 24000 = 0.
            const auto blockStart = ons[i].time - ons[i].time % bigBlock;
            const bool firstBlockOfBeat =
                blockStart / samplesPerBeat > (blockStart - bigBlock) / samplesPerBeat;
            beatNotes += firstBlockOfBeat ? 1 : 0;
            SCOPED_TRACE (ons[i].time);
            EXPECT_GE (ons[i].data2, firstBlockOfBeat ? 80 : 65);
            EXPECT_LT (ons[i].data2, firstBlockOfBeat ? 95 : 80);
        }

        // Sixteen steps cross at least three beat boundaries, so the louder level must have been
        // seen at least three times.
        EXPECT_GE (beatNotes, 3);
    }
}

TEST (Arpeggiator, SyncedChordPressedBetweenBeatsWaitsForTheNextBeat)
{
    ArpRig rig;
    rig.arp.setSync (1.0f);
    rig.arp.setOn (1.0f);
    // The first phrase plays from sample 0; after 60 blocks of 512 the clock stands at 30720, 1.28
    // beats in.
    const Transport transport{ true, 120.0 }; // a beat every 24000 samples
    rig.press (c3);
    rig.run (30, &transport);
    rig.release (c3);
    rig.run (30, &transport);

    rig.clearOutput();
    rig.press (e3); // at sample 30720, inside the second beat
    rig.runSteps (2, &transport);

    const auto ons = rig.arpNoteOns();
    ASSERT_GE (ons.size(), 2u);
    // The third beat begins at sample 48000; block starts are multiples of 512, 93 * 512 = 47616
    // comes before it, and 94 * 512 = 48128 is the first block start after it.
    EXPECT_EQ (ons[0].time, 48128) << "first block that starts in the third beat";
    // 12000 samples, half a beat at 120 bpm, the same step as division 4 in the synced step-length
    // test.
    EXPECT_EQ (ons[1].time - ons[0].time, 12000);
}

//==============================================================================
TEST (Arpeggiator, ControlValuesRouteByName)
{
    // No rig is needed: setControlValue writes straight into the Controls the arpeggiator was
    // built with and returns whether the name matched.
    Arpeggiator::Controls controls;
    Arpeggiator arp{ controls };

    EXPECT_TRUE (arp.setControlValue ("pattern", 2.0f));
    EXPECT_TRUE (arp.setControlValue ("range", 1.0f));
    EXPECT_TRUE (arp.setControlValue ("speed", 0.25f));
    EXPECT_TRUE (arp.setControlValue ("speedSync", 7.0f));
    EXPECT_TRUE (arp.setControlValue ("sync", 0.0f));
    EXPECT_TRUE (arp.setControlValue ("isOn", 1.0f));
    EXPECT_FALSE (arp.setControlValue ("FILTERFREQ", 3.0f));

    EXPECT_EQ (controls.pattern.load(), 2.0f);
    EXPECT_EQ (controls.range.load(), 1.0f);
    EXPECT_EQ (controls.speed.load(), 0.25f);
    EXPECT_EQ (controls.speedSync.load(), 7.0f);
    EXPECT_EQ (controls.sync.load(), 0.0f);
    EXPECT_EQ (controls.isOn.load(), 1.0f);
}

TEST (Arpeggiator, PreparedArpeggiatorNeverAllocatesWhileProcessing)
{
    ArpRig rig;
    // Range 3 and velocity response on, so the octave copies and the velocity paths run as well.
    configureFree (rig, Arpeggiator::up, 3);
    rig.arp.setVelocitySensitive (true);

    // Switch-on bursts, steps, a restart, a full release and a switch-off, then synced play with
    // a transport stop: every path that writes MIDI.
    rig.press (c3, 80);
    rig.press (e3, 90);
    rig.runSteps (4);
    rig.press (g3);
    rig.run (20);
    rig.release (c3);
    rig.release (e3);
    rig.release (g3);
    rig.run (5);
    rig.arp.setOn (0.0f);
    rig.run (5);

    rig.arp.setSync (1.0f);
    rig.arp.setOn (1.0f);
    rig.press (d3);
    Transport transport{ true, 140.0 };
    rig.run (60, &transport);
    transport.playing = false;
    rig.run (10, &transport);

    EXPECT_GT (rig.arpNoteOns().size(), 8u);
    // Across every block above, processBlock allocated nothing.
    EXPECT_EQ (rig.allocations, 0);
}

TEST (Arpeggiator, SwitchedOffItClosesEachPhraseWithOneAllNotesOff)
{
    ArpRig rig;
    // The arpeggiator is never switched on here; ten blocks with no key held send no All Notes
    // Off.
    rig.run (10);
    EXPECT_TRUE (rig.allNotesOff().empty()) << "nothing was held";

    rig.press (c3);
    rig.run (2);
    rig.release (c3);
    rig.run (10);
    // Pressing and releasing c3 while off still yields exactly one All Notes Off after the key
    // goes up, and none more over the following blocks.
    EXPECT_EQ (rig.allNotesOff().size(), 1u);
    EXPECT_EQ (rig.allocations, 0);
}
