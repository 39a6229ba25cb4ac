// MPE: the zone layout and its set-up messages, and what each voice makes of its own channel's bend,
// pressure and slide while the others keep theirs.
#include "synth/engine/MpeZone.h"
#include "helpers/EngineHarness.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// 14-bit bend value for a number of semitones at a range.
int bendValue (double semitones, double range)
{
    // The centre is 8192 and one full range spans 8192 steps. For example, 12 semitones at range
    // 48 gives 8192 + 2048 = 10240. A bend of +range would give 16384, so the result is clamped to
    // the 14-bit maximum of 16383.
    return juce::jlimit (0, 16383, (int) std::lround (8192.0 + 8192.0 * semitones / range));
}

// The bool that tells whether the zone took the message is dropped here; the tests that care call
// handleMessage directly.
void send (MpeZone& zone, const juce::MidiMessage& message)
{
    zone.handleMessage (message.getRawData(), message.getRawDataSize());
}

// RPN n set to msb (and lsb) on a channel, as a controller sends it.
std::vector<juce::MidiMessage> rpn (int channel, int number, int msb, int lsb = -1)
{
    // CC 101 and CC 100 select the registered parameter, CC 6 carries its coarse value, and CC 38
    // its fine value. In MPE, RPN 0 is the pitch bend range and RPN 6 is the zone configuration.
    std::vector<juce::MidiMessage> messages{ juce::MidiMessage::controllerEvent (channel, 101, 0),
                                             juce::MidiMessage::controllerEvent (channel, 100, number),
                                             juce::MidiMessage::controllerEvent (channel, 6, msb) };
    if (lsb >= 0)
        messages.push_back (juce::MidiMessage::controllerEvent (channel, 38, lsb));
    return messages;
}
} // namespace

// By default, channel 1 is the master of a lower zone whose members are channels 2 to 16. The
// members have a bend range of 48 and the master a range of 2.
TEST (MpeZone, DefaultLowerZoneBendsPerChannelAndFromTheMaster)
{
    MpeZone zone;
    EXPECT_EQ (zone.getLowerMembers(), 15);
    EXPECT_EQ (zone.getUpperMembers(), 0);

    send (zone, juce::MidiMessage::pitchWheel (2, bendValue (12.0, 48.0)));
    EXPECT_NEAR (zone.bendSemitones (2), 12.0, 1.0e-6);
    EXPECT_EQ (zone.bendSemitones (3), 0.0);

    // The master channel's bend (range 2) moves every member and itself.
    send (zone, juce::MidiMessage::pitchWheel (1, 16383));
    // Full up, 16383, is only 8191 steps above centre, so the master's bend is 2 × 8191/8192 ≈
    // 1.99976 semitones rather than 2.
    const double masterUp = 2.0 * 8191.0 / 8192.0;
    EXPECT_NEAR (zone.bendSemitones (1), masterUp, 1.0e-6);
    // A member's pitch is its own bend plus the master's, here 12 + 1.99976.
    EXPECT_NEAR (zone.bendSemitones (2), 12.0 + masterUp, 1.0e-6);
    EXPECT_NEAR (zone.bendSemitones (16), masterUp, 1.0e-6);

    send (zone, juce::MidiMessage::channelPressureChange (5, 127));
    send (zone, juce::MidiMessage::controllerEvent (6, 74, 0));
    // Pressure 127 maps to 1.0. Slide from CC 74 at value 0 maps to 0, while a channel that never
    // sent CC 74 keeps the neutral slide.
    EXPECT_FLOAT_EQ (zone.pressure (5), 1.0f);
    EXPECT_FLOAT_EQ (zone.pressure (6), 0.0f);
    EXPECT_FLOAT_EQ (zone.slide (6), 0.0f);
    EXPECT_FLOAT_EQ (zone.slide (5), MpeZone::neutralSlide);
}

