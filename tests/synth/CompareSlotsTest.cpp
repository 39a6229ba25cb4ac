// A/B compare on a real processor: each slot plays back exactly, with or without a window; copies
// both ways; both slots in the host state; a preset saved while B plays is B; switching while a
// note plays makes no step larger than either sound makes by itself.
#include "helpers/TempFolder.h"
#include "synth/editor/PluginEditor.h"
#include "synth/PluginProcessor.h"
#include "synth/SoundSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Gives every parameter and every other setting of the sound a new value drawn from seed (legal
// values only: each control can show it).
void shapeSound (TestSynthAudioProcessor& p, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
    }
    p.chorus.setLevelWhenOn (0.1f + 0.9f * random.nextFloat());
    p.lfoFadeTime = random.nextFloat();
    p.chaosAmount = 0.65f * random.nextFloat();
    p.arpeggiator.setOn ((float) random.nextInt (2));
    p.arpeggiator.setSync ((float) random.nextInt (2));
    p.arpeggiator.setSpeed (random.nextFloat());
    p.arpeggiator.setSpeedSync ((float) random.nextInt (10));
    p.arpeggiator.setPattern ((float) random.nextInt (3)); // the strip shows Up, Down and Up-Down
    p.arpeggiator.setRange ((float) random.nextInt (3));
}

SoundSnapshot soundOf (const TestSynthAudioProcessor& p)
{
    return SoundSnapshot::capture (p);
}

void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Two sounds that differ in every value; A is active again afterwards.
struct TwoSounds
{
    SoundSnapshot a, b;
};
TwoSounds shapeBothSlots (TestSynthAudioProcessor& p)
{
    TwoSounds sounds;
    shapeSound (p, 1);
    sounds.a = soundOf (p);
    p.compareSlots.compare();
    shapeSound (p, 2);
    sounds.b = soundOf (p);
    p.compareSlots.compare();
    pump();
    return sounds;
}

void expectSameSound (const SoundSnapshot& got, const SoundSnapshot& want, float tolerance = 0.0f)
{
    ASSERT_EQ (got.parameters.size(), want.parameters.size());
    for (size_t i = 0; i < got.parameters.size(); ++i)
        EXPECT_NEAR (got.parameters[i], want.parameters[i], tolerance) << "parameter " << i;
    const auto& g = got.settings;
    const auto& w = want.settings;
    EXPECT_NEAR (g.chorus, w.chorus, tolerance);
    EXPECT_NEAR (g.lfoFade, w.lfoFade, tolerance);
    EXPECT_NEAR (g.chaos, w.chaos, tolerance);
    EXPECT_NEAR (g.arpSpeed, w.arpSpeed, tolerance);
    EXPECT_EQ (g.arpOn, w.arpOn);
    EXPECT_EQ (g.arpSync, w.arpSync);
    EXPECT_EQ (g.arpSpeedSync, w.arpSpeedSync);
    EXPECT_EQ (g.arpPattern, w.arpPattern);
    EXPECT_EQ (g.arpRange, w.arpRange);
}
} // namespace

TEST (CompareSlots, EachSlotPlaysBackExactlyWithOrWithoutAWindow)
{
    for (const bool window : { false, true })
    {
        SCOPED_TRACE (window ? "window open" : "no window");
        TestSynthAudioProcessor p;
        std::unique_ptr<juce::AudioProcessorEditor> editor (window ? p.createEditorIfNeeded() : nullptr);
        pump();

        shapeSound (p, 1);
        const auto a = soundOf (p);
        p.compareSlots.compare();
        EXPECT_EQ (p.compareSlots.getActive(), CompareSlots::slotB);
        EXPECT_EQ (soundOf (p), a); // B starts as a copy of A

        shapeSound (p, 2);
        const auto b = soundOf (p);
        ASSERT_NE (a, b);
        for (int round = 0; round < 2; ++round)
        {
            p.compareSlots.compare();
            pump();
            EXPECT_EQ (p.compareSlots.getActive(), CompareSlots::slotA);
            expectSameSound (soundOf (p), a);
            p.compareSlots.compare();
            pump();
            EXPECT_EQ (p.compareSlots.getActive(), CompareSlots::slotB);
            expectSameSound (soundOf (p), b);
        }
    }
}

