// The sound engine end to end: voice allocation in both modes, the per-sample modulation the voices
// read, the order of the effect chain (pump position, resonance loudness, bypass), real-time safety
// and a long randomised soak over every parameter.
#include "helpers/AllocationCounter.h"
#include "helpers/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

juce::MidiMessage noteOn (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
}
juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

// Renders one block with the given events at sample 0.
juce::AudioBuffer<float> renderBlock (EngineHarness& h, std::initializer_list<juce::MidiMessage> events,
                                      int numSamples = blockSize)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;

    for (const auto& e : events)
        midi.addEvent (e, 0);

    h.render (buffer, midi);
    return buffer;
}

float rms (const juce::AudioBuffer<float>& b, int channel, double fromSeconds, double toSeconds)
{
    const int start = (int) (fromSeconds * rate);
    const int end = juce::jmin (b.getNumSamples(), (int) (toSeconds * rate));
    return b.getRMSLevel (channel, start, end - start);
}

std::multiset<int> playingNotes (const EngineHarness& h)
{
    std::multiset<int> notes;

    for (auto* voice : h.engine->voices)
        if (voice->isVoiceActive())
            notes.insert (voice->getCurrentlyPlayingNote());

    return notes;
}

struct EngineTest : ::testing::Test
{
    EngineTest() { h.prepare (rate, blockSize); }
    EngineHarness h;
};
} // namespace

//==================================================================================================
// Voice allocation.

TEST_F (EngineTest, PolyChordUsesOneVoicePerNote)
{
    h.setMono (false);
    renderBlock (h, { noteOn (60), noteOn (64), noteOn (67) });

    EXPECT_EQ (playingNotes (h), (std::multiset<int>{ 60, 64, 67 }));
}

TEST_F (EngineTest, NinthHeldNoteStealsAVoiceButKeepsTheBass)
{
    h.setMono (false);

    for (int i = 0; i < 9; ++i)
        renderBlock (h, { noteOn (60 + i) }, 64);

    const auto notes = playingNotes (h);
    EXPECT_EQ (notes.size(), 8u);
    EXPECT_EQ (std::set<int> (notes.begin(), notes.end()).size(), 8u); // no note twice
    EXPECT_EQ (notes.count (68), 1u);                                  // the new note sounds
    EXPECT_EQ (notes.count (60), 1u);                                  // the lowest note is protected
}

// After a switch to mono the voice empties its held-note stack at its first rendered block; play
// and release one note so the scenarios below start from a settled mono voice.
void settleMono (EngineHarness& h)
{
    h.setMono (true);
    renderBlock (h, { noteOn (40) }, 64);
    renderBlock (h, { noteOff (40) }, 64);
    renderBlock (h, {}, 4800);
}

TEST_F (EngineTest, MonoReleaseOfTopNoteReturnsToHeldNoteWithNewAttack)
{
    settleMono (h);
    auto* voice0 = h.engine->voices.front();

    // A slow attack from a low sustain level, so the re-trigger is visible as a new attack stage.
    h.set ("ATTACK", 0.5f);
    h.set ("DECAY", 0.02f);
    h.set ("SUSTAIN", 0.3f);

    renderBlock (h, { noteOn (60) });
    renderBlock (h, {}, 48000); // attack, decay, sustain
    const double cFrequency = voice0->getDisplayFrequency();

    renderBlock (h, { noteOn (64) });
    renderBlock (h, {}, 48000);
    EXPECT_EQ (voice0->getNumHeldNotes(), 2);
    ASSERT_EQ (voice0->getEnvelope().getStage(), VoiceEnvelope::Stage::sustain);
    EXPECT_GT (voice0->getDisplayFrequency(), cFrequency * 1.2); // a major third up
    EXPECT_EQ (playingNotes (h).size(), 1u);                     // everything on voice 0

    renderBlock (h, { noteOff (64) }, 64);
    EXPECT_EQ (voice0->getNumHeldNotes(), 1);
    EXPECT_TRUE (voice0->isVoiceActive());
    EXPECT_EQ (voice0->getEnvelope().getStage(), VoiceEnvelope::Stage::attack);
    EXPECT_NEAR (voice0->getDisplayFrequency(), cFrequency, cFrequency * 1.0e-3);

    for (size_t i = 1; i < h.engine->voices.size(); ++i)
        EXPECT_FALSE (h.engine->voices[i]->isVoiceActive());
}

