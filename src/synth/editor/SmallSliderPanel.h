#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/arpeggiator/Arpeggiator_LookAndFeel.h"
#include "synth/arpeggiator/Arpeggiator_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small pop-up with one title and one slider (the LFO fade and chaos panels). The slider writes a
// processor value through writeValue; its readout is prefix + the two-digit position.
class SmallSliderPanel : public juce::Component
{
public:
    SmallSliderPanel (const juce::String& title, const juce::String& hoverReadout,
                      const juce::String& valuePrefix, ScopeReadout& readout);
    ~SmallSliderPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;

    // Theme index (the panel takes the theme's pop-up colours).
    void setTheme (int index);
    juce::Colour getPanelColour() const noexcept { return lookAndFeel.panelColour; }

    Arpeggiator_Slider slider{ false, 1, false };
    juce::Label label;
    // Called with the slider's normalised position after each change.
    std::function<void (float)> writeValue;
    // Called after every slider change and once at the first paint of the main panel.
    std::function<void()> callback;

private:
    Arpeggiator_LookAndFeel lookAndFeel;
    ScopeReadout& readout;
    juce::String hoverText, prefix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallSliderPanel)
};