TEST (MpeZone, ConfigurationAndBendRangeMessages)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<juce::MidiMessage>> messages;
        int lower, upper;
        std::vector<std::pair<int, double>> fullBendUp; // channel, semitones of its own full bend up
    };
    // This is the fraction of a full range that the top value 16383 reaches; each case's expected
    // bend is a range times it.
    const double up = 8191.0 / 8192.0;
    // Channels outside any zone fall back to a range of 2. MPE configuration also resets member
    // ranges to 48. The master range of 12.5 comes from a coarse value of 12 and a fine value of
    // 50.
    const Case cases[] = {
        { "lower zone of 7",
          { rpn (1, 6, 7) },
          7,
          0,
          { { 8, 48.0 * up }, { 9, 2.0 * up }, { 1, 2.0 * up } } },
        { "upper zone of 4 shrinks the lower",
          { rpn (16, 6, 4) },
          10,
          4,
          { { 11, 48.0 * up }, { 12, 48.0 * up }, { 16, 2.0 * up } } },
        { "member range 24 sent on a member",
          { rpn (3, 0, 24) },
          15,
          0,
          { { 2, 24.0 * up }, { 16, 24.0 * up } } },
        { "master range 12.5 semitones",
          { rpn (1, 0, 12, 50) },
          15,
          0,
          { { 1, 12.5 * up }, { 2, 48.0 * up } } },
        { "no zone at all", { rpn (1, 6, 0) }, 0, 0, { { 2, 2.0 * up } } },
        { "a new configuration resets the ranges",
          { rpn (3, 0, 24), rpn (1, 6, 15) },
          15,
          0,
          { { 2, 48.0 * up } } },
    };

    for (const auto& c : cases)
    {
        MpeZone zone;
        for (const auto& group : c.messages)
            for (const auto& m : group)
                EXPECT_TRUE (zone.handleMessage (m.getRawData(), m.getRawDataSize())) << c.what;
        EXPECT_EQ (zone.getLowerMembers(), c.lower) << c.what;
        EXPECT_EQ (zone.getUpperMembers(), c.upper) << c.what;
        for (const auto& [channel, semitones] : c.fullBendUp)
        {
            send (zone, juce::MidiMessage::pitchWheel (channel, 16383));
            EXPECT_NEAR (zone.bendSemitones (channel), semitones, 1.0e-6)
                << c.what << ", channel " << channel;
            // Returning each channel to centre keeps a master channel's bend from adding into the
            // readings of channels checked after it.
            send (zone, juce::MidiMessage::pitchWheel (channel, 8192));
        }
    }
}

// Notes, the mod wheel, a controller on the master channel and polyphonic aftertouch are all
// declined, leaving them to the rest of the engine.
TEST (MpeZone, OnlyExpressionAndSetUpAreTaken)
{
    MpeZone zone;
    for (const auto& m :
         { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (2, 60),
           juce::MidiMessage::controllerEvent (2, 1, 64), juce::MidiMessage::controllerEvent (1, 7, 100),
           juce::MidiMessage::aftertouchChange (2, 60, 100) })
        EXPECT_FALSE (zone.handleMessage (m.getRawData(), m.getRawDataSize())) << m.getDescription();
}

//==================================================================================================
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A single triangle oscillator with no conversion, a polyphonic engine and a fixed random seed
// make two renders of the same input comparable.
void mpeHarness (EngineHarness& h)
{
    h.prepare (rate, blockSize);
    h.set ("OSC1WAVETYPE", 4.0f); // Tri
    h.set ("OSCMIX", 1.0f);
    h.set ("CONVAMNT", 0.0f);
    h.setMono (false);
    h.engine->setRandomSeed (3);
    h.engine->mpeEnabled = true;
}

// All messages go at sample 0 of the render, in the order given, so an expression message placed
// first is already set when the note-ons follow.
juce::AudioBuffer<float> play (EngineHarness& h, std::vector<juce::MidiMessage> messages, int numSamples)
{
    juce::MidiBuffer events;
    for (const auto& m : messages)
        events.addEvent (m, 0);
    return h.renderSamples (numSamples, blockSize, events);
}

// This returns the first active voice playing on the channel, or nullptr when none is.
SynthVoice* voiceOn (EngineHarness& h, int channel)
{
    for (auto* voice : h.engine->voices)
        if (voice->isVoiceActive() && voice->getNoteChannel() == channel)
            return voice;
    return nullptr;
}

// Only the left channel is measured, from sample `from` to the end of the buffer.
double toneOf (const juce::AudioBuffer<float>& out, double hz, int from)
{
    return testhelpers::toneAmplitude (out.getReadPointer (0) + from, out.getNumSamples() - from, hz, rate);
}
} // namespace

