#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A round choice button of the MIDI CC panel: a ring at its left end, with a dot inside while
// selected. It may be wider than tall, so the name its parent draws beside the ring is clickable too.
class CircularBtn : public juce::Component
{
public:
    CircularBtn (ScopeReadout& readout, const juce::String& readoutText);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Repaints only when the selection changes.
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    const juce::String& getReadoutText() const noexcept { return text; }

    std::function<void()> onClick;
    juce::Colour ringColour{ 0xffb4b4b4 }, selectedColour{ 0xffffffff };

private:
    ScopeReadout& readout;
    juce::String text;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircularBtn)
};
