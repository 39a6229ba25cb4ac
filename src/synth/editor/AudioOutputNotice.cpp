/*
 * Shows a warning panel with a button to the audio settings whenever no audio output is open. The
 * two std::function members start bound to the standalone helpers and can be replaced. check calls
 * outputIsOpen and switches visibility; startWatching runs it once, then every half second on a
 * timer. paint draws the box, the title and the message above the button, which resized places at
 * the bottom.
 */
#include "synth/editor/AudioOutputNotice.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/StandaloneAudioOutput.h"

namespace
{
constexpr juce::uint32 boxColour = 0xf0141618;
constexpr juce::uint32 outlineColour = 0xffe0a040; // a warning's amber
constexpr juce::uint32 buttonColour = 0xff3a3d42;
constexpr float cornerRadius = 12.0f;
constexpr int margin = 22;
constexpr float titleHeight = 30.0f; // design pixels (the panel is drawn at 0.385 of them at least)
constexpr float textHeight = 27.0f;
constexpr int buttonHeight = 50;
} // namespace

AudioOutputNotice::AudioOutputNotice()
    : outputIsOpen (standaloneAudioOutputIsOpen)
    , openSettings (showStandaloneAudioSettings)
{
    setComponentID ("NOAUDIO");
    settingsButton.setComponentID ("NOAUDIO_SETTINGS");
    settingsButton.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    settingsButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    settingsButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The button takes its font from buttonLook; the destructor detaches it again, because
    // buttonLook is declared after the button and so is destroyed first.
    settingsButton.setLookAndFeel (&buttonLook);
    settingsButton.onClick = [this]
    {
        if (openSettings)
            openSettings();
    };
    addAndMakeVisible (settingsButton);
}

AudioOutputNotice::~AudioOutputNotice()
{
    // Stopping the timer first keeps check from running while the notice is being torn down.
    stopTimer();
    settingsButton.setLookAndFeel (nullptr);
}

juce::Font AudioOutputNotice::ButtonLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // At the 50-pixel button height the text is 27.5 pixels high.
    return EmbeddedAssets::getFont (static_cast<float> (buttonHeight) * 0.55f);
}

void AudioOutputNotice::startWatching()
{
    check();
    startTimer (checkIntervalMs);
}

void AudioOutputNotice::check()
{
    // An unset outputIsOpen counts as no output, so the notice shows.
    const bool missing = !(outputIsOpen && outputIsOpen());
    // setVisible is called only on a change, so the repeated check does nothing while the state
    // stays the same.
    if (missing != isVisible())
        setVisible (missing);
}

void AudioOutputNotice::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, cornerRadius, 3.0f);

    auto area = getLocalBounds().reduced (margin);
    g.setColour (juce::Colour (outlineColour));
    g.setFont (EmbeddedAssets::getFont (titleHeight));
    g.drawText (title, area.removeFromTop (static_cast<int> (titleHeight * 1.4f)),
                juce::Justification::centred, true);

    // Reserves the button's height plus half a margin at the bottom, so the message ends above the
    // button.
    area.removeFromBottom (buttonHeight + margin / 2);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (EmbeddedAssets::getFont (textHeight));
    // The line limit is the area's height over 1.2 times the text height, at least one; for
    // example, a 120-pixel area allows 3 lines (120 / 32.4, truncated).
    g.drawFittedText (
        message, area, juce::Justification::centred,
        juce::jmax (1, static_cast<int> (static_cast<float> (area.getHeight()) / (textHeight * 1.2f))), 1.0f);
}

void AudioOutputNotice::resized()
{
    auto area = getLocalBounds().reduced (margin);
    // The button is 260 pixels wide and centred at the bottom of the inner area.
    settingsButton.setBounds (area.removeFromBottom (buttonHeight).withSizeKeepingCentre (260, buttonHeight));
}
