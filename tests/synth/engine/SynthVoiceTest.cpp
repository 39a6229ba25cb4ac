/*
 * Tests drive SynthVoice through RoutingSynth, a small juce::Synthesiser, render whole blocks with
 * constant modulation rows, and judge the sound by pitch from interpolated rising zero crossings,
 * by RMS level and by peak. VoiceRig owns the atomic parameters, the modulation buffer, the
 * synthesiser and the rendered history. Every voice is built with pointers to the rig's fields, so
 * setting a rig field between renders changes what the voices read from the next block on. Each
 * rig's constructor writes the static Oscillator::mSampleRate, so the rig built last sets the rate
 * for every oscillator.
 */
#include "synth/engine/SynthVoice.h"

#include "helpers/AllocationCounter.h"
#include "helpers/Spectrum.h"
#include "synth/engine/Oscillator.h"
#include "synth/engine/SynthSound.h"
#include "synth/engine/VireoSynthesiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// 4410 samples is 0.1 s at this rate, the lead-in several tests skip to get past the attack.
constexpr double sampleRate = 44100.0;
// Modulation rows and the output buffer have this many samples, so a render never asks for more in
// one call; render() always renders whole blocks.
constexpr int blockSize = 256;

using Stage = VoiceEnvelope::Stage;

// A synthesiser with the engine's routing rules, small enough to read at a glance: in mono routing
// voice 0 takes every note and every release names the released note.
class RoutingSynth : public juce::Synthesiser
{
public:
    // When false, every call is passed to the juce::Synthesiser base class unchanged.
    bool monoRouting = false;

    // Mono routing: the one voice is stopped without tail-off and restarted on the new note, with
    // the incoming note number passed to SynthVoice's three-argument stopNote.
    void noteOn (int channel, int note, float velocity) override
    {
        if (!monoRouting)
        {
            juce::Synthesiser::noteOn (channel, note, velocity);
            return;
        }
        auto* voice = voice0();
        // An idle voice has no sound and goes straight to startVoice.
        if (voice->getCurrentlyPlayingSound() != nullptr)
            voice->stopNote (0.0f, false, note);
        // Sound 0 is the single SynthSound the rig adds in its constructor.
        startVoice (voice, getSound (0).get(), channel, note, velocity);
    }

    void noteOff (int channel, int note, float velocity, bool allowTailOff) override
    {
        if (!monoRouting)
        {
            juce::Synthesiser::noteOff (channel, note, velocity, allowTailOff);
            return;
        }
        // The released note number is handed on, so a mono voice can tell a release of its
        // sounding note from a release of a lower held note.
        voice0()->stopNote (velocity, allowTailOff, note);
    }

    // Calls stopNote for notes 0 to 126 on each voice instead of using the base class's
    // bookkeeping; the mono test relies on this to find the held-note stack empty afterwards.
    void allNotesOff (int, bool allowTailOff) override
    {
        for (int v = 0; v < getNumVoices(); ++v)
            for (int note = 0; note < 127; ++note)
                static_cast<SynthVoice*> (getVoice (v))->stopNote (1.0f, allowTailOff, note);
    }

    // The cast holds because the rigs only ever add SynthVoice objects.
    SynthVoice* voice0() { return static_cast<SynthVoice*> (getVoice (0)); }
};

// Neutral modulation: osc 1 alone, open filter, no FM, full sustain, no pitch change.
struct ModulationValues
{
    // The entries follow the row order of SynthVoice::Modulation; fillModulation spreads each
    // value across its whole row every block.
    float values[SynthVoice::numModulationArrays] = {
        0.8f,     // pulse width base
        0.0f,     // FM amount
        1.0f,     // osc 1 ratio
        18000.0f, // cutoff
        1.0f,     // osc 2 ratio
        1.0f,     // cross-fade: osc 1 only
        0.0f,     // filter envelope depth
        0.0f,     // resonance
        1.0f,     // filtered weight
        0.0f,     // sine weight
        1.0f,     // sustain
        0.5f,     // FM knob centred
        1.0f,     // FM ratio
        1.0f,     // mix compensation
        0.0f,     0.0f,
        1.0f // pitch wheel
    };
    // Returns a reference, so a test can change one row, e.g. cutoffHz, and the change is heard
    // from the next fillModulation on.
    float& operator[] (SynthVoice::Modulation m) { return values[m]; }
};

