#pragma once

#include "render/TempoMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The play head an offline render hands to a processor: the transport is rolling from sample 0 and
// tempo, beat position, bar start and time signature follow the tempo map, as in a host playing the
// song from its start.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    // The map must outlive the play head. sampleRate in Hz.
    RenderPlayHead (const TempoMap& tempoMap, double sampleRate);

    // Position of the first sample of the next block, in samples from the start.
    void setSamplePosition (juce::int64 samples) noexcept { position = samples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const TempoMap& map;
    const double rate;
    juce::int64 position = 0;
};
