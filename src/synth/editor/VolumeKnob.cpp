/*
 * Draws the volume knob as a themed picture turned with the value of an invisible rotary slider
 * that fills the component and takes the mouse. The slider shows its formatted value on the scope
 * readout and repaints the knob on every value change, so the picture follows the parameter.
 */
#include "synth/editor/VolumeKnob.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/ReadoutFormat.h"

namespace
{
constexpr float knobTravel = 4.712389f; // 270 degrees in radians
}

volumeKnob::KnobSlider::KnobSlider (ScopeReadout& scopeReadout)
    : juce::Slider ("VOLUME")
    , readout (scopeReadout)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Holding the command key while dragging swaps to velocity-sensitive dragging.
    setVelocityModeParameters (30.0, 0, 0.0, true, juce::ModifierKeys::commandModifier);
}

void volumeKnob::KnobSlider::showReadout()
{
    readout.show (ReadoutFormat::volume (getValue()));
}

void volumeKnob::KnobSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    showReadout();
}

void volumeKnob::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    readout.hide();
}

void volumeKnob::KnobSlider::valueChanged()
{
    // The readout appears only while hovered or dragged, so values set from elsewhere turn the
    // knob without showing it.
    if (isMouseOverOrDragging())
        showReadout();
    if (auto* knob = getParentComponent())
        knob->repaint();
}

volumeKnob::volumeKnob (ScopeReadout& scopeReadout)
    : slider (scopeReadout)
{
    setName ("volume");
    addAndMakeVisible (slider);
    setThemeIndex (0);
}

void volumeKnob::setThemeIndex (int index)
{
    // Out-of-range indices are ignored and keep the current picture.
    if (index < 0 || index > 4)
        return;
    themeIndex = index;
    knobImage = EmbeddedAssets::getImage ("knob_theme" + juce::String (index) + ".png");
    repaint();
}

float volumeKnob::getAngle()
{
    // Proportion of the range times 270 degrees, so halfway gives about 2.356 radians.
    return static_cast<float> (slider.valueToProportionOfLength (slider.getValue())) * knobTravel;
}

void volumeKnob::paint (juce::Graphics& g)
{
    if (!knobImage.isValid())
        return;
    const float iw = static_cast<float> (knobImage.getWidth()),
                ih = static_cast<float> (knobImage.getHeight());
    // Rotates about the picture's own centre in image pixels, then scales it to the component's
    // size.
    const auto turn =
        juce::AffineTransform::rotation (getAngle(), iw * 0.5f, ih * 0.5f)
            .scaled (static_cast<float> (getWidth()) / iw, static_cast<float> (getHeight()) / ih);
    g.drawImageTransformed (knobImage, turn);
}

void volumeKnob::resized()
{
    slider.setBounds (getLocalBounds());
}