// One voice (or a few) driven through a tiny synthesiser with constant modulation arrays.
struct VoiceRig
{
    // Order matters here: the static sample rate is set before the voices exist, the voices are
    // added before prepare is called on them, and the buffers are sized before anything renders.
    explicit VoiceRig (int numVoices = 1, double sampleRateHz = sampleRate)
        : rate (sampleRateHz)
    {
        // A static shared by every oscillator, so the last rig built decides the rate they all
        // use.
        Oscillator::mSampleRate = rate;
        synth.addSound (new SynthSound());
        for (int v = 0; v < numVoices; ++v)
            synth.addVoice (new SynthVoice (&osc1Wave, &osc2Wave, &glide, &fm, &snap, &attack, &decay,
                                            &release, &slope, &octave1, &octave2, &syncedAttack,
                                            &modulationArrays));
        synth.setCurrentPlaybackSampleRate (rate);
        // One row per modulation value, each blockSize samples long.
        modulationArrays.setSize (SynthVoice::numModulationArrays, blockSize);
        output.setSize (2, blockSize);
        for (int v = 0; v < numVoices; ++v)
            voice (v)->prepare (rate, blockSize);
    }

    SynthVoice* voice (int index = 0) { return static_cast<SynthVoice*> (synth.getVoice (index)); }

    // Only voice 0 is switched to mono, which matches RoutingSynth sending every mono note to
    // voice 0.
    void setMono()
    {
        synth.monoRouting = true;
        voice()->polyMode = false;
        voice()->oscData.glideFromLastNote = true;
    }

    // render() calls this each block, so any direct write into modulationArrays only lasts when
    // the test renders through the synthesiser itself, as the sub-block test does.
    void fillModulation()
    {
        for (int row = 0; row < SynthVoice::numModulationArrays; ++row)
            juce::FloatVectorOperations::fill (modulationArrays.getWritePointer (row), mod.values[row],
                                               blockSize);
    }

    // Renders whole blocks covering at least `seconds`; appends channel 0 to `rendered`.
    void render (double seconds)
    {
        // Rounded up to whole blocks: 0.5 s at 44100 Hz is 22050 / 256 = 86.1, so 87 blocks, 22272
        // samples.
        const int blocks = (int) std::ceil (seconds * rate / blockSize);
        juce::MidiBuffer noMidi;
        for (int b = 0; b < blocks; ++b)
        {
            fillModulation();
            // Cleared so each block starts from silence and nothing written into the previous
            // block carries over.
            output.clear();
            synth.renderNextBlock (output, noMidi, 0, blockSize);
            // Only channel 0 is kept; rendered grows across calls, so indices such as size() -
            // 8820 read the last 0.2 s.
            rendered.insert (rendered.end(), output.getReadPointer (0),
                             output.getReadPointer (0) + blockSize);
        }
    }

    double rate;
    // The voices read these through the pointers given at construction; a test assigns to them to
    // change osc waves, glide, envelope times or slope.
    std::atomic<float> osc1Wave{ 3.0f }, osc2Wave{ 3.0f }, glide{ 0.0f }, fm{ 0.5f }, snap{ 0.0f },
        attack{ 0.015f }, decay{ 0.02f }, release{ 0.034f }, slope{ 0.0f };
    // Plain floats, also read by the voices through pointers.
    float octave1 = 1.0f, octave2 = 1.0f, syncedAttack = 0.1f;
    juce::AudioBuffer<float> modulationArrays, output;
    ModulationValues mod;
    RoutingSynth synth;
    std::vector<float> rendered;
};

