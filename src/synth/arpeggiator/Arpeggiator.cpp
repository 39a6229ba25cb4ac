#include "synth/arpeggiator/Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numMidiNotes = 128;
constexpr int maxOctaves = 3; // the range control adds at most three octaves
constexpr int semitonesPerOctave = 12;
constexpr int allNotesOffController = 123;

// The framework packs each buffered event as a 32-bit time stamp, a 16-bit length and the message
// bytes; every event the arpeggiator writes is a three-byte channel message.
constexpr size_t bytesPerOwnEvent = sizeof (juce::int32) + sizeof (juce::uint16) + 3;

// Most events one block can add: three bursts of note-offs (switch-on, channel change, transport
// stop), the step's note-off and note-on and the closing All Notes Off.
constexpr size_t maxOwnEventsPerBlock = 3 * numMidiNotes + 3;
constexpr size_t maxOwnEventBytes = maxOwnEventsPerBlock * bytesPerOwnEvent;

// Room for the host's own events on top (about 900 three-byte messages per block).
constexpr size_t inputHeadroomBytes = 8192;
constexpr size_t reservedBytes = maxOwnEventBytes + inputHeadroomBytes;

// Free rate: one step lasts 1.5 s / (speed x 38 + 1), i.e. 1.5 s at speed 0, 75 ms at 0.5 and
// about 38.5 ms at 1.
constexpr double slowestFreeStepSeconds = 1.5;
constexpr float freeSpeedSpan = 38.0f;

// Velocity draws for synced notes, as integer ranges [lo, hi).
const juce::Range<int> accentRange{ 95, 110 };
const juce::Range<int> beatRange{ 80, 95 };
const juce::Range<int> offBeatRange{ 65, 80 };

bool isNoteOn (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 3 && (data[0] & 0xF0) == 0x90 && data[2] > 0;
}

// A note-off, or a note-on with velocity 0 (which means the same).
bool isNoteOff (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 3 && ((data[0] & 0xF0) == 0x80 || ((data[0] & 0xF0) == 0x90 && data[2] == 0));
}

// Channel 1..16 to the low nibble of a status byte; channels outside are held at the ends.
juce::uint8 channelNibble (int midiChannel) noexcept
{
    return static_cast<juce::uint8> (juce::jlimit (1, 16, midiChannel) - 1);
}

void addChannelMessage (juce::MidiBuffer& out, int status, int midiChannel, int data1, int data2,
                        int sampleOffset) noexcept
{
    const juce::uint8 bytes[] = { static_cast<juce::uint8> (status | channelNibble (midiChannel)),
                                  static_cast<juce::uint8> (data1 & 0x7F),
                                  static_cast<juce::uint8> (data2 & 0x7F) };
    out.addEvent (bytes, 3, sampleOffset);
}

float clampTempo (float tempo) noexcept
{
    if (!std::isfinite (tempo))
        return Arpeggiator::minTempo;

    return juce::jlimit (Arpeggiator::minTempo, Arpeggiator::maxTempo, tempo);
}
} // namespace

Arpeggiator::Arpeggiator (Controls& controlsOwnedByProcessor)
    : controls (controlsOwnedByProcessor)
{
    recomputeStepLength();
}

void Arpeggiator::prepare (double newSampleRate, int maximumBlockSize)
{
    setSampleRate (static_cast<float> (newSampleRate));
    setBlockSize (maximumBlockSize);
}

void Arpeggiator::setRandomSeed (juce::int64 seed) noexcept
{
    accentVelocities.setSeed (seed);
    beatVelocities.setSeed (seed + 1);
    offBeatVelocities.setSeed (seed + 2);
    patternChoices.setSeed (seed + 3);
}

void Arpeggiator::setSampleRate (float newSampleRate) noexcept
{
    if (newSampleRate > 0.0f)
        sampleRate = newSampleRate;

    recomputeStepLength();
}

void Arpeggiator::setBlockSize (int /*maximumBlockSize*/)
{
    // The events one block can add do not depend on its length, so a fixed reserve covers any block.
    for (size_t i = 0; i < rewriteBuffers.size(); ++i)
    {
        rewriteBuffers[i].ensureSize (reservedBytes);
        reservedStorage[i] = { rewriteBuffers[i].data.begin(), static_cast<int> (reservedBytes) };
    }

    recomputeStepLength();
}

