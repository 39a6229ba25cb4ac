// The nine settings that are not parameters, as presets and host states carry them: every value a
// control can show comes back as it was.
#include "synth/PluginProcessor.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

TEST (PresetSettings, EveryArpDivisionSurvivesPresetsAndStatesWithoutAWindow)
{
    // The division control runs 0 ("1/4d", the 1.5-beat step) to 9 ("1/64"); hostile values land on
    // the nearest step.
    struct Case
    {
        float stored, expected;
    };
    const Case cases[] = { { 0.0f, 0.0f }, { 1.0f, 1.0f },  { 4.0f, 4.0f }, { 9.0f, 9.0f },
                           { 0.2f, 0.0f }, { -3.0f, 0.0f }, { 12.0f, 9.0f } };
    testhelpers::TempFolder temp;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        TestSynthAudioProcessor source;
        source.arpControls.speedSync = c.stored;

        // A preset written and loaded by a processor without a window.
        const auto file = source.saveState (temp / "Division.tovu");
        ASSERT_TRUE (file.existsAsFile());
        TestSynthAudioProcessor loaded;
        loaded.arpControls.speedSync = 5.0f;
        ASSERT_TRUE (loaded.loadState (file));
        EXPECT_EQ (loaded.arpControls.speedSync.load(), c.expected);

        // The host state, restored into a new instance.
        juce::MemoryBlock state;
        source.getStateInformation (state);
        TestSynthAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.arpControls.speedSync.load(), c.expected);
        EXPECT_EQ (restored.getPresetSettings().arpSpeedSync, c.expected);
    }
}