// Period-by-period pitch from the rising zero crossings (interpolated), as (time s, Hz) pairs.
std::vector<std::pair<double, double>> trackPitch (const std::vector<float>& x, size_t from, double rate)
{
    // A crossing is placed by linear interpolation: x[i-1] = -0.2 and x[i] = 0.6 give (i-1) +
    // 0.25. The first crossing only sets lastCrossing, and each later one yields the time since
    // `from` and rate / period, e.g. 44100 / 200.45 samples = 220 Hz.
    std::vector<std::pair<double, double>> track;
    double lastCrossing = -1.0;
    for (size_t i = from + 1; i < x.size(); ++i)
    {
        // Only crossings that rise from below zero count, so a period is measured once.
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double crossing = (double) (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (lastCrossing >= 0.0)
                track.emplace_back ((crossing - (double) from) / rate, rate / (crossing - lastCrossing));
            lastCrossing = crossing;
        }
    }
    return track;
}

// Maps 440 Hz to 69 and 220 Hz to 57; one semitone is 1.0 and one cent is 0.01.
double midiNote (double hz)
{
    return 12.0 * std::log2 (hz / 440.0) + 69.0;
}

// Mean pitch (MIDI note) over a stretch of rendered output.
double meanNote (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    // The slice is copied so trackPitch can start at 0; a stretch with no two crossings returns 0,
    // which fails any expectation of a real note.
    const std::vector<float> part (x.begin() + (long) from, x.begin() + (long) to);
    const auto track = trackPitch (part, 0, rate);
    double sum = 0.0;
    for (auto& p : track)
        sum += midiNote (p.second);
    return track.empty() ? 0.0 : sum / (double) track.size();
}

// Largest absolute sample from `from` to the end; 0.0 means the stretch is exactly silent.
double peakOf (const std::vector<float>& x, size_t from = 0)
{
    double peak = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, (double) std::abs (x[i]));
    return peak;
}
} // namespace

// With osc 1 ratio 2 the sound sits at the key's own pitch (note 69, 440 Hz) while the voice
// reports 220 Hz, half of it; at ratio 1, as in the glide test, note 69 sounds at 220 Hz.
TEST (SynthVoice, PlaysAnOctaveDownAndReportsItsDisplayFrequency)
{
    VoiceRig rig;
    rig.mod[SynthVoice::osc1Ratio] = 2.0f; // the engine's "8" octave factor
    rig.synth.noteOn (1, 69, 1.0f);
    rig.render (0.5);

    // The first 0.1 s is skipped so the attack does not lower the RMS or disturb the crossings.
    const double rms = testhelpers::rms (rig.rendered.data() + 4410, (int) rig.rendered.size() - 4410);
    EXPECT_GT (rms, 0.05);
    EXPECT_NEAR (meanNote (rig.rendered, 4410, rig.rendered.size(), sampleRate), 69.0, 0.05);
    EXPECT_DOUBLE_EQ (rig.voice()->getDisplayFrequency(), 220.0);
}