float Arpeggiator::divisionForIndex (int speedSyncIndex) noexcept
{
    switch (speedSyncIndex)
    {
        case 1:
            return 1.0f; // quarter note
        case 2:
            return 0.8333333f; // five sixteenth-note triplets
        case 3:
            return 0.75f; // dotted eighth
        case 4:
            return 0.5f; // eighth
        case 5:
            return 0.41666666f; // five thirty-second-note triplets
        case 6:
            return 0.375f; // dotted sixteenth
        case 7:
            return 0.25f; // sixteenth
        case 8:
            return 0.125f; // thirty-second
        case 9:
            return 0.0625f; // sixty-fourth
        default:
            return 1.5f; // dotted quarter
    }
}

//==============================================================================
void Arpeggiator::clearHeldNotes() noexcept
{
    clearRequested.store (true);
}

void Arpeggiator::setVelocitySensitive (bool shouldBeSensitive) noexcept
{
    velocitySensitive.store (shouldBeSensitive);
}

void Arpeggiator::setVelocity (int newVelocity) noexcept
{
    velocity.store (static_cast<juce::uint8> (juce::jlimit (0, maxVelocity, newVelocity)));
}

void Arpeggiator::setPattern (float newPattern) noexcept
{
    controls.pattern.store (newPattern);
}

void Arpeggiator::setRange (float newRange) noexcept
{
    controls.range.store (newRange);
    rangeChanged.store (true);
}

void Arpeggiator::setSpeed (float newSpeed) noexcept
{
    controls.speed.store (newSpeed);
}

void Arpeggiator::setSpeedSync (float newSpeedSync) noexcept
{
    controls.speedSync.store (newSpeedSync);
}

void Arpeggiator::setSync (float newSync) noexcept
{
    controls.sync.store (newSync);
}

void Arpeggiator::setOn (float newIsOn) noexcept
{
    if (newIsOn != 0.0f)
        onSent.store (false);
    else
        offSent.store (false);

    controls.isOn.store (newIsOn);
}

bool Arpeggiator::setControlValue (const juce::String& name, float newValue) noexcept
{
    if (name == "pattern")
        setPattern (newValue);
    else if (name == "range")
        setRange (newValue);
    else if (name == "speed")
        setSpeed (newValue);
    else if (name == "speedSync")
        setSpeedSync (newValue);
    else if (name == "sync")
        setSync (newValue);
    else if (name == "isOn")
        setOn (newValue);
    else
        return false;

    return true;
}

//==============================================================================
int Arpeggiator::addedOctaves() const noexcept
{
    return juce::jlimit (0, maxOctaves, juce::roundToInt (controls.range.load()));
}

int Arpeggiator::speedSyncIndex() const noexcept
{
    // Rounded: a division index stored in a preset as index / 9 comes back as e.g. 3.999996.
    return juce::roundToInt (controls.speedSync.load());
}

void Arpeggiator::recomputeStepLength() noexcept
{
    division = divisionForIndex (speedSyncIndex());
    stepLength = controls.sync.load() == 0.0f ? freeStepLength() : syncedStepLength();
}

int Arpeggiator::freeStepLength() const noexcept
{
    const float speed = juce::jlimit (0.0f, 1.0f, controls.speed.load());
    const double seconds = slowestFreeStepSeconds / (speed * freeSpeedSpan + 1.0f);
    return std::max (1, static_cast<int> (std::ceil (seconds * sampleRate)));
}

int Arpeggiator::syncedStepLength() const noexcept
{
    return std::max (1, static_cast<int> (sampleRate / (bpm / 60.0f) * division));
}

//==============================================================================
int Arpeggiator::knownCapacity (const juce::MidiBuffer& buffer) const noexcept
{
    const auto* storage = buffer.data.begin();

    for (const auto& known : reservedStorage)
        if (storage != nullptr && known.data == storage)
            return known.bytes;

    return 0;
}

