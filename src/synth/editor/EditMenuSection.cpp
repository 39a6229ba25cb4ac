/*
 * Leaves the menu unchanged; this section adds no entries.
 */
#include "synth/editor/PlayerMenu.h"

namespace PlayerMenu
{
void addEditSection (juce::PopupMenu&, TestSynthAudioProcessor&, juce::Component&)
{
}
} // namespace PlayerMenu
