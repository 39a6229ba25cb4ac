/*
 * Draws the A/B switch from the slots' active slot and asks the slots to compare on each click. It
 * installs itself as the slots' onChange handler, so switches made elsewhere repaint it, and it
 * clears that handler on destruction so the slots do not call a deleted toggle.
 */
#include "synth/presets/CompareToggle.h"

#include "synth/presets/PresetBrowserLook.h"

CompareToggle::CompareToggle (CompareSlots& s)
    : slots (s)
{
    setComponentID ("compareAB");
    setTooltip ("Compare A/B");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slots.onChange = [this] { repaint(); };
}

CompareToggle::~CompareToggle()
{
    slots.onChange = nullptr;
}

void CompareToggle::paint (juce::Graphics& g)
{
    // Two letters in a rounded frame in the bar's own ink; the one that plays sits on a filled cap.
    const auto bounds = getLocalBounds().toFloat().reduced (1.0f);
    const float corner = bounds.getHeight() * 0.3f;
    const auto ink = PresetBrowserLook::barText;
    g.setColour (ink.withAlpha (isMouseOver() ? 0.75f : 0.5f));
    g.drawRoundedRectangle (bounds, corner, 1.2f);

    g.setFont (PresetBrowserLook::font (bounds.getHeight() * 0.7f));
    auto half = bounds;
    // The left half shows A and the rest shows B. The playing letter is drawn in the bar's
    // background colour over a filled cap of ink.
    const auto left = half.removeFromLeft (bounds.getWidth() * 0.5f);
    for (auto slot : { CompareSlots::slotA, CompareSlots::slotB })
    {
        const auto area = slot == CompareSlots::slotA ? left : half;
        const bool playing = slots.getActive() == slot;
        if (playing)
        {
            g.setColour (ink);
            g.fillRoundedRectangle (area.reduced (2.0f), corner * 0.7f);
        }
        g.setColour (playing ? PresetBrowserLook::barBackground.withAlpha (1.0f) : ink.withAlpha (0.55f));
        g.drawText (CompareSlots::nameOf (slot), area, juce::Justification::centred, false);
    }
}

void CompareToggle::mouseDown (const juce::MouseEvent&)
{
    slots.compare();
    repaint();
}
