#pragma once

#include "common/ui/ScopeReadout.h"
#include "synth/editor/CircularBtn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The MIDI CC pop-up: the engine's controller map off, default or custom, and MIDI learn off or on.
// The two values live in the engine (and so survive the panel); the buttons re-read them at every
// paint. Message thread only.
class MidiCC : public juce::Component
{
public:
    // ccMode: 0 off, 1 default, 2 custom; midiLearn: learn on. Both must outlive the panel.
    MidiCC (ScopeReadout& readout, std::atomic<bool>& midiLearn, std::atomic<int>& ccMode);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}

    // Theme index 0..4 (the panel colour follows it).
    void setThemeIndex (int index);
    int getThemeIndex() const noexcept { return themeIndex; }

    CircularBtn ccOff, ccDefault, ccCustom, learnOff, learnOn;

private:
    // Selects the buttons that match the engine's values (a mode outside 0..2 keeps the CC choice).
    void resync();

    ScopeReadout& readout;
    std::atomic<bool>& learn;
    std::atomic<int>& mode;
    int themeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCC)
};
