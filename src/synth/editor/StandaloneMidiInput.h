#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Hands a MIDI message to the standalone program's MIDI input path, where notes from a hardware
// keyboard arrive too. Does nothing outside the standalone program.
void sendToStandaloneMidiInput (const juce::MidiMessage& message);
