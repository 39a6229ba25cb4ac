#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The output level knob: an invisible rotary slider (bound to VOLUME) under a themed knob picture that
// turns through 270 degrees with the value.
class volumeKnob : public juce::Component
{
public:
    explicit volumeKnob (ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Uses the knob picture of a theme (0..4); the picture is decoded the first time it is needed.
    void setThemeIndex (int index);
    int getThemeIndex() const noexcept { return themeIndex; }

    // Angle of the knob picture in radians for the slider's current position.
    float getAngle();

    // The inner rotary slider, named "VOLUME"; the panel binds it to the VOLUME parameter.
    class KnobSlider : public juce::Slider
    {
    public:
        explicit KnobSlider (ScopeReadout& readout);
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void valueChanged() override;
        void paint (juce::Graphics&) override {}

    private:
        void showReadout();
        ScopeReadout& readout;
    };

    KnobSlider slider;

private:
    int themeIndex = 0;
    juce::Image knobImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (volumeKnob)
};