// Gliss 1: one octave in twelve semitone steps over 2 x (1 + 0.001) s.
TEST (SynthVoice, GlideClimbsAnOctaveInTwelveSemitoneSteps)
{
    VoiceRig rig;
    rig.glide = 1.0f;
    rig.mod[SynthVoice::cutoffHz] = 3000.0f; // a rounder saw: one clean rising crossing per period
    rig.synth.noteOn (1, 69, 1.0f);          // sounds at 220 Hz; the first note never glides
    rig.render (0.3);
    // The first 2000 samples are skipped so the attack transient does not enter the mean.
    EXPECT_NEAR (meanNote (rig.rendered, 2000, rig.rendered.size(), sampleRate), 57.0, 0.05);

    const size_t start = rig.rendered.size();
    rig.synth.noteOn (1, 81, 1.0f); // glide up to 440 Hz
    // 2.5 s covers the 2.002 s octave glide plus time to settle on 440 Hz.
    rig.render (2.5);

    // Keep the periods that sit on a semitone (those straddling a step are in between).
    std::vector<std::pair<double, int>> steps; // (time, note)
    for (auto& [t, hz] : trackPitch (rig.rendered, start, sampleRate))
    {
        const double note = midiNote (hz);
        // A period counts as on a semitone only within 0.1 semitone of a whole note; periods that
        // straddle a step are dropped.
        if (std::abs (note - std::round (note)) < 0.1)
            steps.emplace_back (t, (int) std::lround (note));
    }
    ASSERT_FALSE (steps.empty());

    // Slots 0 to 12 stand for notes 57 to 69; -1 marks a semitone not seen yet.
    std::vector<double> firstTimeAt (13, -1.0);
    int previous = 57;
    for (auto& [t, note] : steps)
    {
        // The glide must never fall back and never overshoot the target, note 69.
        ASSERT_GE (note, previous) << "pitch went down at " << t << " s";
        ASSERT_LE (note, 69);
        previous = note;
        if (firstTimeAt[(size_t) (note - 57)] < 0.0)
            firstTimeAt[(size_t) (note - 57)] = t;
    }
    // For k = 6 the expected time is 2.002 × 6 / 12 + 0.005 = 1.006 s, with 8 ms allowed either
    // way.
    for (int k = 1; k <= 12; ++k)
    {
        ASSERT_GE (firstTimeAt[(size_t) k], 0.0) << "semitone " << k << " was skipped";
        // Step k arrives after k/12 of the 2.002 s octave; detection lags by one or two periods.
        EXPECT_NEAR (firstTimeAt[(size_t) k], 2.002 * k / 12.0 + 0.005, 0.008) << "semitone " << k;
    }
}

// Run once without glide and once with it; the sustain of 0.5 lets a new attack show as a level
// above sustain.
TEST (SynthVoice, MonoReleaseOfTheTopNoteReturnsToThePreviousWithANewAttack)
{
    for (float gliss : { 0.0f, 0.2f })
    {
        VoiceRig rig;
        rig.setMono();
        rig.glide = gliss;
        rig.attack = 0.05f;
        rig.mod[SynthVoice::sustainLevel] = 0.5f;
        rig.mod[SynthVoice::cutoffHz] = 3000.0f;

        rig.synth.noteOn (1, 72, 1.0f); // C, sounds at C4
        rig.render (0.3);
        rig.synth.noteOn (1, 76, 1.0f); // E
        rig.render (0.6);
        // The last 8820 samples, 0.2 s, hold E played an octave down, note 64.
        EXPECT_NEAR (meanNote (rig.rendered, rig.rendered.size() - 8820, rig.rendered.size(), sampleRate),
                     64.0, 0.05);
        EXPECT_EQ (rig.voice()->getNumHeldNotes(), 2);
        EXPECT_EQ (rig.voice()->getEnvelope().getStage(), Stage::sustain);

        // Releasing the top note goes back to C with a fresh attack: the envelope is in attack at
        // once, the voice stays active and one note is left held.
        rig.synth.noteOff (1, 76, 0.0f, true);
        EXPECT_EQ (rig.voice()->getEnvelope().getStage(), Stage::attack) << gliss;
        EXPECT_TRUE (rig.voice()->isVoiceActive());
        EXPECT_EQ (rig.voice()->getNumHeldNotes(), 1);

        const size_t releasedAt = rig.rendered.size();
        rig.render (0.02);
        // 20 ms later the level is above the 0.5 sustain, so the envelope really rose again and
        // was not just left at sustain.
        EXPECT_GT (rig.voice()->getEnvelope().getLevel(), 0.55) << "the level rises again";

        rig.render (0.6);
        const double landed =
            meanNote (rig.rendered, rig.rendered.size() - 8820, rig.rendered.size(), sampleRate);
        EXPECT_NEAR (landed, 60.0, 0.05) << gliss;

        // With gliss the pitch passes through the semitones in between on its way down.
        const double early = meanNote (rig.rendered, releasedAt + 300, releasedAt + 1800, sampleRate);
        if (gliss > 0.0f)
        {
            EXPECT_GT (early, 60.5);
        }
        else
        {
            EXPECT_NEAR (early, 60.0, 0.2);
        }
    }
}