TEST (MpePlayback, PerNoteBendMovesOnlyItsNoteAndGlides)
{
    EngineHarness h;
    mpeHarness (h);
    play (h,
          { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100),
            juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100) },
          4 * blockSize);
    auto* bent = voiceOn (h, 2);
    auto* held = voiceOn (h, 3);
    ASSERT_NE (bent, nullptr);
    ASSERT_NE (held, nullptr);
    const double before = bent->getDisplayFrequency(), heldBefore = held->getDisplayFrequency();

    // An octave up on channel 2: the first block is on its way, not there (no zipper step).
    play (h, { juce::MidiMessage::pitchWheel (2, bendValue (12.0, 48.0)) }, blockSize);
    // After one 256-sample block the octave bend must be partly applied, more than 1.01× but less
    // than 1.99×, which shows a glide rather than a jump.
    EXPECT_GT (bent->getDisplayFrequency(), before * 1.01);
    EXPECT_LT (bent->getDisplayFrequency(), before * 1.99);

    // Eight more blocks (2048 samples, about 43 ms) must be enough to land exactly on the ratio 2.
    play (h, {}, 8 * blockSize);
    EXPECT_NEAR (bent->getDisplayFrequency() / before, 2.0, 1.0e-6);
    EXPECT_DOUBLE_EQ (held->getDisplayFrequency(), heldBefore);

    // The master channel bends both.
    play (h, { juce::MidiMessage::pitchWheel (1, 16383) }, 8 * blockSize);
    // The master's full bend of 1.99976 semitones gives a ratio of exp2(1.99976/12) ≈ 1.1224 for
    // every member note.
    EXPECT_NEAR (held->getDisplayFrequency() / heldBefore, std::exp2 (2.0 * 8191.0 / 8192.0 / 12.0), 1.0e-6);
}

TEST (MpePlayback, ANoteKeepsItsChannelThroughTheRelease)
{
    EngineHarness h;
    mpeHarness (h);
    // A two-second release keeps the voice active through the blocks that follow the note-off.
    h.set ("RELEASE", 2.0f);
    play (h, { juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100) }, 4 * blockSize);
    auto* voice = voiceOn (h, 5);
    ASSERT_NE (voice, nullptr);
    const double before = voice->getDisplayFrequency();

    // A pitch wheel value of 0 is a full bend down, but on channel 6 it must not reach the voice
    // still sounding on channel 5.
    play (h, { juce::MidiMessage::noteOff (5, 60), juce::MidiMessage::pitchWheel (6, 0) }, 8 * blockSize);
    EXPECT_TRUE (voice->isVoiceActive()); // ringing out
    EXPECT_EQ (voice->getNoteChannel(), 5);
    EXPECT_DOUBLE_EQ (voice->getDisplayFrequency(), before); // another channel's bend

    // −12 semitones at range 48 gives 8192 − 2048 = 6144, halving the frequency even while the
    // note is releasing.
    play (h, { juce::MidiMessage::pitchWheel (5, bendValue (-12.0, 48.0)) }, 8 * blockSize);
    EXPECT_NEAR (voice->getDisplayFrequency() / before, 0.5, 1.0e-6); // its own, in the tail
}

