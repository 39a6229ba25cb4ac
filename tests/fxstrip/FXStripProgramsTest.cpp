// The effect strip's programs: named settings that leave the dry/wet mix (the bypass's control) alone.
#include "fxstrip/FXStripPrograms.h"

#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <gtest/gtest.h>

// Two programs must not share a name or an identical set of parameter values.
TEST (FXStripPrograms, EachProgramHasItsOwnNameAndSetting)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VireoFXStripAudioProcessor processor;
    ASSERT_GE (processor.getNumPrograms(), 2);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    juce::StringArray names;
    std::vector<std::vector<float>> settings;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        processor.setCurrentProgram (i);
        EXPECT_EQ (processor.getCurrentProgram(), i);
        // A repeated name is not added again, so any duplicate leaves the array shorter than the
        // program count checked at the end.
        names.addIfNotAlreadyThere (processor.getProgramName (i));

        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        // Each program's values are compared with every earlier one; the third program, for
        // example, is checked against the first and the second.
        for (const auto& earlier : settings)
            EXPECT_NE (values, earlier) << processor.getProgramName (i) << " sounds like an earlier program";
        settings.push_back (values);
    }
    EXPECT_EQ (names.size(), processor.getNumPrograms());
    // The index equal to the count is one past the last program and must give an empty name.
    EXPECT_TRUE (processor.getProgramName (processor.getNumPrograms()).isEmpty());
}

TEST (FXStripPrograms, DefaultRestoresEveryControlButTheMix)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VireoFXStripAudioProcessor processor;
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.37f);

    // Selecting program 1 first means program 0 is applied after a different program, not just
    // chosen again.
    processor.setCurrentProgram (1);
    processor.setCurrentProgram (0);
    for (auto* p : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
        // MIX must keep its 0.37, while every other control must be back at its exact default.
        EXPECT_EQ (p->getValue(), id == Global::mixParamID ? 0.37f : p->getDefaultValue()) << id;
    }

    // An index outside the list changes nothing.
    processor.setCurrentProgram (processor.getNumPrograms());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}
