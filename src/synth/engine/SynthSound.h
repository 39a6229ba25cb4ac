#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The engine's only sound: every voice plays every note on every MIDI channel.
class SynthSound : public juce::SynthesiserSound
{
public:
    // Always true: the instrument has one patch spread over the whole keyboard.
    bool appliesToNote (int) override { return true; }
    // Always true: notes on any of the 16 channels play.
    bool appliesToChannel (int) override { return true; }
};
