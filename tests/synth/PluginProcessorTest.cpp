// The processor around the engine: life cycle, tempo and transport, beat-derived times, the listener
// and the scope feed.
#include "synth/PluginProcessor.h"
#include "synth/engine/SynthVoice.h"

#include "helpers/AllocationCounter.h"
#include "helpers/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Converts the plain value to its 0..1 position and notifies, so the processor's listener runs. An
// ASSERT failure here ends only this helper, not the calling test, because gtest assertions return
// from the function they appear in.
void setParameter (TestSynthAudioProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.apvts.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

// The buffer is cleared before each block so that every block starts from silence. MIDI is cleared
// afterwards, so events added before a render are played in that one block only.
void render (TestSynthAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    processor.processBlock (buffer, midi);
    midi.clear();
}

// The largest absolute sample over all channels of the whole buffer.
float peak (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

// True while some voice is in attack, decay or sustain. A voice in its release tail or idle counts
// as not holding.
bool anyVoiceHolding (TestSynthAudioProcessor& processor)
{
    for (auto* voice : processor.synth.voices)
    {
        const auto stage = voice->getEnvelope().getStage();
        if (stage == VoiceEnvelope::Stage::attack || stage == VoiceEnvelope::Stage::decay ||
            stage == VoiceEnvelope::Stage::sustain)
            return true;
    }
    return false;
}
} // namespace

TEST (TestSynthAudioProcessor, FixedAnswersAndBusLayouts)
{
    TestSynthAudioProcessor processor;
    // The layout checks: a stereo output and a stereo sidechain input are required. A mono
    // sidechain is refused for a processor that is not the standalone, and a mono output is
    // refused.
    EXPECT_EQ (processor.getName(), "Vireo");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    // One program per factory program.
    EXPECT_EQ (processor.getNumPrograms(), FactoryPrograms::count());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout)) << "no input bus";
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout)) << "mono sidechain only in the standalone";
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

