#include "synth/editor/MidiCCBtn.h"

#include "common/ui/EmbeddedAssets.h"

MidiCCBtn::MidiCCBtn (ScopeReadout& scopeReadout)
    : readout (scopeReadout)
{
    setComponentID ("CC");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The icon is drawn in black; the button shows it white.
    inactiveIcon = EmbeddedAssets::getDrawable ("icon_midicc.svg");
    if (inactiveIcon != nullptr)
        inactiveIcon->replaceColour (juce::Colours::black, juce::Colours::white);
    activeIcon = EmbeddedAssets::getDrawable ("icon_close.svg");
}

void MidiCCBtn::paint (juce::Graphics& g)
{
    if (auto* icon = active ? activeIcon.get() : inactiveIcon.get())
        icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit,
                          hovered ? 1.0f : 0.65f);
}

void MidiCCBtn::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    readout.show ("MIDI CC");
}

void MidiCCBtn::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    readout.hide();
}

void MidiCCBtn::mouseDown (const juce::MouseEvent&)
{
    if (callback)
        callback();
}