juce::MidiBuffer& Arpeggiator::beginRewrite (const juce::MidiBuffer& midi, bool dropNoteOns) noexcept
{
    // The rewritten events go into storage of ours that is then swapped into the host's buffer, so
    // after each block one of the two buffers holds the host's previous storage, whose size is
    // unknown. The framework does not report a buffer's capacity, so the reserved storages are
    // recognised by address: they only change hands, never size, while hosts reuse their buffer.
    const int bytesNeeded = midi.data.size() + static_cast<int> (maxOwnEventBytes);
    juce::MidiBuffer* target = nullptr;

    for (auto& buffer : rewriteBuffers)
    {
        if (knownCapacity (buffer) >= bytesNeeded)
        {
            target = &buffer;
            break;
        }
    }

    if (target == nullptr)
    {
        // Only when the host kept neither reserved storage or sent more events than the reserve
        // holds: grow one buffer (this allocates) and remember it.
        target = &rewriteBuffers[0];
        const int bytes = std::max (bytesNeeded, static_cast<int> (reservedBytes));
        target->ensureSize (static_cast<size_t> (bytes));

        const auto& other = rewriteBuffers[1];
        const ReservedStorage keep =
            knownCapacity (midi) > 0    ? ReservedStorage{ midi.data.begin(), knownCapacity (midi) }
            : knownCapacity (other) > 0 ? ReservedStorage{ other.data.begin(), knownCapacity (other) }
                                        : ReservedStorage{};
        reservedStorage = { ReservedStorage{ target->data.begin(), bytes }, keep };
    }

    target->clear();

    for (const auto event : midi)
        if (!(dropNoteOns && isNoteOn (event.data, event.numBytes)))
            target->addEvent (event.data, event.numBytes, event.samplePosition);

    return *target;
}

void Arpeggiator::addNoteOffBurst (juce::MidiBuffer& out, int midiChannel) noexcept
{
    for (int note = 0; note < numMidiNotes; ++note)
        addChannelMessage (out, 0x80, midiChannel, note, 0, 0);
}

void Arpeggiator::addAllNotesOff (juce::MidiBuffer& out, int sampleOffset) noexcept
{
    addChannelMessage (out, 0xB0, channel, allNotesOffController, 0, sampleOffset);
}

void Arpeggiator::closeReleasedPhrase (juce::MidiBuffer& out, int sampleOffset) noexcept
{
    // Once per phrase, in the block where the last key goes up (or the held keys are cleared): a
    // message repeated in every silent block would reach the engine's controller handling each time.
    if (!heldNotes.isEmpty() || !allNotesOffDue)
        return;

    addAllNotesOff (out, sampleOffset);
    allNotesOffDue = false;
}

//==============================================================================
void Arpeggiator::readIncomingEvents (const juce::MidiBuffer& midi) noexcept
{
    const int octaves = addedOctaves();

    for (const auto event : midi)
    {
        if (isNoteOn (event.data, event.numBytes))
        {
            const int note = event.data[1] & 0x7F;
            const int noteVelocity = event.data[2];

            heldNotes.add (note);
            arpNotes.add (note);
            allNotesOffDue = true;
            noteVelocities.insert (note, noteVelocity);

            // Octave copies above the top MIDI note are dropped rather than folded down.
            for (int octave = 1; octave <= octaves; ++octave)
            {
                const int copy = note + semitonesPerOctave * octave;

                if (copy < numMidiNotes)
                {
                    arpNotes.add (copy);
                    noteVelocities.insert (copy, noteVelocity);
                }
            }
        }
        else if (isNoteOff (event.data, event.numBytes))
        {
            const int note = event.data[1] & 0x7F;

            noteReleased = true;
            ++releasedCount;

            heldNotes.remove (note);
            arpNotes.remove (note);
            noteVelocities.erase (note);

            for (int octave = 1; octave <= octaves; ++octave)
            {
                const int copy = note + semitonesPerOctave * octave;
                arpNotes.remove (copy);
                noteVelocities.erase (copy);
            }
        }
    }
}

void Arpeggiator::detectRestart() noexcept
{
    if (heldNotes.isEmpty())
    {
        latchedNotes.clear();
        return;
    }

    if (heldNotes == latchedNotes)
    {
        if (noteReleased)
        {
            restart.store (true);
            latchedNotes = heldNotes;
        }

        return;
    }

    // A chord that keeps none of the latched keys is a new phrase: start the pattern again. A key
    // added to (or lifted from) a held chord only changes the running sequence.
    int missing = 0;

    for (int i = 0; i < heldNotes.size(); ++i)
    {
        const int latched = i < latchedNotes.size() ? latchedNotes[i] : 0;

        if (!heldNotes.contains (latched))
            ++missing;
    }

    if (missing == heldNotes.size())
    {
        restart.store (true);
        latchedNotes = heldNotes;
    }
}