TEST_F (EngineTest, AllNotesOffEmptiesTheMonoStack)
{
    settleMono (h);
    auto* voice0 = h.engine->voices.front();

    renderBlock (h, { noteOn (60), noteOn (64), noteOn (67) });
    ASSERT_EQ (voice0->getNumHeldNotes(), 3);

    renderBlock (h, { juce::MidiMessage::allNotesOff (1) });
    EXPECT_EQ (voice0->getNumHeldNotes(), 0);

    renderBlock (h, { noteOn (60), noteOn (64) });
    h.engine->synthesiser.allNotesOff (1, true);
    EXPECT_EQ (voice0->getNumHeldNotes(), 0);
    EXPECT_EQ (voice0->getEnvelope().getStage(), VoiceEnvelope::Stage::release);
}

TEST_F (EngineTest, AllNotesOffReleasesTheHighestNoteToo)
{
    // Note 127 is a playable key: all-notes-off must release it in both modes, or it hangs.
    settleMono (h);
    auto* voice0 = h.engine->voices.front();
    renderBlock (h, { noteOn (60), noteOn (127) });
    ASSERT_EQ (voice0->getNumHeldNotes(), 2);
    h.engine->synthesiser.allNotesOff (1, true);
    EXPECT_EQ (voice0->getNumHeldNotes(), 0);
    EXPECT_EQ (voice0->getEnvelope().getStage(), VoiceEnvelope::Stage::release);

    h.setMono (false);
    renderBlock (h, {}, 48000);
    renderBlock (h, { noteOn (127) });
    h.engine->synthesiser.allNotesOff (1, true);
    for (auto* voice : h.engine->voices)
    {
        const auto stage = voice->getEnvelope().getStage();
        EXPECT_TRUE (stage == VoiceEnvelope::Stage::release || stage == VoiceEnvelope::Stage::idle);
    }
}

//==================================================================================================
// Modulation arrays.

TEST_F (EngineTest, PitchWheelSpansOneOctaveEachWay)
{
    struct Case
    {
        int wheel;
        float low, high;
    };
    const Case cases[] = { { 8192, 1.0f, 1.0f }, { 0, 0.5f, 0.5f }, { 16383, 1.999f, 2.0f } };

    for (const auto& c : cases)
    {
        renderBlock (h, { juce::MidiMessage::pitchWheel (1, c.wheel) }, 64);
        const float ratio = h.engine->getModulation().getSample (GlobalSynth::modPitchWheel, 0);
        EXPECT_GE (ratio, c.low) << c.wheel;
        EXPECT_LE (ratio, c.high) << c.wheel;

        if (c.low < c.high)
        {
            EXPECT_LT (ratio, 2.0f);
        }
    }
}

TEST_F (EngineTest, FmAmountIsZeroAtTheCentreAndFullAtTheEnds)
{
    const std::pair<float, float> cases[] = {
        { 0.5f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f }, { 0.75f, 0.5f }
    };

    for (const auto& [fm, expected] : cases)
    {
        h.set ("FM", fm);
        renderBlock (h, {}, 2400); // past the 0.02 s ramp
        const auto& m = h.engine->getModulation();

        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ (m.getSample (GlobalSynth::modFmAmount, i), expected) << fm;
    }
}