TEST (TestSynthAudioProcessor, BlocksBeforePrepareAreLeftAsTheHostGaveThem)
{
    TestSynthAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    // A ramp with opposite signs on the two channels, so any write, clear or channel swap by
    // processBlock would show.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.01f * (float) (i - 32) * (ch == 0 ? 1.0f : -1.0f));
    juce::AudioBuffer<float> original (buffer);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (TestSynthAudioProcessor, HostTempoIsClampedAndTheStandaloneUsesItsOwn)
{
    struct Case
    {
        juce::Optional<double> hostBpm;
        bool standalone;
        double expected;
    };
    // Plug-in cases clamp the host tempo to 20..300, and a host without a tempo gives 20. The
    // standalone uses 120 whatever the host reports.
    const Case cases[] = {
        { 10.0, false, 20.0 }, { 400.0, false, 300.0 }, { juce::nullopt, false, 20.0 },
        { 97.0, false, 97.0 }, { 90.0, true, 120.0 },   { juce::nullopt, true, 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.standalone ? "standalone" : "plug-in");
        if (c.standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        TestSynthAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        TestPlayHead head;
        head.set (c.hostBpm, false);
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        render (processor, buffer, midi);
        EXPECT_DOUBLE_EQ (processor.tempoBpm, c.expected);
        // The play head is a local object, so it is detached before it goes out of scope.
        processor.setPlayHead (nullptr);
    }
}

TEST (TestSynthAudioProcessor, BeatDerivedTimesFollowTempoAndSync)
{
    TestSynthAudioProcessor processor;
    TestPlayHead head;
    head.set (120.0, false);
    processor.setPlayHead (&head);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // RATES 4 and DELAYTIME 6 each stand for one beat, as the expectations show. At 120 bpm that
    // is 60 / 120 = 0.5 s.
    setParameter (processor, "RATES", 4.0f);
    setParameter (processor, "DELAYTIME", 6.0f);
    setParameter (processor, "DELAYSYNC", 1.0f);
    render (processor, buffer, midi);
    EXPECT_NEAR (processor.syncedLfoPeriod, 0.5f, 1e-6f) << "one beat at 120 bpm";
    EXPECT_NEAR (processor.lastDelayTime, 0.5f, 1e-6f) << "one beat at 120 bpm";

    // A tempo change recomputes both.
    head.set (60.0, false);
    // At 60 bpm one beat is 60 / 60 = 1.0 s, picked up on the next block without preparing again.
    render (processor, buffer, midi);
    EXPECT_NEAR (processor.syncedLfoPeriod, 1.0f, 1e-6f);
    EXPECT_NEAR (processor.lastDelayTime, 1.0f, 1e-6f);

    // Free delay time ignores the tempo.
    setParameter (processor, "DELAYSYNC", 0.0f);
    // With sync off the delay time is DELAYTIMEC in seconds, so 0.3 s holds even at 200 bpm.
    setParameter (processor, "DELAYTIMEC", 0.3f);
    render (processor, buffer, midi);
    EXPECT_NEAR (processor.lastDelayTime, 0.3f, 1e-6f);
    head.set (200.0, false);
    render (processor, buffer, midi);
    EXPECT_NEAR (processor.lastDelayTime, 0.3f, 1e-6f);
    processor.setPlayHead (nullptr);
}

TEST (TestSynthAudioProcessor, StoppingTheTransportReleasesNotes)
{
    TestSynthAudioProcessor processor;
    TestPlayHead head;
    // The transport is playing here, and it stops later in the test.
    head.set (120.0, true);
    processor.setPlayHead (&head);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    render (processor, buffer, midi);

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 0);
    render (processor, buffer, midi);
    // A second block lets the notes get under way; MIDI was cleared after the first, so this block
    // carries no events.
    render (processor, buffer, midi);
    ASSERT_TRUE (anyVoiceHolding (processor));

    // The transport changes from playing to stopped; the next block must have moved every voice
    // out of its holding stages.
    head.set (120.0, false);
    render (processor, buffer, midi);
    EXPECT_FALSE (anyVoiceHolding (processor));
    processor.setPlayHead (nullptr);
}

TEST (TestSynthAudioProcessor, ListenerDoesNothingForHugeBlocks)
{
    TestSynthAudioProcessor processor;
    // Prepared with 4096-sample blocks. At this size a parameter change does nothing at the moment
    // it is made: the routing stays poly and no last-touched ID is recorded.
    processor.prepareToPlay (sampleRate, 4096);
    ASSERT_FALSE (processor.synth.synthesiser.monoRouting) << "poly by default";

    setParameter (processor, "MONOPOLYSLIDER", 0.0f);
    EXPECT_FALSE (processor.synth.synthesiser.monoRouting);
    EXPECT_TRUE (processor.getLastTouchedParameterID().isEmpty());

    // The mode still takes effect from the first block after the next preparation.
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    render (processor, buffer, midi);
    EXPECT_TRUE (processor.synth.synthesiser.monoRouting);
}

TEST (TestSynthAudioProcessor, ListenerRoutesModeChangesAndArpeggiatorValues)
{
    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    // MONOPOLYSLIDER 0 gives mono: one voice, with every voice out of poly mode and gliding from
    // the last note. A value of 1 restores eight voices without glide.
    setParameter (processor, "MONOPOLYSLIDER", 0.0f);
    EXPECT_EQ (processor.getLastTouchedParameterID(), "MONOPOLYSLIDER");
    EXPECT_TRUE (processor.synth.synthesiser.monoRouting);
    EXPECT_EQ (processor.synth.voiceCount.load(), 1);
    for (auto* voice : processor.synth.voices)
    {
        EXPECT_FALSE (voice->polyMode);
        EXPECT_TRUE (voice->oscData.glideFromLastNote);
    }

    setParameter (processor, "MONOPOLYSLIDER", 1.0f);
    EXPECT_FALSE (processor.synth.synthesiser.monoRouting);
    EXPECT_EQ (processor.synth.voiceCount.load(), 8);
    for (auto* voice : processor.synth.voices)
    {
        EXPECT_TRUE (voice->polyMode);
        EXPECT_FALSE (voice->oscData.glideFromLastNote);
    }

    setParameter (processor, "FILTERRES", 0.3f);
    EXPECT_EQ (processor.getLastTouchedParameterID(), "FILTERRES");

    // The six arpeggiator names only arrive from callers that name them.
    processor.parameterChanged ("pattern", 3.0f);
    processor.parameterChanged ("range", 2.0f);
    processor.parameterChanged ("speedSync", 7.0f);
    EXPECT_EQ (processor.arpControls.pattern.load(), 3.0f);
    EXPECT_EQ (processor.arpControls.range.load(), 2.0f);
    EXPECT_EQ (processor.arpControls.speedSync.load(), 7.0f);
    EXPECT_TRUE (processor.getLastTouchedParameterID().isEmpty()) << "not a tree parameter";
}

TEST (TestSynthAudioProcessor, ScopeFeedFollowsTheLastActiveVoiceWithoutAllocating)
{
    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    // 1.0 is the frequency the scope feed reports before any note has sounded.
    EXPECT_DOUBLE_EQ (processor.visualization.frequency.load(), 1.0);
    const auto reader = processor.visualization.attachReader(); // as an open scope does

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Pre-sizes the MIDI buffer, so anything written into it during the counted block fits without
    // growing it.
    midi.ensureSize (256);
    render (processor, buffer, midi);
    // Recorded after one silent block. The counted block must advance the ring by exactly one
    // block, wrapping at capacity: with a capacity of 2048 and a position of 1800, for example, it
    // would land at (1800 + 512) % 2048 = 264.
    const int before = processor.visualization.ringBuffer.getWritePosition();

    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
    {
        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0);
    }
    EXPECT_EQ (processor.visualization.ringBuffer.getWritePosition(),
               (before + blockSize) % processor.visualization.ringBuffer.getCapacity());
    // The note goes to voice 0, and the feed reports that voice's display frequency rather than
    // the initial 1.0.
    EXPECT_NEAR (processor.visualization.frequency.load(), processor.synth.voices[0]->getDisplayFrequency(),
                 1e-9);
    EXPECT_GT (processor.visualization.frequency.load(), 1.0);
}

