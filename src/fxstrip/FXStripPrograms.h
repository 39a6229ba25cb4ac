#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The effect strip's program list for hosts (VST3 programs, LV2 presets): a few named settings of the
// controls. A program sets every parameter except the dry/wet mix (which the bypass works through) to
// its value in the program, or to its default where the program names none, as host gestures.
namespace FXStripPrograms
{
// Number of programs; program 0 is "Default" (every control at its default).
int count();

// The program's name, or an empty string for an index outside the list.
juce::String name (int index);

// Sets the parameters of the tree to the program's values (message thread). An index outside the
// list changes nothing.
void apply (int index, juce::AudioProcessorValueTreeState& parameters);
} // namespace FXStripPrograms
