// The player's tuning and MPE switch as the processor keeps them: loading files (and refusing bad
// ones without a change), the host state round trip, states without a tuning, and presets that
// never carry one.
#include "synth/engine/TuningTable.h"
#include "synth/PluginProcessor.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The factory tunings folder is reached by going two levels above the test data directory. Every
// test here needs the 19-tone scale and map to be present in that folder.
const juce::File factoryTunings = juce::File (VIREO_TEST_DATA_DIR)
                                      .getParentDirectory()
                                      .getParentDirectory()
                                      .getChildFile ("factory/settings/tunings");
const juce::File factoryScale = factoryTunings.getChildFile ("19-tone equal.scl");
const juce::File factoryMap = factoryTunings.getChildFile ("19-tone keyboard.kbm");

// Serialises the processor's host state and parses it back as XML. The result is null if the block
// is not in the XML binary form.
std::unique_ptr<juce::XmlElement> stateXml (TestSynthAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Copies state from one processor to another through getStateInformation and setStateInformation,
// the same path a host uses.
void copyState (TestSynthAudioProcessor& from, TestSynthAudioProcessor& to)
{
    juce::MemoryBlock block;
    from.getStateInformation (block);
    to.setStateInformation (block.getData(), (int) block.getSize());
}

// Returns the frequency the engine uses for a key. When no table is published, it falls back to
// 12-tone equal temperament at A4 = 440 Hz; for example, key 60 gives 440 · 2^(-9/12) ≈ 261.63 Hz.
// This lets standard and loaded tunings be compared key by key.
double publishedHz (TestSynthAudioProcessor& processor, int key)
{
    const auto* table = processor.synth.tuning.getPublished();
    return table != nullptr ? table->frequency (key) : 440.0 * std::exp2 ((key - 69) / 12.0);
}
} // namespace

TEST (PlayerTuning, FactoryScaleAndMapLoadAndDescribeThemselves)
{
    TestSynthAudioProcessor processor (juce::File{});
    EXPECT_TRUE (processor.tuning.isStandardTuning());
    EXPECT_EQ (processor.tuning.describe(), "Standard tuning");

    ASSERT_TRUE (processor.tuning.loadScaleFile (factoryScale).wasOk());
    EXPECT_EQ (processor.tuning.describe(), "19-tone equal");
    // The scale alone leaves middle C at its standard frequency, and each key above it rises by
    // one nineteenth of an octave.
    EXPECT_NEAR (publishedHz (processor, 60), 261.6256, 1.0e-9);
    EXPECT_NEAR (publishedHz (processor, 61), 261.6256 * std::exp2 (1.0 / 19.0), 1.0e-6);

    ASSERT_TRUE (processor.tuning.loadKeyboardMapFile (factoryMap).wasOk());
    EXPECT_EQ (processor.tuning.describe(), "19-tone equal, map: 19-tone keyboard");
    EXPECT_NEAR (publishedHz (processor, 69), 440.0, 1.0e-9);
    // Middle C is 14 steps of 19 below A4; the octave above A4 is 19 steps up.
    EXPECT_NEAR (publishedHz (processor, 60), 440.0 * std::exp2 (-14.0 / 19.0), 1.0e-6);
    EXPECT_NEAR (publishedHz (processor, 81), 880.0, 1.0e-6);

    processor.tuning.setStandardTuning();
    EXPECT_TRUE (processor.tuning.isStandardTuning());
    // Standard tuning publishes no table at all, which is why publishedHz falls back to its own
    // formula.
    EXPECT_EQ (processor.synth.tuning.getPublished(), nullptr);
}

TEST (PlayerTuning, RefusedFilesChangeNothing)
{
    testhelpers::TempFolder folder;
    TestSynthAudioProcessor processor (juce::File{});
    ASSERT_TRUE (processor.tuning.loadScaleFile (factoryScale).wasOk());
    // The pointer is kept so that each refusal can be checked to leave exactly this table
    // published, not a newly built equal one.
    const auto* table = processor.synth.tuning.getPublished();

    struct Case
    {
        const char* what;
        bool isMap;
        juce::String name;
        juce::MemoryBlock bytes;
    };
    // 4096 zero bytes. The same block serves as both a scale file and a map file.
    juce::MemoryBlock binary;
    binary.setSize (4096, true);
    // 200000 bytes of the character '1', far larger than any other case.
    juce::MemoryBlock huge;
    huge.setSize (200000);
    huge.fillWith ('1');
    // Copies the text without its terminating null byte.
    const auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };
    const Case cases[] = {
        { "binary scale", false, "zeros.scl", binary },
        { "huge scale", false, "huge.scl", huge },
        { "negative ratio", false, "negative.scl", text ("bad\n2\n-3/2\n2/1\n") },
        { "thousands of degrees", false, "many.scl", text ("many\n4000\n100.0\n") },
        { "map past the scale", true, "past.kbm", text ("2\n0\n127\n60\n60\n261.6\n0\n0\n40\n") },
        { "binary map", true, "zeros.kbm", binary },
        { "missing map", true, "", {} },
    };
    for (const auto& c : cases)
    {
        // The missing-map case has an empty name, so no file is written and the load is given a
        // path in the temp folder that does not exist.
        const auto file = folder.get().getChildFile (c.name.isNotEmpty() ? c.name : "missing.kbm");
        if (c.name.isNotEmpty())
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto result =
            c.isMap ? processor.tuning.loadKeyboardMapFile (file) : processor.tuning.loadScaleFile (file);
        // Each refusal must report failure with a message, and must leave both the description and
        // the published table pointer exactly as the scale load left them.
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << c.what;
        EXPECT_EQ (processor.tuning.describe(), "19-tone equal") << c.what;
        EXPECT_EQ (processor.synth.tuning.getPublished(), table) << c.what;
    }
}