TEST (SynthVoice, MonoReleaseUnderTheTopKeepsPlayingAndAllNotesOffEmptiesTheStack)
{
    VoiceRig rig;
    rig.setMono();
    rig.release = 0.05f;
    for (int note : { 60, 64, 67 })
    {
        rig.synth.noteOn (1, note, 0.8f);
        rig.render (0.05);
    }
    // Releasing the middle of three held notes leaves G sounding with no retrigger.
    rig.synth.noteOff (1, 64, 0.0f, true);
    EXPECT_EQ (rig.voice()->getEnvelope().getStage(), Stage::sustain); // still on G, no retrigger
    EXPECT_EQ (rig.voice()->getNumHeldNotes(), 2);

    // Empties the stack through RoutingSynth::allNotesOff; after 0.2 s the voice is inactive and
    // the last 512 samples are exactly zero.
    rig.synth.allNotesOff (1, true);
    EXPECT_EQ (rig.voice()->getNumHeldNotes(), 0);
    EXPECT_EQ (rig.voice()->getEnvelope().getStage(), Stage::release);
    rig.render (0.2);
    EXPECT_FALSE (rig.voice()->isVoiceActive());
    EXPECT_EQ (peakOf (rig.rendered, rig.rendered.size() - 512), 0.0);

    // A fresh note afterwards plays alone: releasing it silences the voice.
    rig.synth.noteOn (1, 62, 0.8f);
    rig.render (0.05);
    rig.synth.noteOff (1, 62, 0.0f, true);
    EXPECT_EQ (rig.voice()->getEnvelope().getStage(), Stage::release);
}

TEST (SynthVoice, PolyReleaseFreesTheVoiceAfterItsTail)
{
    // Two voices with poly routing: the base class gives each note its own voice.
    VoiceRig rig (2);
    rig.release = 0.1f;
    rig.synth.noteOn (1, 60, 1.0f);
    rig.synth.noteOn (1, 67, 1.0f);
    rig.render (0.1);
    EXPECT_TRUE (rig.voice (0)->isVoiceActive());
    EXPECT_TRUE (rig.voice (1)->isVoiceActive());

    rig.synth.noteOff (1, 60, 0.0f, true);
    rig.voice (1)->startRelease(); // what the processor's reset does to a voice
    rig.render (0.05);
    EXPECT_TRUE (rig.voice (0)->isVoiceActive()); // still in its tail
    EXPECT_EQ (rig.voice (1)->getEnvelope().getStage(), Stage::release);
    // 0.15 s after the releases, past the 0.1 release time, both voices are free and the last
    // block is silent.
    rig.render (0.1);
    EXPECT_FALSE (rig.voice (0)->isVoiceActive());
    EXPECT_FALSE (rig.voice (1)->isVoiceActive());
    EXPECT_EQ (peakOf (rig.rendered, rig.rendered.size() - 256), 0.0);

    // Without tail-off the voice is freed at once.
    rig.synth.noteOn (1, 60, 1.0f);
    rig.render (0.05);
    // Without tail-off the voice is freed at once, with no render in between.
    rig.synth.noteOff (1, 60, 0.0f, false);
    EXPECT_FALSE (rig.voice (0)->isVoiceActive());
}

TEST (SynthVoice, NoteLevelFollowsVelocityOnlyWhenVelocityIsOn)
{
    // A fresh rig for each call, so nothing carries over from one measurement to the next.
    auto levelFor = [] (float velocity, bool velocityOn)
    {
        VoiceRig rig;
        rig.voice()->oscData.velocityOn = velocityOn;
        rig.synth.noteOn (1, 60, velocity);
        rig.render (0.3);
        return testhelpers::rms (rig.rendered.data() + 4410, (int) rig.rendered.size() - 4410);
    };
    // With velocity on, half velocity halves the RMS; with it off, velocity 0.5 is as loud as full
    // velocity.
    EXPECT_NEAR (levelFor (0.5f, true) / levelFor (1.0f, true), 0.5, 0.02);
    EXPECT_NEAR (levelFor (0.5f, false) / levelFor (1.0f, true), 1.0, 0.02);
}