TEST (MpePlayback, PressureAndSlideReachOnlyTheirOwnNote)
{
    // Two notes, C4 on channel 2 and C#4 on channel 3, each render once plain and once with one
    // channel's expression; the other note must sound as it did.
    const double c4 = 261.6256, cSharp4 = 277.1826;
    struct Case
    {
        const char* what;
        float cutoff;
        juce::MidiMessage expression;
        double changedHz, unchangedHz; // tones of the expressed and of the other note
        double lowest, highest;        // expected ratio of the changed tone
    };
    // In the first case the tones are the fundamentals and the changed one must rise by 1.45 to
    // 1.55. In the other two cases the tones are fifth harmonics, about 1308 Hz for C4 and 1386 Hz
    // for C#4. At a cutoff of 400 Hz, slide up must raise C#4's harmonic at least threefold; at
    // 1500 Hz, slide down must cut C4's harmonic to at most 0.3.
    const Case cases[] = {
        // Cutoff open: pressure lifts the level by half.
        { "full pressure on channel 2", 18000.0f, juce::MidiMessage::channelPressureChange (2, 127), c4,
          cSharp4, 1.45, 1.55 },
        // Cutoff low: slide up opens channel 3's filter, its fifth harmonic comes through.
        { "slide up on channel 3", 400.0f, juce::MidiMessage::controllerEvent (3, 74, 127), 5.0 * cSharp4,
          5.0 * c4, 3.0, 1000.0 },
        { "slide down on channel 2", 1500.0f, juce::MidiMessage::controllerEvent (2, 74, 0), 5.0 * c4,
          5.0 * cSharp4, 0.0, 0.3 },
    };

    for (const auto& c : cases)
    {
        // Each render builds a fresh harness with the same seed, so the plain and expressed runs
        // differ only by the expression message.
        const auto render = [&] (bool expressed)
        {
            EngineHarness h;
            mpeHarness (h);
            h.set ("FILTERFREQ", c.cutoff);
            std::vector<juce::MidiMessage> messages;
            if (expressed)
                messages.push_back (c.expression);
            messages.push_back (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
            messages.push_back (juce::MidiMessage::noteOn (3, 61, (juce::uint8) 100));
            return play (h, messages, (int) rate);
        };
        // Analysis starts at 0.3 s, past the attack, and covers the remaining 0.7 s (33600
        // samples) of the one-second render.
        const int from = (int) (0.3 * rate);
        const auto plain = render (false);
        const auto expressed = render (true);
        const double changed = toneOf (expressed, c.changedHz, from) / toneOf (plain, c.changedHz, from);
        const double unchanged =
            toneOf (expressed, c.unchangedHz, from) / toneOf (plain, c.unchangedHz, from);
        EXPECT_GE (changed, c.lowest) << c.what;
        EXPECT_LE (changed, c.highest) << c.what;
        // The other note's tone must stay within 2% of its plain level.
        EXPECT_NEAR (unchanged, 1.0, 0.02) << c.what;
    }
}

TEST (MpePlayback, ZoneMessagesReachTheVoices)
{
    EngineHarness h;
    mpeHarness (h);
    std::vector<juce::MidiMessage> setUp;
    // This configures a lower zone of 3 members, channels 2 to 4, which leaves channel 9 outside
    // any zone.
    for (const auto& m : rpn (1, 6, 3)) // members 2..4 only
        setUp.push_back (m);
    setUp.push_back (juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100));
    setUp.push_back (juce::MidiMessage::noteOn (9, 67, (juce::uint8) 100));
    play (h, setUp, 4 * blockSize);
    EXPECT_EQ (h.engine->getMpeZone().getLowerMembers(), 3);

    auto* member = voiceOn (h, 4);
    auto* outside = voiceOn (h, 9);
    ASSERT_NE (member, nullptr);
    ASSERT_NE (outside, nullptr);
    const double memberBefore = member->getDisplayFrequency(), outsideBefore = outside->getDisplayFrequency();
    play (h, { juce::MidiMessage::pitchWheel (4, 16383), juce::MidiMessage::pitchWheel (9, 16383) },
          8 * blockSize);
    // The member bends over its range of 48, a ratio of exp2(47.994/12) ≈ 15.99. The channel
    // outside the zone bends over the fallback range of 2.
    EXPECT_NEAR (member->getDisplayFrequency() / memberBefore, std::exp2 (48.0 * 8191.0 / 8192.0 / 12.0),
                 1.0e-6);
    EXPECT_NEAR (outside->getDisplayFrequency() / outsideBefore, std::exp2 (2.0 * 8191.0 / 8192.0 / 12.0),
                 1.0e-6);

    // All notes off on the master channel ends the zone's notes, not those outside it.
    h.set ("RELEASE", 2.0f);
    // All notes off on the lower zone's master channel must put member voices into release and
    // leave the channel 9 voice as it is.
    play (h, { juce::MidiMessage::allNotesOff (1) }, blockSize);
    EXPECT_EQ (member->getEnvelope().getStage(), VoiceEnvelope::Stage::release);
    EXPECT_NE (outside->getEnvelope().getStage(), VoiceEnvelope::Stage::release);
}

TEST (MpePlayback, OutsideMpeTheWheelAndControllersWorkAsBefore)
{
    for (const bool mpe : { false, true })
    {
        EngineHarness h;
        mpeHarness (h);
        h.engine->mpeEnabled = mpe;
        // In CC mode 1, controller 6 on channel 1 drives the parameter at learn number 6
        // (iParametri[6]), unless MPE takes it as data entry.
        h.engine->ccMode = 1;
        const float before = h.tree.getParameter (iParametri[6])->getValue();
        play (h,
              { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100),
                juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100),
                juce::MidiMessage::controllerEvent (1, 6, 0) },
              4 * blockSize);
        auto* other = voiceOn (h, 3);
        ASSERT_NE (other, nullptr);
        const double otherBefore = other->getDisplayFrequency();
        play (h, { juce::MidiMessage::pitchWheel (2, 16383) }, 8 * blockSize);

        if (mpe)
        {
            // Data entry is zone set-up, not a controller; channel 2's bend is its own note's.
            EXPECT_FLOAT_EQ (h.tree.getParameter (iParametri[6])->getValue(), before);
            EXPECT_DOUBLE_EQ (other->getDisplayFrequency(), otherBefore);
        }
        else
        {
            EXPECT_NE (h.tree.getParameter (iParametri[6])->getValue(), before);
            // Outside MPE the wheel is global: a full bend up gives exp2(8191/8192) ≈ 2, a range
            // of 12 semitones, so it also moves the note on channel 3 past 1.9×.
            EXPECT_NEAR (h.engine->getPitchWheelRatio(), std::exp2 (8191.0f / 8192.0f), 1.0e-5f);
            EXPECT_GT (other->getDisplayFrequency(), otherBefore * 1.9);
        }
    }
}
