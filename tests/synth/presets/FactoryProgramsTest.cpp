// The host's program list of the synthesizer is its factory presets, and choosing a program plays
// that preset.
#include "synth/presets/FactoryPrograms.h"

#include "helpers/FactoryPresetFiles.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Resolves the factory preset packs two folders above the test data folder, under factory/presets;
// every index check below is made against this root.
const juce::File factoryPresets = juce::File (VIREO_TEST_DATA_DIR)
                                      .getParentDirectory()
                                      .getParentDirectory()
                                      .getChildFile ("factory/presets");
} // namespace

TEST (FactoryPrograms, ListEveryFactoryPresetOnceInPackOrder)
{
    // The helper's list sets the expected program order, and FactoryPrograms must match it index
    // for index.
    const auto files = testhelpers::factoryPresetFiles (factoryPresets);
    ASSERT_FALSE (files.empty());
    // This is an ASSERT, not an EXPECT, because the loop indexes files by program number and would
    // read past the vector if the counts differed.
    ASSERT_EQ (FactoryPrograms::count(), (int) files.size());

    juce::StringArray names;
    for (int i = 0; i < FactoryPrograms::count(); ++i)
    {
        SCOPED_TRACE (files[(size_t) i].getFullPathName());
        EXPECT_EQ (FactoryPrograms::file (i, factoryPresets), files[(size_t) i]);
        // file and indexOf must undo each other for every program.
        EXPECT_EQ (FactoryPrograms::indexOf (files[(size_t) i], factoryPresets), i);

        // "PACK / Preset": the pack without its number, then the preset's name.
        const auto pack = files[(size_t) i].getParentDirectory().getFileName();
        // For example, "03 PADS/Glass.tovu" must be named "PADS / Glass", because
        // fromFirstOccurrenceOf drops everything up to and including the first space of the pack
        // folder.
        EXPECT_EQ (FactoryPrograms::name (i), pack.fromFirstOccurrenceOf (" ", false, false) + " / " +
                                                  files[(size_t) i].getFileNameWithoutExtension());
        names.addIfNotAlreadyThere (FactoryPrograms::name (i));
    }
    // addIfNotAlreadyThere skips repeats, so a shorter array means two presets gave the same name.
    EXPECT_EQ (names.size(), FactoryPrograms::count()) << "two programs share a name";

    // A file outside the factory packs maps to -1, and an index one past the end maps to a
    // default-constructed File.
    EXPECT_EQ (FactoryPrograms::indexOf (factoryPresets.getChildFile ("USER/Mine.tovu"), factoryPresets), -1);
    EXPECT_EQ (FactoryPrograms::file (FactoryPrograms::count(), factoryPresets), juce::File());
}

TEST (FactoryPrograms, ChoosingAProgramLoadsItsPresetFromTheDataFolder)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int index = FactoryPrograms::count() - 1; // a preset of the last pack, not the start-up one
    const auto source = FactoryPrograms::file (index, factoryPresets);
    // The processor loads from presetRoot() rather than from the source tree, so the preset is
    // copied there only when it is missing; an installed file that already exists is used as it
    // is.
    const auto installed = FactoryPrograms::file (index, FactoryPrograms::presetRoot());
    if (!installed.existsAsFile())
    {
        ASSERT_TRUE (installed.getParentDirectory().createDirectory());
        ASSERT_TRUE (source.copyFileTo (installed));
    }

    TestSynthAudioProcessor chosen, loaded;
    // This premise makes the check below meaningful: a processor already on this program would
    // pass without setCurrentProgram doing anything.
    ASSERT_NE (chosen.getCurrentProgram(), index);
    chosen.setCurrentProgram (index);
    // The reference processor loads the same installed file directly, and every parameter of the
    // chosen one must then equal it exactly.
    ASSERT_TRUE (loaded.loadState (installed));

    EXPECT_EQ (chosen.getCurrentProgram(), index);
    EXPECT_EQ (chosen.getCurrentPreset(), installed);
    for (int i = 0; i < chosen.getParameters().size(); ++i)
        EXPECT_EQ (chosen.getParameters()[i]->getValue(), loaded.getParameters()[i]->getValue())
            << chosen.getParameters()[i]->getName (30);
}