// The synthesiser splits blocks at MIDI events; each piece must read the modulation at its own offset.
TEST (SynthVoice, SubBlocksReadTheModulationAtTheirOwnPosition)
{
    VoiceRig rig;
    rig.fillModulation();
    auto* weight = rig.modulationArrays.getWritePointer (SynthVoice::filteredWeight);
    // Filtered weight 0 with sine weight 0 mutes the voice, but only in the first half of the row.
    juce::FloatVectorOperations::fill (weight, 0.0f, blockSize / 2); // mute the first half only

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // juce::Synthesiser renders up to each MIDI event, so the controller splits the block in two;
    // if the second piece read its row from index 0 it would find zeros and stay silent.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 10), blockSize / 2); // splits the block there
    rig.output.clear();
    rig.synth.renderNextBlock (rig.output, midi, 0, blockSize);

    const float* out = rig.output.getReadPointer (0);
    EXPECT_EQ (peakOf (std::vector<float> (out, out + blockSize / 2)), 0.0);
    EXPECT_GT (testhelpers::rms (out + blockSize / 2, blockSize / 2), 0.005);
}

TEST (SynthVoice, FmReturningAfterASilentStretchFindsItsSinesWhereTheyWouldBe)
{
    // With no FM the voice moves its two FM sines on without computing them; with the faintest FM
    // it steps them sample by sample. When FM comes back both must sound the same, for each ratio
    // and carrier band: high and low ratio, carrier at 10x, 2x and silent, the low ratio's floor.
    struct Case
    {
        int note;
        float knob; // > 0.5: high ratio
    };
    for (const auto c : { Case{ 40, 0.9f }, Case{ 84, 0.9f }, Case{ 100, 0.9f }, Case{ 30, 0.1f },
                          Case{ 20, 0.1f }, Case{ 96, 0.1f } })
    {
        // Both rigs play the same note with the same noise seed, so any difference comes from how
        // the FM sines are advanced.
        VoiceRig silent, faint;
        for (auto* rig : { &silent, &faint })
        {
            rig->mod[SynthVoice::fmValue] = c.knob;
            rig->mod[SynthVoice::fmRatio] = 1.0f;
            rig->voice()->setNoiseSeed (7);
            rig->synth.noteOn (1, c.note, 1.0f);
        }
        silent.mod[SynthVoice::fmAmount] = 0.0f;
        faint.mod[SynthVoice::fmAmount] = 1.0e-30f; // too faint to move a double, but computed
        silent.render (0.1);
        faint.render (0.1);
        // Over the first 0.1 s both must match bit for bit, since a 1e-30 FM amount changes no
        // sample.
        ASSERT_EQ (silent.rendered, faint.rendered) << "note " << c.note;

        const size_t from = silent.rendered.size();
        for (auto* rig : { &silent, &faint })
        {
            rig->mod[SynthVoice::fmAmount] = 0.6f;
            rig->render (0.05);
        }
        double largest = 0.0;
        for (size_t i = from; i < silent.rendered.size(); ++i)
            largest = std::max (largest, (double) std::abs (silent.rendered[i] - faint.rendered[i]));
        EXPECT_LT (largest, 1.0e-6) << "note " << c.note << ", knob " << c.knob;
        // FM must be audible afterwards, so the comparison is not between two silences.
        EXPECT_GT (testhelpers::rms (silent.rendered.data() + from, (int) (silent.rendered.size() - from)),
                   0.01);
    }
}