TEST (GlobalSynthModulation, RowsDoNotDependOnHowTheBlocksAreCut)
{
    // Every row is worked out pass by pass over a block; the passes must hand their state (LFO
    // phases, smoothers, the drift's generator) on so that any cut of the same stretch gives the
    // same values bit for bit: single samples, odd lengths, whole blocks. A fast LFO on the cutoff
    // or on the pitch, a drained battery (drift and sag), a sweeping pulse width.
    constexpr int length = 3000;
    const std::vector<int> cuts[] = { { 512 }, { 1 }, { 7, 333, 2, 100 } };

    for (const float destination : { 0.0f, 1.0f })
    {
        std::vector<std::vector<float>> reference;

        for (const auto& cut : cuts)
        {
            EngineHarness h;
            h.prepare (rate, blockSize);
            h.engine->setRandomSeed (5);
            h.engine->setIdleAllowed (false);
            h.set ("LFOMOD", 0.8f);
            h.set ("LFOFREQ", 4.0f);
            h.set ("MODDEST", destination);
            h.set ("PWMMOD", 3.0f);
            h.set ("DRIFTAMNT", 0.4f);
            renderBlock (h, {}); // the controls settle on the first block

            std::vector<std::vector<float>> rows (GlobalSynth::numModulationArrays);
            for (int done = 0, c = 0; done < length; ++c)
            {
                const int n = juce::jmin (cut[(size_t) c % cut.size()], length - done);
                renderBlock (h, {}, n);
                const auto& m = h.engine->getModulation();
                for (int row = 0; row < GlobalSynth::numModulationArrays; ++row)
                    rows[(size_t) row].insert (rows[(size_t) row].end(), m.getReadPointer (row),
                                               m.getReadPointer (row) + n);
                done += n;
            }

            if (reference.empty())
            {
                reference = rows;
                // The stretch really moves: the LFO's row and the drift's.
                for (const int row :
                     { (int) GlobalSynth::modLfoSecond, (int) GlobalSynth::modDriftB,
                       destination == 0.0f ? (int) GlobalSynth::modCutoff : (int) GlobalSynth::modOsc1Ratio })
                {
                    const auto [low, high] =
                        std::minmax_element (rows[(size_t) row].begin(), rows[(size_t) row].end());
                    EXPECT_LT (*low, *high) << row;
                }
                continue;
            }

            for (int row = 0; row < GlobalSynth::numModulationArrays; ++row)
                ASSERT_EQ (rows[(size_t) row], reference[(size_t) row])
                    << "row " << row << ", cut starting " << cut.front() << ", destination " << destination;
        }
    }
}

TEST_F (EngineTest, LfoFadeKeepsTheLfoSilentForTwoThirdsOfTheFadeTime)
{
    // LFO at full depth on oscillator 1's pitch: without the fade, m2 swings around 2 (the octave
    // factor of "8"); during the silent part of the fade it must be exactly 2.
    h.set ("LFOMOD", 1.0f);
    h.set ("LFOFREQ", 4.0f);
    h.set ("MODDEST", 1.0f);
    h.lfoFadeTime = 3.0f;

    auto maxDeviation = [this]
    {
        const auto& m = h.engine->getModulation();
        float deviation = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            deviation = juce::jmax (deviation, std::abs (m.getSample (GlobalSynth::modOsc1Ratio, i) - 2.0f));
        return deviation;
    };

    renderBlock (h, { noteOn (60) });
    float silent = maxDeviation();
    const int blocksInTwoSeconds = (int) (1.99 * rate) / blockSize;

    for (int b = 1; b < blocksInTwoSeconds; ++b)
    {
        renderBlock (h, {});
        silent = juce::jmax (silent, maxDeviation());
    }

    EXPECT_EQ (silent, 0.0f);

    // From 3 s on the LFO runs at full depth: 1.16^(0.25 x ~1) is up to about 3.8 % (less after the
    // pitch smoother's 20 ms glide).
    float full = 0.0f;

    for (int b = blocksInTwoSeconds; b < (int) (3.6 * rate) / blockSize; ++b)
    {
        renderBlock (h, {});
        if (b * blockSize > 3.0 * rate)
            full = juce::jmax (full, maxDeviation());
    }

    EXPECT_GT (full, 2.0f * 0.01f);

    // A note-off starts the fade again (after the 20 ms glide of the pitch smoother to 0).
    renderBlock (h, { noteOff (60) }, 1920);
    renderBlock (h, {});
    EXPECT_EQ (maxDeviation(), 0.0f);
}

//==================================================================================================
// Effect chain order.

namespace
{
// A short note whose single 0.5 s echo arrives after the voice has gone quiet; a loud sidechain key
// starts in between, so the pump position decides whether the echo is ducked.
struct EchoScenario
{
    bool post = false;
    bool keyOn = false;
    float resonanceAfterNote = 0.0f;
};

juce::AudioBuffer<float> renderEcho (const EchoScenario& s)
{
    EngineHarness h;
    h.prepare (rate, blockSize);
    h.set ("FXAMNT", 0.4f);
    h.set ("VCFZ", 1.0f);
    h.set ("TIMINGZ", s.post ? 0.0f : 1.0f);
    h.engine->setDelayTime (0.5f);
    h.sidechainOn = 1;

    const int total = (int) (0.7 * rate);
    juce::AudioBuffer<float> out (2, total), block (2, blockSize), key (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();
        if (start == 0)
            midi.addEvent (noteOn (57), 0);
        if (start == 9 * blockSize)
            midi.addEvent (noteOff (57), 0);
        if (start >= (int) (0.25 * rate) && s.resonanceAfterNote > 0.0f)
            h.set ("FILTERRES", s.resonanceAfterNote);

        key.clear();
        if (s.keyOn && start >= (int) (0.25 * rate))
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (key.getWritePointer (c), 0.5f, blockSize);

        block.clear();
        h.render (block, midi, &key);
        const int length = juce::jmin (blockSize, total - start);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, length);
    }