TEST (TestSynthAudioProcessor, OutputIsFiniteAndTrimmed)
{
    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    // Clearing fadeRequested keeps the output dip from silencing the blocks measured here.
    processor.fadeRequested = false;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // A three-note chord at full velocity for 40 blocks, about 0.46 s. Every sample must be
    // finite, and the loudest must lie between 0.01 and full scale.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    float loudest = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        render (processor, buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        loudest = std::max (loudest, peak (buffer));
    }
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (loudest, 1.0f);
}

TEST (TestSynthAudioProcessor, StandaloneArpeggiatorFollowsTheFixedTempo)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TestSynthAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // The standalone's device clock reports time but no tempo.
    TestPlayHead head;
    head.set (juce::nullopt, false);
    processor.setPlayHead (&head);
    // At 48 kHz, half a beat at 120 bpm is a whole number of samples: 0.25 s × 48000 = 12000.
    processor.prepareToPlay (48000.0, blockSize);
    processor.arpeggiator.setSync (1.0f);
    processor.arpeggiator.setSpeedSync (4.0f); // half a beat per step
    processor.arpeggiator.setOn (1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    for (int b = 0; b < 4; ++b)
        render (processor, buffer, midi);
    EXPECT_EQ (processor.arpeggiator.getStepLength(), 12000) << "0.25 s at 120 bpm";
    processor.setPlayHead (nullptr);
}
TEST (TestSynthAudioProcessor, SwitchingDelaySyncClearsTheEchoes)
{
    // Two identical set-ups whose echo time does not depend on the sync switch (0.5 s either way):
    // only the clearing that the switch triggers tells them apart.
    auto echoEnergyAfterSwitch = [] (bool toggleSync)
    {
        TestSynthAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        // FXAMNT sets the echo level. DELAYTIME 6 is one beat, 0.5 s at the 120 bpm used without a
        // play head, and DELAYTIMEC 0.5 is 0.5 s in free mode, so toggling sync leaves the echo
        // time unchanged. The short RELEASE ends the dry note quickly, so what remains is mostly
        // echo.
        setParameter (processor, "FXAMNT", 0.4f);
        setParameter (processor, "DELAYTIME", 6.0f);
        setParameter (processor, "DELAYTIMEC", 0.5f);
        setParameter (processor, "RELEASE", 0.034f);
        processor.fadeRequested = false;

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Preparation replays every parameter, the sync switch included, so the echo path starts with
        // a clean-up fade of about a third of a second: let it finish first.
        for (int b = 0; b < 40; ++b)
            render (processor, buffer, midi);

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        // The note stops at sample 2000 of the same block, about 45 ms after it starts.
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2000);
        for (int b = 0; b < 8; ++b) // the note sounds and stops: echoes are in flight
            render (processor, buffer, midi);

        if (toggleSync)
            setParameter (processor, "DELAYSYNC", 1.0f);

        double energy = 0.0;
        for (int b = 0; b < 60; ++b)
        {
            render (processor, buffer, midi);
            // The first 21 blocks after the switch are skipped, so that only the echoes left once
            // the switch has had time to act are summed.
            if (b > 20)
                energy += buffer.getRMSLevel (0, 0, blockSize);
        }
        return energy;
    };

    const double kept = echoEnergyAfterSwitch (false);
    const double cleared = echoEnergyAfterSwitch (true);
    // The untouched run must still have audible echoes; otherwise a quiet toggled run would prove
    // nothing.
    ASSERT_GT (kept, 1e-3);
    EXPECT_LT (cleared, kept * 0.1);
}