TEST (CompareSlots, EachSlotKeepsItsOwnUndo)
{
    TestSynthAudioProcessor p;
    const auto sounds = shapeBothSlots (p);
    auto* cutoff = p.apvts.getParameter ("FILTERFREQ");
    auto edit = [&] (float value)
    {
        cutoff->beginChangeGesture();
        cutoff->setValueNotifyingHost (value);
        cutoff->endChangeGesture();
    };

    // Each slot's history starts here.
    p.editHistory.clear();
    p.compareSlots.compare();
    p.editHistory.clear();
    p.compareSlots.compare();

    edit (0.25f); // in A
    p.compareSlots.compare();
    EXPECT_FALSE (p.editHistory.canUndo()); // B has not been edited
    edit (0.75f);
    p.compareSlots.compare();
    ASSERT_TRUE (p.editHistory.undo());
    expectSameSound (soundOf (p), sounds.a);
    EXPECT_FALSE (p.editHistory.canUndo());
    p.compareSlots.compare();
    ASSERT_TRUE (p.editHistory.undo());
    expectSameSound (soundOf (p), sounds.b);
}

TEST (CompareSlots, CopiesGoBothWays)
{
    struct Case
    {
        const char* name;
        CompareSlots::Slot from, to, playing;
    };
    const Case cases[] = {
        { "A to B while A plays", CompareSlots::slotA, CompareSlots::slotB, CompareSlots::slotA },
        { "A to B while B plays", CompareSlots::slotA, CompareSlots::slotB, CompareSlots::slotB },
        { "B to A while A plays", CompareSlots::slotB, CompareSlots::slotA, CompareSlots::slotA },
        { "B to A while B plays", CompareSlots::slotB, CompareSlots::slotA, CompareSlots::slotB },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestSynthAudioProcessor p;
        const auto sounds = shapeBothSlots (p);
        const auto& source = c.from == CompareSlots::slotA ? sounds.a : sounds.b;
        if (c.playing != p.compareSlots.getActive())
            p.compareSlots.compare();

        p.compareSlots.copy (c.from, c.to);
        EXPECT_EQ (p.compareSlots.getActive(), c.playing);
        expectSameSound (p.compareSlots.getSound (CompareSlots::slotA), source);
        expectSameSound (p.compareSlots.getSound (CompareSlots::slotB), source);
        p.compareSlots.compare();
        expectSameSound (soundOf (p), source);
        p.compareSlots.compare();
        expectSameSound (soundOf (p), source);
    }

    // Copying over the sound that plays is an edit the player can take back.
    TestSynthAudioProcessor p;
    const auto sounds = shapeBothSlots (p);
    p.compareSlots.copyBToA();
    expectSameSound (soundOf (p), sounds.b);
    ASSERT_TRUE (p.editHistory.undo());
    expectSameSound (soundOf (p), sounds.a);
}

TEST (CompareSlots, BothSlotsAndTheActiveOneTravelInTheHostState)
{
    TestSynthAudioProcessor saved;
    const auto sounds = shapeBothSlots (saved);
    for (const auto active : { CompareSlots::slotA, CompareSlots::slotB })
    {
        SCOPED_TRACE (CompareSlots::nameOf (active).toRawUTF8());
        if (saved.compareSlots.getActive() != active)
            saved.compareSlots.compare();
        juce::MemoryBlock state;
        saved.getStateInformation (state);

        TestSynthAudioProcessor restored (juce::File{});
        restored.setStateInformation (state.getData(), (int) state.getSize());
        const auto& playing = active == CompareSlots::slotA ? sounds.a : sounds.b;
        const auto& waiting = active == CompareSlots::slotA ? sounds.b : sounds.a;
        EXPECT_EQ (restored.compareSlots.getActive(), active);
        expectSameSound (soundOf (restored), playing, 1.0e-6f);
        restored.compareSlots.compare();
        expectSameSound (soundOf (restored), waiting, 1.0e-6f);

        // The slots do not leak into the parameter tree (the next state holds them once).
        EXPECT_FALSE (restored.apvts.state.getChildWithName (CompareSlots::stateType).isValid());
    }
}

