#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TestSynthAudioProcessor;

// The player's menu, opened from the preset bar's menu button: what belongs to the player's way of
// working rather than to one sound (editing history and compare, tuning and MPE). Each group fills
// its own section, in a source file of its own; the menu shows the sections in this order,
// separated.
namespace PlayerMenu
{
// The whole menu; owner is the component it opens from (file choosers and messages attach to it).
// Tests find an entry by its text and run its action.
juce::PopupMenu build (TestSynthAudioProcessor& processor, juce::Component& owner);
// Shows the menu under owner (nothing when it has no entries).
void showFor (TestSynthAudioProcessor& processor, juce::Component& owner);

// Undo, redo and the A/B compare (EditMenuSection.cpp).
void addEditSection (juce::PopupMenu& menu, TestSynthAudioProcessor& processor, juce::Component& owner);
// Scales, keyboard maps and MPE (TuningMenuSection.cpp).
void addTuningSection (juce::PopupMenu& menu, TestSynthAudioProcessor& processor, juce::Component& owner);
} // namespace PlayerMenu