TEST (SynthVoice, VoicesRenderedSideBySideSoundAsEachAlone)
{
    // The engine's synthesiser runs its voices' filters and output stages side by side in vector
    // lanes; a plain synthesiser renders one voice after the other. With the cutoff and resonance
    // moving every sample, both must give the same output, sample for sample, whatever the number of
    // sounding voices (lanes in groups of eight, four, two and alone).
    for (int numNotes : { 1, 2, 3, 5, 8, 9, 12 })
    {
        constexpr int numVoices = 12;
        // The plain rig's voices and the side-by-side synthesiser's voices share the same
        // parameters and modulation arrays, so one fill drives both.
        VoiceRig alone (numVoices);
        VireoSynthesiser sideBySide;
        sideBySide.monoRouting = false;
        sideBySide.addSound (new SynthSound());
        for (int v = 0; v < numVoices; ++v)
        {
            auto* voice =
                new SynthVoice (&alone.osc1Wave, &alone.osc2Wave, &alone.glide, &alone.fm, &alone.snap,
                                &alone.attack, &alone.decay, &alone.release, &alone.slope, &alone.octave1,
                                &alone.octave2, &alone.syncedAttack, &alone.modulationArrays);
            sideBySide.addSynthVoice (voice);
            voice->prepare (alone.rate, blockSize);
            // Matching seeds per voice index give both sets of voices the same noise.
            voice->setNoiseSeed (100 + 4 * v);
            alone.voice (v)->setNoiseSeed (100 + 4 * v);
        }
        sideBySide.setCurrentPlaybackSampleRate (alone.rate);

        for (int n = 0; n < numNotes; ++n)
        {
            alone.synth.noteOn (1, 40 + 5 * n, 0.8f);
            sideBySide.noteOn (1, 40 + 5 * n, 0.8f);
        }

        juce::AudioBuffer<float> sideOutput (2, blockSize);
        juce::MidiBuffer noMidi;
        // Both synthesisers render each block after the rows are filled and before the next fill,
        // so they read identical modulation.
        for (int block = 0; block < 12; ++block)
        {
            alone.fillModulation();
            auto* cutoff = alone.modulationArrays.getWritePointer (SynthVoice::cutoffHz);
            auto* resonance = alone.modulationArrays.getWritePointer (SynthVoice::resonance);
            for (int i = 0; i < blockSize; ++i)
            {
                const int t = block * blockSize + i;
                // Cutoff swings between 300 and 2800 Hz; resonance ramps from 0.2 towards 0.9 and
                // jumps back every 900 samples.
                cutoff[i] = 300.0f + 2500.0f * (float) (0.5 + 0.5 * std::sin (0.003 * t));
                resonance[i] = 0.2f + 0.7f * (float) (t % 900) / 900.0f;
            }
            alone.output.clear();
            sideOutput.clear();
            alone.synth.renderNextBlock (alone.output, noMidi, 0, blockSize);
            sideBySide.renderNextBlock (sideOutput, noMidi, 0, blockSize);
            // Compared with exact equality, not a tolerance.
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (sideOutput.getSample (0, i), alone.output.getSample (0, i))
                    << numNotes << " notes, block " << block << ", sample " << i;
        }
        EXPECT_GT (testhelpers::rms (sideOutput.getReadPointer (0), blockSize), 0.001)
            << numNotes << " notes";
    }
}

// name becomes the test's name, rate goes to VoiceRig, the waves go to the osc atomics, and each
// modulation pair overrides one row of rig.mod.
struct ExtremeCase
{
    const char* name;
    int note;
    double rate;
    float osc1Wave, osc2Wave;
    std::vector<std::pair<SynthVoice::Modulation, float>> modulation;
};

class SynthVoiceExtremes : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P (SynthVoiceExtremes, OutputStaysFiniteAndBounded)
{
    const auto& c = GetParam();
    VoiceRig rig (1, c.rate);
    rig.osc1Wave = c.osc1Wave;
    rig.osc2Wave = c.osc2Wave;
    rig.glide = 0.3f;
    rig.slope = 1.0f;
    for (auto& [row, value] : c.modulation)
        rig.mod[row] = value;

    // The second note is 127 - note, e.g. 0 then 127, so each case glides across the whole
    // keyboard.
    rig.synth.noteOn (1, c.note, 1.0f);
    rig.render (0.2);
    rig.synth.noteOn (1, 127 - c.note, 1.0f); // a wide glide across the keyboard
    rig.render (0.5);