    return out;
}
} // namespace

TEST (GlobalSynthChain, PumpPreDucksTheVoicesButNotTheEchoesWhilePostDucksEverything)
{
    const auto reference = renderEcho ({ false, false });
    const auto pre = renderEcho ({ false, true });
    const auto post = renderEcho ({ true, true });

    const float echo = rms (reference, 0, 0.5, 0.65);
    ASSERT_GT (echo, 1.0e-3f);                               // the echo is there
    EXPECT_LT (rms (reference, 0, 0.3, 0.45), echo * 0.05f); // and the voice is gone before it

    EXPECT_NEAR (rms (pre, 0, 0.5, 0.65) / echo, 1.0f, 0.02f);
    EXPECT_LT (rms (post, 0, 0.5, 0.65) / echo, 0.01f); // -50 dB of gain reduction
    EXPECT_LT (rms (post, 1, 0.5, 0.65) / rms (reference, 1, 0.5, 0.65), 0.01f);
}

TEST (GlobalSynthChain, FullResonanceRaisesTheOutputBy2666)
{
    const auto reference = renderEcho ({ false, false, 0.0f });
    const auto resonant = renderEcho ({ false, false, 1.0f });

    // The voices are silent by then, so only the final compensation tells the two renders apart.
    EXPECT_NEAR (rms (resonant, 0, 0.5, 0.65) / rms (reference, 0, 0.5, 0.65), 2.666f, 0.01f);
    EXPECT_NEAR (rms (resonant, 1, 0.5, 0.65) / rms (reference, 1, 0.5, 0.65), 2.666f, 0.01f);
}

TEST_F (EngineTest, BypassFadesToSilenceIn50msThenSuspends)
{
    h.prepare (rate, 480);
    renderBlock (h, { noteOn (60), noteOn (67) }, 480);

    for (int b = 0; b < 10; ++b)
        renderBlock (h, {}, 480);

    ASSERT_GT (renderBlock (h, {}, 480).getRMSLevel (0, 0, 480), 1.0e-3f);

    h.engine->bypass = true;
    const auto first = renderBlock (h, {}, 480);
    EXPECT_GT (first.getRMSLevel (0, 0, 480), 1.0e-4f);
    EXPECT_FALSE (h.isSuspended());

    // 0.05 s = 2400 samples: five 480-sample blocks.
    for (int b = 1; b < 5; ++b)
        renderBlock (h, {}, 480);

    const auto after = renderBlock (h, {}, 480);
    EXPECT_EQ (after.getMagnitude (0, 480), 0.0f);
    EXPECT_TRUE (h.isSuspended());

    for (auto* voice : h.engine->voices)
        EXPECT_NE (voice->getEnvelope().getStage(), VoiceEnvelope::Stage::attack);
}

TEST_F (EngineTest, OutputLevelChangeRampsAcrossOneBlock)
{
    // The output stages after the level are linear: a drop to -6.02 dB halves the output, ramping
    // over exactly one block. Blocks of 0.1 s hold many cycles of the note.
    constexpr int longBlock = 4800;
    h.prepare (rate, longBlock);
    renderBlock (h, { noteOn (60) }, longBlock);
    for (int b = 0; b < 3; ++b)
        renderBlock (h, {}, longBlock);

    const auto before = renderBlock (h, {}, longBlock);
    h.set ("VOLUME", -6.0206f);
    const auto ramp = renderBlock (h, {}, longBlock);
    const auto after = renderBlock (h, {}, longBlock);

    const float levelBefore = before.getRMSLevel (0, 0, longBlock);
    EXPECT_NEAR (after.getRMSLevel (0, 0, longBlock) / levelBefore, 0.5f, 0.02f);
    EXPECT_NEAR (ramp.getRMSLevel (0, 0, 480) / levelBefore, 0.975f, 0.05f);
    EXPECT_NEAR (ramp.getRMSLevel (0, longBlock - 480, 480) / levelBefore, 0.525f, 0.05f);
}

