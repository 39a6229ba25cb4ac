#pragma once

#include "synth/CompareSlots.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's small A/B switch: shows which of the two compared versions plays (the lit
// letter) and a click plays the other one. It follows switches made elsewhere (the player's menu).
class CompareToggle : public juce::Component, public juce::SettableTooltipClient
{
public:
    // slots must outlive this; while it lives, the toggle is the slots' change listener.
    explicit CompareToggle (CompareSlots& slots);
    ~CompareToggle() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    CompareSlots& slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareToggle)
};
