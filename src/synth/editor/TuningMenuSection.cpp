#include "synth/editor/PlayerMenu.h"

#include "common/Global.h"
#include "synth/PluginProcessor.h"

namespace
{
// The chooser open from this menu (one at a time; message thread).
std::unique_ptr<juce::FileChooser>& openChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}

// Where the choosers start: the installed example tunings, when they are there.
juce::File tuningFolder()
{
    const auto folder = juce::File (Global::settingsPathBase).getChildFile ("tunings");
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

using Loader = juce::Result (PlayerTuning::*) (const juce::File&);

void chooseAndLoad (TestSynthAudioProcessor& processor, juce::Component& owner, const juce::String& title,
                    const juce::String& patterns, Loader load)
{
    auto& chooser = openChooser();
    chooser = std::make_unique<juce::FileChooser> (title, tuningFolder(), patterns);
    chooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [&processor, load, title,
         safe = juce::Component::SafePointer<juce::Component> (&owner)] (const juce::FileChooser& fc)
        {
            const auto file = fc.getResult();
            // The chooser goes once it has returned (not from inside its own call).
            juce::MessageManager::callAsync ([] { openChooser().reset(); });
            if (file == juce::File())
                return;
            // A refused file changes nothing; the player is told why.
            if (auto loaded = (processor.tuning.*load) (file); loaded.failed())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                                        loaded.getErrorMessage(), "OK", safe.getComponent());
        });
}
} // namespace

namespace PlayerMenu
{
void addTuningSection (juce::PopupMenu& menu, TestSynthAudioProcessor& processor, juce::Component& owner)
{
    auto& tuning = processor.tuning;

    auto entry = [&menu] (const juce::String& text, bool enabled, std::function<void()> action, bool ticked)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (enabled);
        item.setTicked (ticked);
        if (action)
            item.setAction (std::move (action));
        menu.addItem (std::move (item));
    };

    // What plays now, where the player looks for it.
    entry ("Tuning: " + tuning.describe(), false, {}, false);
    entry (
        "Load scale" + juce::String::fromUTF8 ("\xe2\x80\xa6"), true,
        [&processor, &owner]
        { chooseAndLoad (processor, owner, "Load scale", "*.scl", &PlayerTuning::loadScaleFile); },
        false);
    entry (
        "Load keyboard map" + juce::String::fromUTF8 ("\xe2\x80\xa6"), true,
        [&processor, &owner] {
            chooseAndLoad (processor, owner, "Load keyboard map", "*.kbm",
                           &PlayerTuning::loadKeyboardMapFile);
        },
        false);
    entry (
        "Standard tuning", !tuning.isStandardTuning(), [&tuning] { tuning.setStandardTuning(); },
        tuning.isStandardTuning());
    entry (
        "MPE", true, [&tuning] { tuning.setMpeEnabled (!tuning.isMpeEnabled()); }, tuning.isMpeEnabled());
}
} // namespace PlayerMenu
