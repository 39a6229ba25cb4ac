#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The top-bar button that opens and closes the arpeggiator strip: the arpeggiator icon while the
// strip is closed, a close sign while it is open.
class ArpBtn : public juce::Component
{
public:
    explicit ArpBtn (ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isHovered() const noexcept { return hovered; }

    // Called after the button has shown its own readout on mouse enter.
    std::function<void()> onMouseEnter;
    // Called on mouse down (the panel opens or closes the strip).
    std::function<void()> onClick;
    // True while the strip is open; the panel sets it.
    bool active = false;

private:
    ScopeReadout& readout;
    std::unique_ptr<juce::Drawable> closedIcon, openIcon;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpBtn)
};
