/*
 * Draws the top-bar MIDI CC button. While a watched learn flag is set, it adds a dot. A 5 Hz timer
 * polls the flag, and paint runs only when the shown state changes. active chooses the close icon
 * over the CC icon.
 */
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

MidiCCBtn::~MidiCCBtn()
{
    // Stops polling before the members the timer callback reads are destroyed.
    stopTimer();
}

void MidiCCBtn::watchLearning (const std::atomic<bool>& learnFlag)
{
    learning = &learnFlag;
    // Reads the flag at once so the dot is right before the first timer tick.
    timerCallback();
    startTimerHz (5);
}

void MidiCCBtn::timerCallback()
{
    // Without a watched flag the dot is never shown.
    const bool on = learning != nullptr && learning->load();
    if (on != learnShown)
    {
        learnShown = on;
        repaint();
    }
}

void MidiCCBtn::paint (juce::Graphics& g)
{
    auto bounds = getLocalBounds().toFloat();
    if (learnShown)
    {
        // The dot takes the button's right end; the icon keeps full strength while learning.
        const float d = bounds.getHeight() * 0.36f;
        g.setColour (cueColour);
        g.fillEllipse (bounds.getRight() - d, bounds.getY(), d, d);
        bounds = bounds.withTrimmedRight (d * 0.6f);
    }
    if (auto* icon = active ? activeIcon.get() : inactiveIcon.get())
        icon->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit,
                          hovered || learnShown ? 1.0f : 0.65f);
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
