/*
 * Answers the processor's position query from the sample count set before each block, asking the
 * tempo map for everything musical.
 */
#include "render/RenderPlayHead.h"

RenderPlayHead::RenderPlayHead (const TempoMap& tempoMap, double sampleRate)
    : map (tempoMap)
    , rate (sampleRate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    // For example, at 48000 Hz sample 96000 is 2.0 seconds.
    const double seconds = (double) position / rate;

    PositionInfo info;
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setBpm (map.bpmAt (seconds));
    info.setPpqPosition (map.ppqAt (seconds));
    info.setPpqPositionOfLastBarStart (map.lastBarStartPpqAt (seconds));
    info.setTimeSignature (map.timeSignatureAt (seconds));
    info.setIsPlaying (true);
    return info;
}
