#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The standalone program's warning that nothing can be heard: shown on the panel while no audio
// output is open (keys would make no sound and the scope would stay flat), with a button to the
// audio settings. It looks at the output twice a second and hides itself once one is open.
class AudioOutputNotice : public juce::Component, private juce::Timer
{
public:
    AudioOutputNotice();
    ~AudioOutputNotice() override;

    // Starts watching (the panel does so only in the standalone program): checks at once, then
    // every checkIntervalMs.
    void startWatching();
    // Looks at the output now and shows or hides the notice.
    void check();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Whether an audio output is open, and how the settings are opened. By default the standalone
    // holder's; tests replace them.
    std::function<bool()> outputIsOpen;
    std::function<void()> openSettings;

    juce::TextButton settingsButton{ "Audio settings..." };

    static constexpr int checkIntervalMs = 500;
    static constexpr const char* title = "NO AUDIO OUTPUT";
    static constexpr const char* message =
        "No audio output is open, so the keys make no sound. Choose an output device under "
        "Options > Audio/MIDI Settings... or here:";

private:
    // The button's words in the panel's typeface, large enough for the smallest window.
    struct ButtonLook : juce::LookAndFeel_V4
    {
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    };

    void timerCallback() override { check(); }

    ButtonLook buttonLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioOutputNotice)
};