TEST (TestSynthAudioProcessor, BlocksNeverAllocateWithEverythingOn)
{
    TestSynthAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setParameter (processor, "CONVAMNT", 1.0f);
    setParameter (processor, "FXAMNT", 0.3f);
    setParameter (processor, "REVAMNT", 0.5f);
    setParameter (processor, "REVTIME", 0.8f);
    setParameter (processor, "CHORUS", 1.0f);
    setParameter (processor, "DRIVE", 15.0f);
    setParameter (processor, "DRIFTAMNT", 0.5f);
    setParameter (processor, "VCFZ", 0.5f);
    setParameter (processor, "TIMINGZ", 0.0f);
    processor.chaosAmount = 0.5f;
    processor.arpeggiator.setOn (1.0f);
    processor.arpeggiator.setSync (0.0f);
    processor.arpeggiator.setRange (2.0f);
    // With ccMode 1, the controller events below run the parameter listener inside processBlock,
    // which puts it under the allocation count.
    processor.synth.ccMode = 1; // controllers move parameters, and so run the listener, on this thread

    TestPlayHead head;
    processor.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Pre-sizes the MIDI buffer, so the four events added per block never grow it.
    midi.ensureSize (2048);
    auto renderBlock = [&] (int block)
    {
        // The transport plays for blocks 0..39, stops for 40..79, and so on, so the counted blocks
        // 40..239 contain several starts and stops.
        head.set (128.0, (block / 40) % 2 == 0); // the transport starts and stops
        midi.clear();
        // Note-ons cycle through keys 48..71. The note-off key (block + 12) % 24 is the key turned
        // on 12 blocks earlier. Controllers range over 2..44 with values stepping by 37 modulo
        // 128, and the pitch wheel moves across its 14-bit range.
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 12) % 24), 17);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2 + block % 43, (block * 37) % 128), 70);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 977) % 16384), 90);
        buffer.clear();
        processor.processBlock (buffer, midi);
    };

    for (int b = 0; b < 40; ++b) // warm up: voice stealing, the speaker's response load
        renderBlock (b);
    // Gives work begun during the warm-up, such as the speaker's response load, time to finish
    // before counting starts.
    juce::Thread::sleep (200);

    AllocationCounter counter;
    for (int b = 40; b < 240; ++b)
        renderBlock (b);
    EXPECT_EQ (counter.getCount(), 0);
    processor.setPlayHead (nullptr);
}

TEST (TestSynthAudioProcessor, FixedVelocityRestoredBeforeTheFirstBlockIsApplied)
{
    TestSynthAudioProcessor processor;
    // Set before prepareToPlay: the first block must already apply fixed velocity to every voice
    // and to the arpeggiator. Changing it back to 1 takes effect on the next block without
    // preparing again.
    processor.velocityMode = 0; // as a restored session says
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    render (processor, buffer, midi);
    for (auto* voice : processor.synth.voices)
        EXPECT_FALSE (voice->oscData.velocityOn);
    EXPECT_EQ (processor.arpeggiator.getVelocity(), Arpeggiator::maxVelocity);
    EXPECT_FALSE (processor.arpeggiator.isVelocitySensitive());

    processor.velocityMode = 1;
    render (processor, buffer, midi);
    for (auto* voice : processor.synth.voices)
        EXPECT_TRUE (voice->oscData.velocityOn);
}

