#include "synth/editor/PlayerMenu.h"

namespace PlayerMenu
{
void addTuningSection (juce::PopupMenu&, TestSynthAudioProcessor&, juce::Component&) {}
} // namespace PlayerMenu
