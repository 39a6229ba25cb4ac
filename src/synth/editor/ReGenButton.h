#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/PatchRegenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The regenerate button: one click invents a new sound (PatchRegenerator), then calls the panel's
// follow-up (output dip). The icon shows the busy form for a moment after a click.
class ReGenButton : public juce::Component, private juce::Timer
{
public:
    // state and chorus are the processor's; the regenerator writes them.
    ReGenButton (juce::AudioProcessorValueTreeState& state, ChorusSetting& chorus, ScopeReadout& readout);
    ~ReGenButton() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Regenerates (unless a regeneration is running) and clears the readout.
    PatchRegenerator::Outcome onClick();

    // Light (white) icon for dark themes; the panel sets it with the theme.
    void setLightIcon (bool shouldBeLight);
    bool isLightIcon() const noexcept { return lightIcon; }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

    PatchRegenerator& getRegenerator() noexcept { return regenerator; }

    // Called after every click's regeneration (the panel's regenerate callback).
    std::function<void()> followUp;
    // Called just before and just after the new sound is written (the edit history's one step).
    std::function<void()> onEditStart, onEditEnd;

    static constexpr int pressedMs = 333; // how long the busy icon stays after a click

private:
    void timerCallback() override;
    const juce::Drawable* idleIcon() const noexcept;
    const juce::Drawable* busyIcon() const noexcept;

    PatchRegenerator regenerator;
    ScopeReadout& readout;
    std::unique_ptr<juce::Drawable> idleLight, idleDark, busyLight, busyDark;
    bool hovered = false, pressed = false, lightIcon = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReGenButton)
};
