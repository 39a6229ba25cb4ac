#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Switches between monophonic and polyphonic play (bound to MONOPOLYSLIDER); shows one of two icons.
class MonoPolyButton : public juce::ToggleButton
{
public:
    explicit MonoPolyButton (ScopeReadout& readout);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void setLightIcon (bool shouldBeLight);
    bool isLightIcon() const noexcept { return lightIcon; }
    bool isHovered() const noexcept { return hovered; }
    float getIconOpacity() const noexcept { return hovered ? 1.0f : 0.65f; }

    // "POLYPHONIC" or "MONOPHONIC" for the current state.
    juce::String getReadoutText() const;

private:
    ScopeReadout& readout;
    std::unique_ptr<juce::Drawable> onIcon, offIcon, onIconDark, offIconDark;
    bool cachedState = false;
    bool hovered = false;
    bool lightIcon = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoPolyButton)
};
