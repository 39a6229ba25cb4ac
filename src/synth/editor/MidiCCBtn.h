#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The top-bar button that opens and closes the MIDI CC panel.
class MidiCCBtn : public juce::Component
{
public:
    explicit MidiCCBtn (ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isHovered() const noexcept { return hovered; }

    // Called on mouse down (the panel opens or closes the MIDI CC panel).
    std::function<void()> callback;
    // True while the MIDI CC panel is open; the panel sets it.
    bool active = false;

private:
    ScopeReadout& readout;
    std::unique_ptr<juce::Drawable> inactiveIcon, activeIcon;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCBtn)
};