//==================================================================================================
// Real-time safety.

TEST (GlobalSynthRealTime, ProcessBlockNeverAllocatesWithEverythingRunning)
{
    EngineHarness h;
    h.prepare (rate, 256);
    h.set ("CONVAMNT", 1.0f);
    h.set ("FXAMNT", 0.3f);
    h.set ("REVAMNT", 0.5f);
    h.set ("REVTIME", 0.8f);
    h.set ("DRIVE", 15.0f);
    h.set ("DRIVEONOFF", 1.0f);
    h.set ("DRIFTAMNT", 0.5f);
    h.set ("VCFZ", 0.5f);
    h.set ("TIMINGZ", 0.0f);
    h.set ("LFOMOD", 0.5f);
    h.set ("FILTERRES", 0.97f);
    h.chorusAmount = 1.0f;
    h.chaosAmount = 0.5f;
    h.lfoFadeTime = 1.0f;
    h.engine->setDelayTime (0.3f);
    h.engine->ccMode = 1;

    const juce::String touched ("DRIVE");
    h.engine->lastTouchedParameterID = [&touched] { return touched; };

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);

    auto renderWith = [&] (int block, int numSamples)
    {
        midi.clear();
        midi.addEvent (noteOn (48 + block % 24), 0);
        midi.addEvent (noteOff (48 + (block + 12) % 24), 17);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 977) % 16384), 40);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + block % 44, block % 128), 70);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 90);
        buffer.setSize (2, numSamples, false, false, true);
        buffer.clear();
        h.render (buffer, midi);
    };

    for (int b = 0; b < 50; ++b) // warm up: voice stealing, the speaker's response load
        renderWith (b, 256);

    juce::Thread::sleep (200);

    AllocationCounter counter;

    for (int b = 0; b < 200; ++b)
    {
        if (b == 100)
            h.engine->midiLearn = true;
        if (b == 150)
            h.engine->midiLearn = false;

        renderWith (b, b % 50 == 0 ? 1000 : 256); // an oversized block now and then
    }

    h.engine->bypass = true;
    for (int b = 0; b < 20; ++b)
        renderWith (b, 256);

    EXPECT_EQ (counter.getCount(), 0);
}

//==================================================================================================
// Idle: once nothing sounds and every tail is below -120 dBFS, blocks are skipped; a note or a
// sidechain key brings the sound back at once.

namespace
{
constexpr float idleSilence = 1.0e-6f; // -120 dBFS

void switchEffectsOn (EngineHarness& h)
{
    h.set ("ATTACK", 0.002f);
    h.set ("RELEASE", 0.1f);
    h.set ("CONVAMNT", 1.0f);
    h.set ("FXAMNT", 0.3f);
    h.set ("REVAMNT", 0.5f);
    h.set ("REVTIME", 0.8f);
    h.set ("DRIVE", 15.0f);
    h.set ("DRIVEONOFF", 1.0f);
    h.chorusAmount = 1.0f;
    h.engine->setDelayTime (0.3f);
}

// Renders silent blocks until the engine skips one; returns how many samples that took (-1 if it
// never did within a minute) and checks every block before it on the way.
int renderUntilIdle (EngineHarness& h, int& lastSoundAt)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    for (int at = 0; at < (int) (60.0 * rate); at += blockSize)
    {
        buffer.clear();
        h.render (buffer, none);
        if (h.engine->isIdle())
            return at;
        if (buffer.getMagnitude (0, blockSize) >= idleSilence)
            lastSoundAt = at + blockSize;
    }
    return -1;
}

// First sample at or above a level (-1 if none).
int onset (const juce::AudioBuffer<float>& b, float level)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) >= level)
            return i;
    return -1;
}
} // namespace

