/*
 * Builds a titled one-slider pop-up whose slider and label take their colours from the panel's own
 * look-and-feel, which setTheme switches. Each slider change shows prefix plus a two-digit
 * position while the mouse is on the slider, then calls callback and writeValue. Hovering the
 * panel shows the fixed hover text instead.
 */
#include "synth/editor/SmallSliderPanel.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/ReadoutFormat.h"
#include "synth/editor/SurfaceStyle.h"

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
        // Changes made from code while the mouse is elsewhere update the value without a readout.
        if (slider.isMouseOverOrDragging())
            readout.show (prefix +
                          ReadoutFormat::percentLike (slider.valueToProportionOfLength (slider.getValue())));
        if (callback)
            callback();
        // Receives the position in 0..1, the same one the readout formats, so 0.5 reads as "50".
        if (writeValue)
            writeValue (static_cast<float> (slider.valueToProportionOfLength (slider.getValue())));
    };
    addAndMakeVisible (slider);

    label.setText (title.toUpperCase(), juce::dontSendNotification); // names on pop-ups are capitals
    label.setFont (EmbeddedAssets::getFont (SurfaceStyle::titleHeight));
    label.setColour (juce::Label::textColourId, lookAndFeel.titleColour);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

SmallSliderPanel::~SmallSliderPanel()
{
    // The look-and-feel member is destroyed before the slider, so the slider must drop its pointer
    // first.
    slider.setLookAndFeel (nullptr);
}

void SmallSliderPanel::setTheme (int index)
{
    lookAndFeel.setThemeIndex (index);
    // The label's colour is set by hand, so it must be reset with each theme.
    label.setColour (juce::Label::textColourId, lookAndFeel.titleColour);
    repaint();
}

void SmallSliderPanel::paint (juce::Graphics& g)
{
    SurfaceStyle::paintBox (g, getLocalBounds().toFloat(), SurfaceStyle::get (lookAndFeel.themeIndex));
}

void SmallSliderPanel::resized()
{
    // One row: the title, then the slider across the rest.
    auto row = getLocalBounds().reduced (14, 0);
    // E.g. at 300 px wide the row is 272 px; the title takes its text width plus 4, a 16 px gap
    // follows, and the slider fills the rest at 18 px high, centred vertically.
    const int titleWidth = juce::roundToInt (label.getFont().getStringWidthFloat (label.getText())) + 4;
    label.setBounds (row.removeFromLeft (titleWidth));
    row.removeFromLeft (16);
    slider.setBounds (row.withSizeKeepingCentre (row.getWidth(), 18));
}

void SmallSliderPanel::mouseEnter (const juce::MouseEvent&)
{
    readout.show (hoverText);
}