//==================================================================================================
TEST (TestSynthAudioProcessor, SustainPedalHoldsReleasedKeysThroughSilentBlocks)
{
    // Pedal down, key down, key up: the note rings on (the arpeggiator's All Notes Off on its own
    // channel must not lift the player's pedal) until the pedal goes up.
    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.fadeRequested = false;
    // A full sustain level, so the held note stays loud for the whole time the pedal is down.
    setParameter (processor, "SUSTAIN", 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    // The pedal (controller 64, value 127) goes down at sample 0, before the note-on at sample 10.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 10);
    render (processor, buffer, midi);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    for (int b = 0; b < 60; ++b) // 0.7 s of pedal-held sound
        render (processor, buffer, midi);
    EXPECT_TRUE (anyVoiceHolding (processor));
    EXPECT_GT (peak (buffer), 0.01f);

    // Pedal up. Within 20 blocks, about 0.23 s, every voice must have left its holding stages and
    // the output must have faded below 1e-4.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    for (int b = 0; b < 20; ++b)
        render (processor, buffer, midi);
    EXPECT_FALSE (anyVoiceHolding (processor));
    EXPECT_LT (peak (buffer), 1.0e-4f);
}

TEST (TestSynthAudioProcessor, ChannelModeMessagesAreNeverLearntOrMapped)
{
    struct Case
    {
        const char* name;
        bool learn;
        int ccMode;
    };
    // Learn mode, the default map and a custom map: none of them may let All Notes Off, All Sound
    // Off or controller 121 move a parameter or change the map.
    const Case cases[] = { { "learn", true, 0 }, { "default map", false, 1 }, { "custom map", false, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestSynthAudioProcessor processor;
        processor.synth.setCCMapSaveFile (juce::File::createTempFile ("cc"));
        processor.prepareToPlay (sampleRate, blockSize);
        processor.fadeRequested = false;

        // Position of LFOMOD in the parameter ID list; the assertion stops the test if the ID lies
        // outside the map's range.
        const int lfoDepthIndex =
            (int) (std::find (iParametri.begin(), iParametri.end(), "LFOMOD") - iParametri.begin());
        ASSERT_LT (lfoDepthIndex, VireoParameters::numParameters);
        // Only the custom-map case assigns controller 123, the All Notes Off number, to LFOMOD, so
        // that mapping must be ignored.
        processor.synth.ccMap.set (lfoDepthIndex, c.ccMode == 2 ? 123 : MidiCCMap::unassigned);
        setParameter (processor, "LFOMOD", 0.5f); // now the last-touched parameter
        // The raw value after the 0.5 write; it must be exactly the same after all the
        // channel-mode messages.
        const float before = processor.rawValue ("LFOMOD")->load();
        processor.synth.midiLearn = c.learn;
        processor.synth.ccMode = c.ccMode;

        // A phrase played and released (the arpeggiator closes it with an All Notes Off), the
        // player's own channel-mode messages, then silent blocks.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        render (processor, buffer, midi);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 5);
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 6);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 121, 0), 7);
        for (int b = 0; b < 10; ++b)
            render (processor, buffer, midi);

        EXPECT_EQ (processor.rawValue ("LFOMOD")->load(), before);
        EXPECT_EQ (processor.synth.ccMap.get (lfoDepthIndex), c.ccMode == 2 ? 123 : MidiCCMap::unassigned);
        // The map must not even be flagged as changed, so that nothing is saved.
        EXPECT_FALSE (processor.synth.ccMapChanged.load());
    }
}