TEST (GlobalSynthIdle, SkipsBlocksOnlyAfterTheTailsAndANoteWakesItWithItsWholeAttack)
{
    // Two engines with the same history; the second never skips a block.
    EngineHarness h, full;
    for (auto* engine : { &h, &full })
    {
        engine->prepare (rate, blockSize);
        engine->engine->setRandomSeed (7);
        switchEffectsOn (*engine);
    }
    full.engine->setIdleAllowed (false);

    // A chord, released after 0.3 s.
    juce::MidiBuffer chord;
    for (int note : { 48, 55, 60, 64 })
    {
        chord.addEvent (noteOn (note), 0);
        chord.addEvent (noteOff (note), (int) (0.3 * rate));
    }
    const auto played = h.renderSamples ((int) (0.5 * rate), blockSize, chord);
    full.renderSamples ((int) (0.5 * rate), blockSize, chord);
    ASSERT_GT (played.getMagnitude (0, played.getNumSamples()), 0.05f);

    int lastSoundAt = 0;
    const int idleAt = renderUntilIdle (h, lastSoundAt);
    ASSERT_GE (idleAt, 0) << "never went idle";
    // Not before the tails were gone: silent for the margin plus the echo time first.
    EXPECT_GE (idleAt - lastSoundAt, (int) ((0.5 + 0.3) * rate));

    // Idle blocks are silent and never allocate.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    float idlePeak = 0.0f;
    constexpr int idleBlocks = 100;
    {
        AllocationCounter counter;
        for (int b = 0; b < idleBlocks; ++b)
        {
            buffer.clear();
            h.render (buffer, none);
            idlePeak = juce::jmax (idlePeak, buffer.getMagnitude (0, blockSize));
        }
        EXPECT_EQ (counter.getCount(), 0);
    }
    EXPECT_TRUE (h.engine->isIdle());
    EXPECT_EQ (idlePeak, 0.0f);
    full.renderSamples (idleAt + blockSize * (1 + idleBlocks), blockSize); // the same blocks
    EXPECT_FALSE (full.engine->isIdle());

    // A note in the middle of a block: the same attack at the same sample, without a click.
    constexpr int noteAt = 200;
    juce::MidiBuffer note;
    note.addEvent (noteOn (60), noteAt);
    const auto woken = h.renderSamples ((int) (0.2 * rate), blockSize, note);
    const auto reference = full.renderSamples ((int) (0.2 * rate), blockSize, note);
    EXPECT_FALSE (h.engine->isIdle());

    EXPECT_LT (woken.getMagnitude (0, 0, noteAt), 1.0e-5f) << "sound before the note";
    const int wokenOnset = onset (woken, 1.0e-3f);
    const int referenceOnset = onset (reference, 1.0e-3f);
    ASSERT_GE (referenceOnset, noteAt);
    EXPECT_NEAR (wokenOnset, referenceOnset, 2);
    const auto levelOf = [] (const juce::AudioBuffer<float>& b)
    { return juce::Decibels::gainToDecibels (b.getRMSLevel (0, noteAt, (int) (0.1 * rate))); };
    // (The chorus and reverb modulation resume where they paused, so the wet part differs a little.)
    EXPECT_NEAR (levelOf (woken), levelOf (reference), 1.5);
    const auto largestStep = [] (const juce::AudioBuffer<float>& b)
    {
        float step = 0.0f;
        for (int i = noteAt; i < noteAt + (int) (0.01 * rate); ++i)
            step = juce::jmax (step, std::abs (b.getSample (0, i) - b.getSample (0, i - 1)));
        return step;
    };
    EXPECT_LT (largestStep (woken), 1.5f * largestStep (reference) + 1.0e-4f);
}