void Arpeggiator::rebuildNoteList() noexcept
{
    const int octaves = addedOctaves();

    arpNotes = heldNotes;
    noteVelocities.retainOnly (heldNotes);

    for (int i = 0; i < heldNotes.size(); ++i)
    {
        const int note = heldNotes[i];
        const int noteVelocity = noteVelocities.lookUpOrInsert (note);

        for (int octave = 1; octave <= octaves; ++octave)
        {
            const int copy = note + semitonesPerOctave * octave;

            if (copy < numMidiNotes)
            {
                arpNotes.add (copy);
                noteVelocities.insert (copy, noteVelocity);
            }
        }
    }

    arpNoteCount = arpNotes.size();
}

void Arpeggiator::updateTiming (const juce::Optional<juce::AudioPlayHead::PositionInfo>& hostPosition,
                                juce::MidiBuffer& out) noexcept
{
    if (controls.sync.load() == 0.0f)
    {
        stepLength = freeStepLength();

        if (restart.load())
            position = stepLength; // the first note sounds at the start of this block

        return;
    }

    const bool hostRolling =
        hostPosition.hasValue() && (hostPosition->getIsPlaying() || hostPosition->getIsRecording());
    const float hostTempo =
        hostPosition.hasValue() ? static_cast<float> (hostPosition->getBpm().orFallback (0.0)) : 0.0f;

    if (hostRolling)
    {
        division = divisionForIndex (speedSyncIndex());
        wasPlaying = true;
        stoppedPending = true;

        juce::AudioPlayHead::TimeSignature notGiven;
        notGiven.numerator = 0;
        notGiven.denominator = 0;
        timeSignature = hostPosition->getTimeSignature().orFallback (notGiven);

        // Quarter notes to beats of the time signature (eighths in 6/8 count twice as many).
        beatPosition = hostPosition->getPpqPosition().orFallback (0.0) * (timeSignature.denominator * 0.25);
        beat = static_cast<int> (beatPosition);

        if (!restart.load())
        {
            if (lastBeat < beat && velocitySensitive.load())
            {
                velocity.store (static_cast<juce::uint8> (beatVelocities.nextInt (beatRange)));
                lastBeat = beat;
            }
            else if (velocitySensitive.load())
            {
                velocity.store (static_cast<juce::uint8> (offBeatVelocities.nextInt (offBeatRange)));
            }

            bpm = clampTempo (hostTempo);
            stepLength = syncedStepLength();
            return;
        }

        const auto lastBarStart = hostPosition->getPpqPositionOfLastBarStart();
        const bool onBarStart = lastBarStart.hasValue() && static_cast<double> (beat) == *lastBarStart;

        if (lastBeat < beat || onBarStart)
        {
            // A new pattern starts on the beat, with an accent.
            if (velocitySensitive.load())
                velocity.store (static_cast<juce::uint8> (accentVelocities.nextInt (accentRange)));

            lastBeat = beat;
            bpm = clampTempo (bpm);
            stepLength = syncedStepLength();
            position = stepLength;
        }
        else
        {
            position = 0; // wait for the next beat
        }

        return;
    }

    if (stoppedPending)
    {
        restart.store (true);
        addNoteOffBurst (out, channel);
        stoppedPending = false;
    }

    if (wasPlaying)
    {
        // Hold still after the transport stopped until every key has been released.
        position = 0;
        lastBeat = -1;
    }
    else
    {
        bpm = clampTempo (hostTempo);
        division = divisionForIndex (speedSyncIndex());
        stepLength = syncedStepLength();

        if (restart.load())
            position = stepLength;
    }
}