TEST (CompareSlots, AStateWithoutSlotsRestoresItsSoundAsAWithBACopy)
{
    TestSynthAudioProcessor saved;
    shapeSound (saved, 3);
    const auto sound = soundOf (saved);
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    xml->deleteAllChildElementsWithTagName (CompareSlots::stateType);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    TestSynthAudioProcessor restored;
    restored.compareSlots.compare(); // whatever was compared before goes
    restored.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_EQ (restored.compareSlots.getActive(), CompareSlots::slotA);
    expectSameSound (soundOf (restored), sound, 1.0e-6f);
    restored.compareSlots.compare();
    expectSameSound (soundOf (restored), sound, 1.0e-6f);
}

TEST (CompareSlots, APresetSavedWhileBPlaysIsB)
{
    testhelpers::TempFolder folder;
    TestSynthAudioProcessor p;
    const auto sounds = shapeBothSlots (p);
    p.compareSlots.compare();
    const auto written = p.saveState (folder / "b.tovu");
    ASSERT_TRUE (written.existsAsFile());

    TestSynthAudioProcessor loaded (juce::File{});
    ASSERT_TRUE (loaded.loadState (written));
    auto want = sounds.b;
    auto got = soundOf (loaded);
    // Presets leave the output level as it is.
    const int volume = loaded.apvts.getParameter ("VOLUME")->getParameterIndex();
    got.parameters[(size_t) volume] = want.parameters[(size_t) volume];
    // A preset keeps the chorus level only while the chorus is on.
    if (loaded.chorus.amount() == 0.0f)
        got.settings.chorus = want.settings.chorus;
    expectSameSound (got, want, 1.0e-5f);
}

TEST (CompareSlots, SwitchingWhileANotePlaysMakesNoStepBeyondWhatEitherSoundMakes)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    TestSynthAudioProcessor p (juce::File{});
    p.setRandomSeed (7);
    auto set = [&p] (const char* id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    };
    // Two smooth sounds (triangles through the filter) that differ in level, mix, cutoff and
    // resonance: without smoothing a switch between them would jump by far more than they move.
    set ("OSC1WAVETYPE", 4.0f);
    set ("OSC2WAVETYPE", 4.0f);
    set ("FILTERFREQ", 500.0f);
    set ("VOLUME", -14.0f);
    set ("OSCMIX", 0.2f);
    p.compareSlots.compare();
    set ("FILTERFREQ", 2500.0f);
    set ("FILTERRES", 0.4f);
    set ("VOLUME", 0.0f);
    set ("OSCMIX", 0.8f);
    p.compareSlots.compare(); // A plays

    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Renders seconds of sound; returns the largest step between neighbouring samples of channel 0.
    auto largestStep = [&] (double seconds, bool noteOn = false)
    {
        float largest = 0.0f, previous = 0.0f;
        bool first = true;
        for (int done = 0; done < (int) (seconds * rate); done += blockSize)
        {
            juce::MidiBuffer midi;
            if (noteOn && done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
            buffer.clear();
            p.processBlock (buffer, midi);
            const float* samples = buffer.getReadPointer (0);
            for (int i = 0; i < blockSize; ++i)
            {
                if (!first)
                    largest = std::max (largest, std::abs (samples[i] - previous));
                previous = samples[i];
                first = false;
            }
        }
        return largest;
    };

    largestStep (0.6, true); // the start-up dip and the attack
    const float steadyA = largestStep (0.2);
    p.compareSlots.compare();
    const float switchToB = largestStep (0.1);
    largestStep (0.4);
    const float steadyB = largestStep (0.2);
    p.compareSlots.compare();
    const float switchToA = largestStep (0.1);

    ASSERT_GT (steadyA, 0.0f);
    ASSERT_GT (steadyB, 0.0f);
    const float limit = 1.25f * std::max (steadyA, steadyB);
    EXPECT_LE (switchToB, limit);
    EXPECT_LE (switchToA, limit);
}