TEST (TestSynthAudioProcessor, LearnedControllersAreKeptWhenTheProgramQuitsWhileLearning)
{
    // Learn on, a controller learnt, the program closed before learn is switched off: the map file
    // holds the controller. A map that did not change is not written.
    for (const bool learnSomething : { true, false })
    {
        SCOPED_TRACE (learnSomething);
        // createTempFile only names a file and does not create it, so the file exists only if the
        // processor writes it.
        const auto file = juce::File::createTempFile ("cc");
        {
            TestSynthAudioProcessor processor;
            processor.synth.setCCMapSaveFile (file);
            processor.prepareToPlay (sampleRate, blockSize);
            processor.synth.midiLearn = true;
            // DRIVE is the last touched parameter, so controller 74 sent while learning is
            // attached to DRIVE.
            setParameter (processor, "DRIVE", 2.0f); // the parameter touched last
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            if (learnSomething)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
            render (processor, buffer, midi);
            processor.timerCallback(); // the timer's rule: nothing is saved while learning
            EXPECT_FALSE (file.exists());
        }
        // The processor has been destroyed by this point. The file holds controller 74 for DRIVE
        // only when something was learnt; otherwise no file was written and readFile fails.
        const int driveIndex =
            (int) (std::find (iParametri.begin(), iParametri.end(), "DRIVE") - iParametri.begin());
        MidiCCMap saved;
        EXPECT_EQ (saved.readFile (file), learnSomething);
        if (learnSomething)
            EXPECT_EQ (saved.get (driveIndex), 74);
        file.deleteFile();
    }
}

TEST (TestSynthAudioProcessor, OutputDipRunsInAudioTimeWithoutTheTimer)
{
    // No message loop runs here, as in an offline bounce: the dip must still fall, hold and end, at
    // the same samples whatever the block size. A second processor without the dip is the reference.
    constexpr double rate = 48000.0;
    for (const int block : { 64, 512, 4096 })
    {
        SCOPED_TRACE (block);
        std::vector<float> out[2];
        size_t requestedAt = 0;
        for (int dipped = 0; dipped < 2; ++dipped)
        {
            TestSynthAudioProcessor processor;
            // The chorus is set to zero, so that the reference and dipped runs differ only where
            // the dip acts.
            processor.chorus.set (0.0f);
            processor.prepareToPlay (rate, block);
            // The request that preparation leaves is cleared, so the only dip is the one requested
            // half-way through.
            processor.fadeRequested = false;

            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
            // Just over 1.1 s of blocks. For 512-sample blocks that is ceil(52800 / 512) = 104
            // blocks, with the request at block 52, which is sample 26624.
            const int blocks = (int) std::ceil (1.1 * rate / block);
            for (int b = 0; b < blocks; ++b)
            {
                if (b == blocks / 2)
                {
                    requestedAt = out[dipped].size();
                    // Only the second run requests the dip. Both runs set requestedAt at the same
                    // block, so the windows line up sample for sample.
                    processor.fadeRequested = dipped == 1;
                }
                render (processor, buffer, midi);
                out[dipped].insert (out[dipped].end(), buffer.getReadPointer (0),
                                    buffer.getReadPointer (0) + block);
            }
        }

        // Converts seconds after the request into a sample index: for example, 0.0705 s at 48 kHz
        // is requestedAt + 3384.
        const auto at = [&] (double seconds) { return (size_t) ((double) requestedAt + seconds * rate); };
        const auto peakOf = [&] (const std::vector<float>& x, double from, double to)
        {
            float p = 0.0f;
            for (size_t i = at (from); i < at (to); ++i)
                p = std::max (p, std::abs (x[i]));
            return p;
        };
        std::vector<float> difference (out[0].size());
        for (size_t i = 0; i < difference.size(); ++i)
            difference[i] = out[1][i] - out[0][i];

        const float level = peakOf (out[0], 0.0, 0.5);
        ASSERT_GT (level, 0.01f);
        EXPECT_GT (peakOf (out[1], 0.0, 0.02), 0.5f * peakOf (out[0], 0.0, 0.02)) << "falls over 70 ms";
        EXPECT_EQ (peakOf (out[1], 0.0705, 0.1995), 0.0f) << "silent for 0.13 s";
        // After 0.271 s the dipped run must match the reference within 1 % of the reference level,
        // which shows that the dip has fully ended.
        EXPECT_LT (peakOf (difference, 0.271, 0.5), 0.01f * level) << "back after 0.27 s";
    }
}

