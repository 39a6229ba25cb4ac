// The tuning entries of the player's menu: the active tuning's name, standard tuning and the MPE
// switch, found by their text and run through their own actions.
#include "synth/editor/PlayerMenu.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Built from the test data directory, two levels up and into the factory tunings folder.
const juce::File factoryScale = juce::File (VIREO_TEST_DATA_DIR)
                                    .getParentDirectory()
                                    .getParentDirectory()
                                    .getChildFile ("factory/settings/tunings/19-tone equal.scl");

// Builds the menu afresh on each call, so the result reflects the processor's current state;
// returns a copy of the first item, in iteration order, whose text starts with textStart, or
// nullopt if there is none.
std::optional<juce::PopupMenu::Item> findItem (TestSynthAudioProcessor& processor, juce::Component& owner,
                                               const juce::String& textStart)
{
    auto menu = PlayerMenu::build (processor, owner);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text.startsWith (textStart))
            return it.getItem();
    return std::nullopt;
}
} // namespace

TEST (TuningMenuSection, ShowsTheTuningAndSwitchesItAndMpe)
{
    // Built with an empty File.
    TestSynthAudioProcessor processor (juce::File{});
    juce::Component owner;

    auto name = findItem (processor, owner, "Tuning: ");
    ASSERT_TRUE (name.has_value());
    EXPECT_EQ (name->text, "Tuning: Standard tuning");
    // The name entry is shown but disabled, so it only labels.
    EXPECT_FALSE (name->isEnabled);
    for (const auto* text : { "Load scale", "Load keyboard map" })
    {
        const auto load = findItem (processor, owner, text);
        ASSERT_TRUE (load.has_value()) << text;
        // Both load entries must be enabled and carry an action.
        EXPECT_TRUE (load->isEnabled && load->action != nullptr) << text;
    }
    auto standard = findItem (processor, owner, "Standard tuning");
    ASSERT_TRUE (standard.has_value());
    EXPECT_TRUE (standard->isTicked);

    // Loading a scale renames the entry after the file and unticks Standard tuning.
    ASSERT_TRUE (processor.tuning.loadScaleFile (factoryScale).wasOk());
    EXPECT_EQ (findItem (processor, owner, "Tuning: ")->text, "Tuning: 19-tone equal");
    standard = findItem (processor, owner, "Standard tuning");
    EXPECT_FALSE (standard->isTicked);
    ASSERT_TRUE (standard->isEnabled && standard->action != nullptr);
    // Running the item's own action returns to standard tuning and clears the synth's published
    // tuning.
    standard->action();
    EXPECT_TRUE (processor.tuning.isStandardTuning());
    EXPECT_EQ (processor.synth.tuning.getPublished(), nullptr);

    auto mpe = findItem (processor, owner, "MPE");
    ASSERT_TRUE (mpe.has_value());
    EXPECT_FALSE (mpe->isTicked);
    // A copied item keeps its old tick, so the menu is rebuilt after each action; the second
    // action turns MPE off in the synth.
    mpe->action();
    EXPECT_TRUE (processor.tuning.isMpeEnabled());
    EXPECT_TRUE (findItem (processor, owner, "MPE")->isTicked);
    findItem (processor, owner, "MPE")->action();
    EXPECT_FALSE (processor.synth.mpeEnabled.load());
}
