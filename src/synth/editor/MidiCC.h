#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/editor/CircularBtn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <utility>

// The MIDI CC pop-up: the engine's controller map off, default or custom, and MIDI learn off or on.
// The two values live in the engine (and so survive the panel); the buttons re-read them at every
// paint. Message thread only.
class MidiCC : public juce::Component
{
public:
    // ccMode: 0 off, 1 default, 2 custom; midiLearn: learn on. Both must outlive the panel.
    MidiCC (ScopeReadout& readout, std::atomic<bool>& midiLearn, std::atomic<int>& ccMode);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}

    // Theme index 0..4 (the panel takes the theme's pop-up colours).
    void setThemeIndex (int index);
    int getThemeIndex() const noexcept { return themeIndex; }

    CircularBtn ccOff, ccDefault, ccCustom, learnOff, learnOn;

private:
    // Selects the buttons that match the engine's values (a mode outside 0..2 keeps the CC choice).
    void resync();
    // The five choice buttons with the names drawn beside them, in layout order.
    std::array<std::pair<CircularBtn*, const char*>, 5> choices();

    ScopeReadout& readout;
    std::atomic<bool>& learn;
    std::atomic<int>& mode;
    int themeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCC)
};