TEST (TestSynthAudioProcessor, ChorusSwitchLevelAndSoundAgreeWithoutAWindow)
{
    // Without the chorus the two output channels are identical; with it they differ.
    const auto sideLevel = [] (TestSynthAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        double side = 0.0;
        for (int b = 0; b < 30; ++b)
        {
            render (processor, buffer, midi);
            if (b >= 20)
                for (int i = 0; i < blockSize; ++i)
                    side += std::abs (buffer.getSample (0, i) - buffer.getSample (1, i));
        }
        processor.reset();
        return side;
    };
    // The switch is the CHORUS parameter's position; the level that plays is read from the preset
    // settings.
    const auto chorusSwitch = [] (TestSynthAudioProcessor& processor)
    { return processor.apvts.getParameter ("CHORUS")->getValue(); };
    const auto playing = [] (TestSynthAudioProcessor& processor)
    { return processor.getPresetSettings().chorus; };
    // A folder next to a temp file name, in the system temp directory; it is deleted at the end of
    // the test.
    const auto temp = juce::File::createTempFile ("").getSiblingFile ("vireo-chorus-test");
    temp.createDirectory();
    // Writes a minimal preset containing only a Chorus entry with the given level.
    const auto presetWithChorus = [&] (const char* value)
    {
        const auto file = temp.getChildFile (juce::String ("Chorus ") + value + ".tovu");
        file.replaceWithText (juce::String (R"(<?xml version="1.0" encoding="ISO8859-1"?>)") +
                              "\r\n<VRSY01>\r\n" + R"(<PARAM id="Chorus"  value=")" + value +
                              "\"/> \r\n</VRSY01>");
        return file;
    };

    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.fadeRequested = false;

    // A preset's chorus: the switch says On and the preset's level plays.
    ASSERT_TRUE (processor.loadState (presetWithChorus ("0.3")));
    EXPECT_EQ (chorusSwitch (processor), 1.0f);
    const double presetSide = sideLevel (processor);
    EXPECT_GT (presetSide, 0.01);
    EXPECT_FLOAT_EQ (playing (processor), 0.3f);

    // Host automation switches it off and on again; On brings the preset's level back.
    setParameter (processor, "CHORUS", 0.0f);
    EXPECT_EQ (sideLevel (processor), 0.0);
    EXPECT_EQ (playing (processor), 0.0f);
    setParameter (processor, "CHORUS", 1.0f);
    // The sweep is not repeated exactly from one note to the next, so the level only has to match
    // within ±50 %.
    EXPECT_NEAR (sideLevel (processor), presetSide, 0.5 * presetSide);
    EXPECT_FLOAT_EQ (playing (processor), 0.3f);

    // A preset without chorus switches it off; switched on, it plays at full level.
    ASSERT_TRUE (processor.loadState (presetWithChorus ("0")));
    EXPECT_EQ (chorusSwitch (processor), 0.0f);
    EXPECT_EQ (sideLevel (processor), 0.0);
    setParameter (processor, "CHORUS", 1.0f);
    // The switched-on level of 1.0 spreads the channels further apart than the preset's 0.3 did.
    EXPECT_GT (sideLevel (processor), presetSide);
    EXPECT_FLOAT_EQ (playing (processor), 1.0f);

    // What is saved is what plays: a preset's chorus switched off is saved off.
    ASSERT_TRUE (processor.loadState (presetWithChorus ("0.3")));
    setParameter (processor, "CHORUS", 0.0f);
    sideLevel (processor);
    const auto saved = processor.saveState (temp.getChildFile ("Saved.tovu"));
    TestSynthAudioProcessor loaded;
    ASSERT_TRUE (loaded.loadState (saved));
    EXPECT_EQ (chorusSwitch (loaded), 0.0f);
    EXPECT_EQ (playing (loaded), 0.0f);

    // A restored state sets switch and level together, and remembers the level of a switched-off
    // chorus.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_TRUE (loaded.loadState (presetWithChorus ("0.8")));
    loaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (chorusSwitch (loaded), 0.0f);
    EXPECT_EQ (playing (loaded), 0.0f);
    setParameter (loaded, "CHORUS", 1.0f);
    EXPECT_FLOAT_EQ (playing (loaded), 0.3f);

    // The reverse case: a state with the chorus on at 0.3, restored over a preset without chorus,
    // plays at 0.3.
    setParameter (processor, "CHORUS", 1.0f);
    processor.getStateInformation (state);
    ASSERT_TRUE (loaded.loadState (presetWithChorus ("0")));
    loaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (chorusSwitch (loaded), 1.0f);
    EXPECT_FLOAT_EQ (playing (loaded), 0.3f);

    temp.deleteRecursively();
}