TEST (PlayerTuning, TheHostStateCarriesTheTextsAndTheMpeSwitch)
{
    TestSynthAudioProcessor source (juce::File{});
    ASSERT_TRUE (source.tuning.loadScaleFile (factoryScale).wasOk());
    ASSERT_TRUE (source.tuning.loadKeyboardMapFile (factoryMap).wasOk());
    source.tuning.setMpeEnabled (true);

    // The files need not exist where the state is opened: their texts travel in it.
    TestSynthAudioProcessor target (juce::File{});
    copyState (source, target);
    EXPECT_EQ (target.tuning.describe(), "19-tone equal, map: 19-tone keyboard");
    EXPECT_TRUE (target.tuning.isMpeEnabled());
    // Every key from 0 to numKeys − 1 must give the same frequency in target and source, compared
    // exactly.
    for (int key = 0; key < TuningTable::numKeys; ++key)
        EXPECT_EQ (publishedHz (target, key), publishedHz (source, key)) << "key " << key;

    // The tuning child is taken out before the parameters are restored, and written once again.
    const auto again = stateXml (target);
    ASSERT_NE (again, nullptr);
    // Counts the children that carry the tuning tag. A count of two would mean the restored child
    // stayed in the parameter state and was then appended again.
    int tuningChildren = 0;
    for (auto* child : again->getChildIterator())
        tuningChildren += child->hasTagName (PlayerTuning::stateTag) ? 1 : 0;
    EXPECT_EQ (tuningChildren, 1);
}

TEST (PlayerTuning, StatesWithoutATuningAreAsBefore)
{
    // Nothing in use: no child at all, so the state is what it always was.
    TestSynthAudioProcessor plain (juce::File{});
    const auto xml = stateXml (plain);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName (PlayerTuning::stateTag), nullptr);

    // A state without one brings standard tuning and MPE off.
    TestSynthAudioProcessor tuned (juce::File{});
    ASSERT_TRUE (tuned.tuning.loadScaleFile (factoryScale).wasOk());
    tuned.tuning.setMpeEnabled (true);
    // Restoring a state without a tuning child clears the scale and the MPE switch that were set
    // before, rather than leaving them in place.
    copyState (plain, tuned);
    EXPECT_TRUE (tuned.tuning.isStandardTuning());
    EXPECT_FALSE (tuned.tuning.isMpeEnabled());
    EXPECT_EQ (tuned.synth.tuning.getPublished(), nullptr);
}

TEST (PlayerTuning, ADamagedTuningInAStateFallsBackToStandard)
{
    TestSynthAudioProcessor source (juce::File{});
    // Switching MPE on makes the state carry a tuning child even with standard tuning. The test
    // needs that child so it can damage it.
    source.tuning.setMpeEnabled (true);
    auto xml = stateXml (source);
    ASSERT_NE (xml, nullptr);
    auto* child = xml->getChildByName (PlayerTuning::stateTag);
    ASSERT_NE (child, nullptr);
    // A ratio of 0/0 makes the stored scale text unusable.
    child->setAttribute ("SCALE", "broken\n3\n0/0\n");
    child->setAttribute ("SCALENAME", "broken");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    TestSynthAudioProcessor target (juce::File{});
    ASSERT_TRUE (target.tuning.loadScaleFile (factoryScale).wasOk());
    // The target had the 19-tone scale loaded before; the damaged scale replaces it with standard
    // tuning, while the MPE switch from the same child is still restored.
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (target.tuning.isStandardTuning());
    EXPECT_TRUE (target.tuning.isMpeEnabled());
}

TEST (PlayerTuning, PresetsNeitherCarryNorChangeTheTuning)
{
    testhelpers::TempFolder folder;
    TestSynthAudioProcessor processor (juce::File{});
    ASSERT_TRUE (processor.tuning.loadScaleFile (factoryScale).wasOk());
    // The saved preset text must not mention the loaded scale by name.
    const auto saved = processor.saveState (folder.get().getChildFile ("Tuned.tovu"));
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (saved.loadFileAsString().contains ("19-tone"));

    ASSERT_TRUE (processor.tuning.loadKeyboardMapFile (factoryMap).wasOk());
    const auto* table = processor.synth.tuning.getPublished();
    // Loading the preset after the map was added keeps both scale and map, and the same table
    // object stays published.
    ASSERT_TRUE (processor.loadState (saved));
    EXPECT_EQ (processor.tuning.describe(), "19-tone equal, map: 19-tone keyboard");
    EXPECT_EQ (processor.synth.tuning.getPublished(), table);
}
