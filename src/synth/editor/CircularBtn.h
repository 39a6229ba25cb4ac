#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A round choice button of the MIDI CC panel: a ring, with a dot inside while selected.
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

private:
    ScopeReadout& readout;
    juce::String text;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CircularBtn)
};