    for (float x : rig.rendered)
        ASSERT_TRUE (std::isfinite (x)) << c.name;
    // Every sample must be finite and below 8 in magnitude, and the reported frequency must stay
    // finite as well.
    EXPECT_LT (peakOf (rig.rendered), 8.0) << c.name;
    EXPECT_TRUE (std::isfinite (rig.voice()->getDisplayFrequency()));
}

// The name generator uses each case's name, so the names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P (
    Cases, SynthVoiceExtremes,
    ::testing::Values (ExtremeCase{ "fullResonanceWithSine",
                                    60,
                                    44100.0,
                                    0,
                                    0,
                                    { { SynthVoice::resonance, 1.0f },
                                      { SynthVoice::filteredWeight, 0.0f },
                                      { SynthVoice::sineWeight, 0.01f },
                                      { SynthVoice::cutoffHz, 18000.0f },
                                      { SynthVoice::filterEnvDepth, 1.0f } } },
                       ExtremeCase{ "resonanceJustBelowSelfOscillation",
                                    36,
                                    48000.0,
                                    1,
                                    1,
                                    { { SynthVoice::resonance, 0.949f }, { SynthVoice::cutoffHz, 500.0f } } },
                       ExtremeCase{ "highestPitchAllOctavesUp",
                                    127,
                                    44100.0,
                                    4,
                                    1,
                                    { { SynthVoice::osc1Ratio, 8.0f },
                                      { SynthVoice::osc2Ratio, 8.0f },
                                      { SynthVoice::pitchWheel, 2.0f },
                                      { SynthVoice::oscMix, 0.5f },
                                      { SynthVoice::mixCompensation, 1.64f } } },
                       ExtremeCase{ "lowestPitch",
                                    0,
                                    22050.0,
                                    2,
                                    3,
                                    { { SynthVoice::osc1Ratio, 0.25f }, { SynthVoice::pitchWheel, 0.5f } } },
                       ExtremeCase{ "fullFmHigh",
                                    90,
                                    96000.0,
                                    3,
                                    0,
                                    { { SynthVoice::fmAmount, 1.0f },
                                      { SynthVoice::fmValue, 1.0f },
                                      { SynthVoice::fmRatio, 4.0f } } },
                       ExtremeCase{ "fullFmLow",
                                    20,
                                    44100.0,
                                    0,
                                    2,
                                    { { SynthVoice::fmAmount, 1.0f }, { SynthVoice::fmValue, 0.0f } } },
                       ExtremeCase{ "noiseAndWidePulse",
                                    64,
                                    192000.0,
                                    0,
                                    0,
                                    { { SynthVoice::oscMix, 0.0f }, { SynthVoice::pulseWidthBase, 1.4f } } },
                       ExtremeCase{
                           "cutoffOutOfRange",
                           64,
                           44100.0,
                           1,
                           1,
                           { { SynthVoice::cutoffHz, 1.0e9f }, { SynthVoice::filterEnvDepth, -3.0f } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SynthVoice, RenderingAndMonoNoteHandlingNeverAllocate)
{
    VoiceRig rig;
    rig.setMono();
    rig.fillModulation();
    juce::MidiBuffer noMidi;

    // Counting starts after the rig is built and the rows are filled, so only note handling and
    // rendering are measured.
    AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
    {
        // Notes cycle through 40 to 79; every third iteration releases 40 + (7i mod 40), which may
        // or may not be held, so both kinds of release run.
        rig.synth.noteOn (1, 40 + (i % 40), 0.7f);
        if (i % 3 == 0)
            rig.synth.noteOff (1, 40 + ((i * 7) % 40), 0.0f, true);
        rig.output.clear();
        rig.synth.renderNextBlock (rig.output, noMidi, 0, blockSize);
    }
    // Inside the counted span too, so emptying the mono stack must not allocate.
    rig.synth.allNotesOff (1, true);
    EXPECT_EQ (counter.getCount(), 0);
}