bool Arpeggiator::advanceIndex (int numNotes) noexcept
{
    switch (juce::roundToInt (controls.pattern.load()))
    {
        case up:
            if (restart.exchange (false))
                index = 0;
            else
                index = (index + 1) % numNotes;
            return true;

        case down:
            if (restart.exchange (false))
            {
                index = numNotes - 1;
            }
            else
            {
                index = (index - 1) % numNotes;

                if (index < 0)
                    index = numNotes - 1;
            }
            return true;

        case upDown:
            if (restart.exchange (false))
            {
                index = 0;
            }
            else if (descending.load())
            {
                const int previous = index--;

                if (previous <= 1)
                {
                    index = 0;
                    descending.store (false);
                }
            }
            else
            {
                index = (index + 1) % numNotes;

                if (index == numNotes - 1)
                    descending.store (true);
            }
            return true;

        case downUp:
            if (restart.exchange (false))
            {
                index = numNotes - 1;
            }
            else if (ascending.load())
            {
                index = (index + 1) % numNotes;

                if (index == numNotes - 1)
                    ascending.store (false);
            }
            else
            {
                const int previous = index--;

                if (previous <= 1)
                {
                    index = 0;
                    ascending.store (true);
                }
            }
            return true;

        case random:
            restart.store (false);
            index = patternChoices.nextInt (numNotes);
            return true;

        default:
            return false;
    }
}

void Arpeggiator::playStep (int numSamples, juce::MidiBuffer& out) noexcept
{
    if (position + numSamples < stepLength)
        return;

    // At most one step per block: when steps are shorter than the block the surplus ones are
    // skipped and the modulo at the end of the block keeps the phase.
    eventOffset = std::max (0, std::min (numSamples - 1, stepLength - position));

    // Each note lasts exactly one step.
    if (currentNote >= 0)
    {
        addChannelMessage (out, 0x80, channel, currentNote, 0, eventOffset);
        currentNote = -1;
    }

    if (arpNotes.isEmpty())
        return;

    const int numNotes = arpNotes.size();

    if (!advanceIndex (numNotes))
        return;

    // The list can shrink between steps (keys lifted); continue from its nearest end.
    index = juce::jlimit (0, numNotes - 1, index);
    currentNote = arpNotes[index];

    if (velocitySensitive.load() && controls.sync.load() == 0.0f)
        setVelocity (noteVelocities.lookUpOrInsert (currentNote));

    addChannelMessage (out, 0x90, channel, currentNote, std::min<int> (velocity.load(), maxVelocity),
                       eventOffset);
}

//==============================================================================
void Arpeggiator::processBlock (
    int numSamples, juce::MidiBuffer& midi,
    const juce::Optional<juce::AudioPlayHead::PositionInfo>& hostPosition) noexcept
{
    releasedCount = 0;
    noteReleased = false;

    if (clearRequested.exchange (false))
    {
        heldNotes.clear();
        arpNotes.clear();
        noteVelocities.clear();
    }

    readIncomingEvents (midi);
    detectRestart();

    const int lastSample = std::max (0, numSamples - 1);

    if (controls.isOn.load() == 0.0f)
    {
        // Off: the player's events pass unchanged; only the switch-off burst and the closing
        // All Notes Off are added.
        const bool burstDue = !offSent.load();

        if (heldNotes.isEmpty())
            restart.store (true);

        if (!burstDue && !(heldNotes.isEmpty() && allNotesOffDue))
            return;

        auto& out = beginRewrite (midi, false);

        if (!offSent.exchange (true))
            addNoteOffBurst (out, channel);

        closeReleasedPhrase (out, lastSample);
        midi.swapWith (out);
        return;
    }

    auto& out = beginRewrite (midi, true);

    if (!onSent.exchange (true))
        addNoteOffBurst (out, channel);

    if (!channelApplied)
    {
        addNoteOffBurst (out, pendingChannel);
        channel = pendingChannel;
        channelApplied = true;
    }

    if (rangeChanged.exchange (false))
        rebuildNoteList();

    updateTiming (hostPosition, out);
    playStep (numSamples, out);

    if (arpNotes.isEmpty())
    {
        descending.store (false);
        ascending.store (false);
        restart.store (true);
        wasPlaying = false;
        stoppedPending = false;
    }

    position = (position + numSamples) % stepLength;

    if (heldNotes.isEmpty())
        restart.store (true);

    closeReleasedPhrase (out, lastSample);
    midi.swapWith (out);
}