TEST (GlobalSynthIdle, ASidechainKeyWakesTheEngineAndSilenceDoesNot)
{
    EngineHarness h;
    h.prepare (rate, blockSize);
    switchEffectsOn (h);
    h.sidechainOn = 1;
    h.set ("VCFZ", 0.8f);

    int lastSoundAt = 0;
    ASSERT_GE (renderUntilIdle (h, lastSoundAt), 0);

    juce::AudioBuffer<float> out (2, blockSize), key (2, blockSize);
    juce::MidiBuffer none;

    struct Case
    {
        const char* name;
        float keyLevel;
        bool idleAfter;
    };
    const Case cases[] = { { "silent key", 0.0f, true },
                           { "key at -60 dBFS", 0.001f, false },
                           { "silence just after a key", 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        key.clear();
        if (c.keyLevel > 0.0f)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    key.setSample (ch, i, c.keyLevel * (float) std::sin (0.05 * i));
        out.clear();
        h.render (out, none, &key);
        EXPECT_EQ (h.engine->isIdle(), c.idleAfter);
    }
}

//==================================================================================================
// Soak: random MIDI and automation of every parameter at three sample rates. The output stays
// finite and below +24 dBFS (16.0) whatever happens.

TEST (GlobalSynthSoak, RandomMidiAndAutomationStayFiniteAndBounded)
{
    constexpr float bound = 16.0f;
    constexpr double secondsPerRate = 60.0; // three minutes of audio in all
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    juce::Random random (20240611);

    for (const double sr : rates)
    {
        EngineHarness h;
        const int block = 256 + random.nextInt (512);
        h.prepare (sr, block);
        h.engine->ccMode = 1;
        h.engine->setDelayTime (0.25f);

        // The worst corner first: full resonance, drive 30, empty battery, all effects, 8 voices.
        h.set ("FILTERRES", 1.0f);
        h.set ("DRIVE", 30.0f);
        h.set ("DRIFTAMNT", 0.0f);
        h.set ("CONVAMNT", 1.0f);
        h.set ("FXAMNT", 0.4f);
        h.set ("REVAMNT", 0.8f);
        h.set ("REVTIME", 1.0f);
        h.set ("VOLUME", 4.765f);
        h.set ("BASSBOOST", 10.0f);
        h.set ("HIGHBOOST", 10.0f);
        h.chorusAmount = 1.0f;
        h.chaosAmount = 1.0f;

        juce::AudioBuffer<float> buffer (2, block), key (2, block);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        const int numBlocks = (int) (secondsPerRate * sr) / block;

        for (int b = 0; b < numBlocks; ++b)
        {
            const bool corner = b < numBlocks / 6;
            midi.clear();

            if (corner)
            {
                if (b % 40 == 0)
                    for (int v = 0; v < 8; ++v)
                        midi.addEvent (noteOn (30 + 9 * v), v);
                if (b % 40 == 30)
                    for (int v = 0; v < 8; ++v)
                        midi.addEvent (noteOff (30 + 9 * v), v);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (b / 10) % 2 == 0 ? 0 : 16383), 0);
            }
            else
            {
                for (int e = random.nextInt (4); --e >= 0;)
                {
                    const int pos = random.nextInt (block);
                    switch (random.nextInt (5))
                    {
                        case 0:
                            midi.addEvent (noteOn (random.nextInt (128)), pos);
                            break;
                        case 1:
                            midi.addEvent (noteOff (random.nextInt (128)), pos);
                            break;
                        case 2:
                            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), pos);
                            break;
                        case 3:
                            midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextInt (128),
                                                                               random.nextInt (128)),
                                           pos);
                            break;
                        default:
                            midi.addEvent (juce::MidiMessage::allNotesOff (1), pos);
                            break;
                    }
                }

                // Automation: several parameters per block, sometimes every block for fast sweeps.
                for (int p = random.nextInt (6); --p >= 0;)
                {
                    const auto& spec =
                        VireoParameters::specs()[(size_t) random.nextInt (VireoParameters::numParameters)];
                    h.setNormalised (spec.id, random.nextFloat());
                }

                if (random.nextInt (200) == 0)
                    h.setMono (random.nextBool());

                // Bypass on, and off again the way the processor's timer resumes.
                if (random.nextInt (300) == 0)
                    h.engine->bypass = true;
                else if (h.engine->bypass && random.nextInt (20) == 0)
                {
                    h.engine->bypass = false;
                    h.suspendProcessing (false);
                    h.engine->bypassFade.setTargetValue (1.0f);
                }
                if (random.nextInt (50) == 0)
                {
                    h.chorusAmount = random.nextFloat();
                    h.chaosAmount = random.nextFloat();
                    h.lfoFadeTime = random.nextBool() ? 0.0f : 4.0f * random.nextFloat();
                    h.sidechainOn = random.nextInt (2);
                    h.tempoBpm = 20.0 + 280.0 * random.nextDouble();
                    h.engine->setDelayTime (6.0f * random.nextFloat());
                    h.engine->setSyncedLfoFrequency (0.1f + 20.0f * random.nextFloat());
                }
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    key.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            buffer.clear();
            h.render (buffer, midi, &key);

            for (int c = 0; c < 2; ++c)
            {
                const float* x = buffer.getReadPointer (c);
                for (int i = 0; i < block; ++i)
                {
                    ASSERT_TRUE (std::isfinite (x[i])) << "rate " << sr << " block " << b;
                    peak = juce::jmax (peak, std::abs (x[i]));
                }
            }

            ASSERT_LE (peak, bound) << "rate " << sr << " block " << b;
        }

        std::cout << "[ soak     ] " << sr << " Hz peak " << peak << std::endl;
    }
}
