/*
 * Draws a round choice button and reports its readout text on hover. onClick runs on mouse down;
 * the owner decides the new selection and sets it through setSelected.
 */
#include "synth/editor/CircularBtn.h"

CircularBtn::CircularBtn (ScopeReadout& scopeReadout, const juce::String& readoutText)
    : readout (scopeReadout)
    , text (readoutText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void CircularBtn::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void CircularBtn::paint (juce::Graphics& g)
{
    // Sizes come from the shorter side, so a wide button keeps its ring at the left. With s = 28
    // the ring is inset 2.8 px with a 2.8 px stroke, and the dot is 11.2 px across, centred.
    const float s = static_cast<float> (juce::jmin (getWidth(), getHeight()));
    g.setColour (selected ? selectedColour : ringColour);
    g.drawEllipse (0.1f * s, 0.1f * s, 0.8f * s, 0.8f * s, 0.1f * s);
    if (selected)
        g.fillEllipse (0.3f * s, 0.3f * s, 0.4f * s, 0.4f * s);
}

void CircularBtn::mouseEnter (const juce::MouseEvent&)
{
    readout.show (text);
}

void CircularBtn::mouseExit (const juce::MouseEvent&)
{
    readout.hide();
}

void CircularBtn::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
    // Repaints even when onClick left the selection unchanged.
    repaint();
}
