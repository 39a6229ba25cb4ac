#include "common/ui/BypassComponent.h"

#include "common/Global.h"
#include "common/ui/EmbeddedAssets.h"

namespace
{
// Smallest height of the cover's text in screen pixels.
constexpr float minimumScreenTextHeight = 9.0f;
} // namespace

BypassComponent::BypassComponent (const juce::String& versionNumber, const juce::String& pictureFile)
    : version (versionNumber)
    , pictureName (pictureFile)
{
    setComponentID ("BYPASS");
    addAndMakeVisible (link);
    addChildComponent (notice);
    link.onClick = [this] { notice.show (Global::updatesNoticeTitle, Global::updatesNoticeText); };
}

void BypassComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float wf = static_cast<float> (w), hf = static_cast<float> (h);

    if (picture.isNull())
        picture = EmbeddedAssets::getImage (pictureName);

    if (picture.isValid())
    {
        // Cover the component, keeping the picture's proportions, centred.
        const float scale = juce::jmax (wf / static_cast<float> (picture.getWidth()),
                                        hf / static_cast<float> (picture.getHeight()));
        const float pw = static_cast<float> (picture.getWidth()) * scale;
        const float ph = static_cast<float> (picture.getHeight()) * scale;
        g.drawImage (picture, { (wf - pw) * 0.5f, (hf - ph) * 0.5f, pw, ph });
    }
    else
    {
        g.fillAll (juce::Colours::black.withAlpha (0.85f));
    }

    // A 24th of the cover's height, but never under 9 pixels on screen (the strip's smallest window
    // draws its panel at half size).
    const float onScreen = juce::Component::getApproximateScaleFactorForComponent (this);
    const float smallest = onScreen > 0.0f ? minimumScreenTextHeight / onScreen : 0.0f;
    g.setFont (EmbeddedAssets::getFont (juce::jmax (static_cast<float> (h / 24), smallest)));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawText ("version " + version, juce::Rectangle<float> (wf / 2.225f, hf / 1.8f, wf / 10.0f, hf / 10.0f),
                juce::Justification::centred, false);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xb2)));
    g.drawText ("check for updates", juce::Rectangle<float> (wf / 2.5f, hf / 1.6f, wf / 5.0f, hf / 10.0f),
                juce::Justification::centred, false);
    g.drawLine (wf / 2.3f, hf / 1.57f, wf / 2.3f + wf / 7.67f, hf / 1.57f, wf * 0.001f);
}

void BypassComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    link.setBounds (static_cast<int> (w / 2.5), static_cast<int> (h / 1.6), w / 5, h / 10);
    // Centred, half the cover's width, in the middle band between the picture's text and the link.
    notice.setBounds (getLocalBounds().withSizeKeepingCentre (
        w / 2, juce::jlimit (160, juce::jmax (160, h - 40), h * 9 / 20)));
}

void BypassComponent::mouseDown (const juce::MouseEvent&)
{
    notice.setVisible (false);
    if (onUncover)
        onUncover();
    setVisible (false);
    if (callback)
        callback();
}
