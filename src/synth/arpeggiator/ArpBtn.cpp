/*
 * Draws the arpeggiator button's icon: the arpeggiator icon, swapped for the close icon while
 * active is set, at full opacity when hovered and 0.65 otherwise. Hover shows and hides the shared
 * readout, and entries and clicks are passed on through optional callbacks.
 */
#include "synth/arpeggiator/ArpBtn.h"

#include "common/ui/EmbeddedAssets.h"

ArpBtn::ArpBtn (ScopeReadout& scopeReadout)
    : readout (scopeReadout)
{
    setComponentID ("ARP");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The arpeggiator icon is drawn in black; the button shows it white.
    closedIcon = EmbeddedAssets::getDrawable ("icon_arp.svg");
    if (closedIcon != nullptr)
        closedIcon->replaceColour (juce::Colours::black, juce::Colours::white);
    openIcon = EmbeddedAssets::getDrawable ("icon_close.svg");
}

void ArpBtn::paint (juce::Graphics& g)
{
    // Either icon may be null when getDrawable gave none, and then nothing is drawn.
    if (auto* icon = active ? openIcon.get() : closedIcon.get())
        icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred,
                          hovered ? 1.0f : 0.65f);
}

void ArpBtn::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    readout.show ("ARPEGGIATOR");
    if (onMouseEnter)
        onMouseEnter();
}

void ArpBtn::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    readout.hide();
}

void ArpBtn::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