TEST (TestSynthAudioProcessor, SyncedArpeggiatorFollowsTheProcessorTempo)
{
    struct Case
    {
        const char* name;
        bool withHead;
        double hostBpm;
        // Half a beat at 48 kHz is 60 / bpm / 2 × 48000 samples: 12000 at 120 bpm, 16000 at 90,
        // and 4800 at the clamped 300.
        int expectedStep; // samples at 48 kHz, half a beat
    };
    const Case cases[] = {
        { "no play head: 120 bpm", false, 0.0, 12000 },
        { "host at 90 bpm", true, 90.0, 16000 },
        { "host at 400 bpm, held at 300", true, 400.0, 4800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestSynthAudioProcessor processor;
        TestPlayHead head;
        head.set (c.hostBpm, false);
        if (c.withHead)
            processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, blockSize);
        processor.arpeggiator.setSync (1.0f);
        processor.arpeggiator.setSpeedSync (4.0f);
        processor.arpeggiator.setOn (1.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        for (int b = 0; b < 4; ++b)
            render (processor, buffer, midi);
        EXPECT_EQ (processor.arpeggiator.getStepLength(), c.expectedStep);
        // Without a play head the tempo is 120; with one it is the host tempo clamped to 20..300.
        EXPECT_EQ (processor.tempoBpm, c.withHead ? juce::jlimit (20.0, 300.0, c.hostBpm) : 120.0);
        processor.setPlayHead (nullptr);
    }
}

TEST (TestSynthAudioProcessor, ControlsSetBeforePreparationAreHeardFromTheFirstBlock)
{
    // A note played in the very first block after preparation sounds like the same note played a
    // second later: no ramps of the level, mix, FM, drive or pump from old values. (The chorus is
    // off: its sweep alone moves a note's level by a few dB from one second to the next.)
    const auto firstTenthOfANote = [] (bool afterSilence)
    {
        TestSynthAudioProcessor processor;
        setParameter (processor, "VOLUME", -12.0f);
        setParameter (processor, "OSCMIX", 0.3f);
        setParameter (processor, "FM", 0.8f);
        setParameter (processor, "DRIVE", 12.0f);
        setParameter (processor, "SUSTAIN", 0.5f);
        // The chorus is set before preparation, as with the other controls.
        processor.chorus.set (0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.fadeRequested = false;

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // 90 blocks of silence, about 1.04 s, let any ramps from the initial values finish before
        // the note.
        if (afterSilence)
            for (int b = 0; b < 90; ++b)
                render (processor, buffer, midi);

        midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
        std::vector<double> levels;
        // Nine blocks of 512 samples, about 0.1 s of the note, measured block by block.
        for (int b = 0; b < 9; ++b)
        {
            render (processor, buffer, midi);
            levels.push_back (buffer.getRMSLevel (0, 0, blockSize));
        }
        return levels;
    };

    const auto fresh = firstTenthOfANote (false);
    const auto settled = firstTenthOfANote (true);
    for (size_t b = 0; b < fresh.size(); ++b)
    {
        SCOPED_TRACE (b);
        ASSERT_GT (settled[b], 1.0e-3);
        // Each block must match within 0.3 dB; a level ratio of 1.035, for example, is about 0.3
        // dB.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (fresh[b] / settled[b]), 0.0, 0.3);
    }
}

TEST (TestSynthAudioProcessor, SendsNoMidiBackToTheHost)
{
    // Played notes, controllers and the arpeggiator's own notes (and its All Notes Off) all stay
    // inside: a wrapper sends whatever is left in the buffer to the host.
    for (const bool arpeggiate : { false, true })
    {
        TestSynthAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processor.arpeggiator.setOn (arpeggiate ? 1.0f : 0.0f);
        // With sync off, the arpeggiator runs at its own rate rather than the tempo.
        processor.arpeggiator.setSync (0.0f);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 24; ++b)
        {
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3);
            if (b == 5)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 10);
            if (b == 12)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 7);
            buffer.clear();
            processor.processBlock (buffer, midi);
            // After every block the MIDI buffer must be empty, whether the arpeggiator is on or
            // off.
            EXPECT_TRUE (midi.isEmpty())
                << (arpeggiate ? "arpeggiator on" : "arpeggiator off") << ", block " << b;
        }
    }
}
