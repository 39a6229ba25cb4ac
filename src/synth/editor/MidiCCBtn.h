#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// The top-bar button that opens and closes the MIDI CC panel. While MIDI learn is on it carries a
// lit dot in the theme's accent, so learning shows with the panel closed too.
class MidiCCBtn : public juce::Component, private juce::Timer
{
public:
    explicit MidiCCBtn (ScopeReadout& readout);
    ~MidiCCBtn() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isHovered() const noexcept { return hovered; }

    // Called on mouse down (the panel opens or closes the MIDI CC panel).
    std::function<void()> callback;
    // True while the MIDI CC panel is open; the panel sets it.
    bool active = false;

    // The learn flag to show (it must outlive the button) and the dot's colour.
    void watchLearning (const std::atomic<bool>& learnFlag);
    juce::Colour cueColour{ 0xff6bd3ff };
    // Whether the button shows the learn dot (as of its last look at the flag).
    bool showsLearnCue() const noexcept { return learnShown; }

private:
    void timerCallback() override;

    ScopeReadout& readout;
    const std::atomic<bool>* learning = nullptr;
    bool learnShown = false;
    std::unique_ptr<juce::Drawable> inactiveIcon, activeIcon;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCBtn)
};
