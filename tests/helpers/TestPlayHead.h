#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host transport a test can steer: it reports an optional tempo and a playing state, nothing else.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    TestPlayHead() = default;

    explicit TestPlayHead (juce::Optional<double> bpm, bool playing = false) { set (bpm, playing); }

    void set (juce::Optional<double> bpm, bool playing)
    {
        PositionInfo p;
        p.setBpm (bpm);
        p.setIsPlaying (playing);
        info = p;
    }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

    juce::Optional<PositionInfo> info;
};
