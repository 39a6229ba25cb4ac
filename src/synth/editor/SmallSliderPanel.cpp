#include "synth/editor/SmallSliderPanel.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/ReadoutFormat.h"

SmallSliderPanel::SmallSliderPanel (const juce::String& title, const juce::String& hoverReadout,
                                    const juce::String& valuePrefix, ScopeReadout& scopeReadout)
    : readout (scopeReadout)
    , hoverText (hoverReadout)
    , prefix (valuePrefix)
{
    slider.active = true;
    slider.setLookAndFeel (&lookAndFeel);
    slider.onValueChange = [this]
    {
        if (slider.isMouseOverOrDragging())
            readout.show (prefix +
                          ReadoutFormat::percentLike (slider.valueToProportionOfLength (slider.getValue())));
        if (callback)
            callback();
        if (writeValue)
            writeValue (static_cast<float> (slider.valueToProportionOfLength (slider.getValue())));
    };
    addAndMakeVisible (slider);

    label.setText (title, juce::dontSendNotification);
    label.setFont (EmbeddedAssets::getFont (20.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

SmallSliderPanel::~SmallSliderPanel()
{
    slider.setLookAndFeel (nullptr);
}

void SmallSliderPanel::setTheme (int index, juce::Colour panelColour)
{
    lookAndFeel.themeIndex = index;
    lookAndFeel.panelColour = panelColour;
    repaint();
}

void SmallSliderPanel::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (lookAndFeel.panelColour);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, 8.0f, 2.0f);
}

void SmallSliderPanel::resized()
{
    const int w = getWidth();
    label.setBounds (w / 2 - 40, 8, 80, 16);
    slider.setBounds (w / 2 - 60, 28, 120, 10);
}

void SmallSliderPanel::mouseEnter (const juce::MouseEvent&)
{
    readout.show (hoverText);
}
