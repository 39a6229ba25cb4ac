/*
 * Builds two piecewise lists, tempo segments keyed by seconds and meter segments keyed by quarter
 * notes, each starting with a default entry at zero so that every lookup finds a segment. A query
 * first finds the tempo segment for the time, converts the time to quarter notes, then finds the
 * meter by that beat position. Lookups scan the lists from the front.
 */
#include "render/TempoMap.h"

#include <cmath>

namespace
{
constexpr double defaultBpm = 120.0; // a MIDI file without tempo events runs at 120 BPM
constexpr double secondsPerMinute = 60.0;
constexpr double quartersPerWhole = 4.0; // a bar of n/d lasts n * 4 / d quarter notes
} // namespace

TempoMap::TempoMap()
    : tempos{ { 0.0, 0.0, defaultBpm } }
    , meters{ { 0.0, 4, 4 } }
{
}

TempoMap TempoMap::constant (double bpm)
{
    TempoMap map;
    // A tempo of zero or below falls back to 120 BPM instead of dividing by zero later.
    map.tempos.front().bpm = bpm > 0.0 ? bpm : defaultBpm;
    return map;
}

TempoMap TempoMap::fromMidiFile (const juce::MidiFile& file)
{
    TempoMap map;
    const int ticksPerQuarter = file.getTimeFormat();
    // Zero or a negative time format (SMPTE frames) means there are no ticks per quarter, so the
    // defaults stay.
    if (ticksPerQuarter <= 0)
        return map;

    juce::MidiMessageSequence tempoEvents, meterEvents;
    file.findAllTempoEvents (tempoEvents);
    file.findAllTimeSigEvents (meterEvents);
    tempoEvents.sort();
    meterEvents.sort();

    double lastTick = 0.0;
    for (const auto* holder : tempoEvents)
    {
        const auto& message = holder->message;
        const double secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
        if (secondsPerQuarter <= 0.0)
            continue;

        // Clamping keeps segment starts from going backwards.
        const double tick = juce::jmax (lastTick, message.getTimeStamp());
        const auto& current = map.tempos.back();
        const double ppq = tick / ticksPerQuarter;
        // The start in seconds follows from the previous segment. For example, at 480 ticks per
        // quarter and 120 BPM, tick 960 is 2 quarters, so 0 + 2 * 60 / 120 = 1.0 s.
        const double seconds =
            current.startSeconds + (ppq - current.startPpq) * secondsPerMinute / current.bpm;
        const double bpm = secondsPerMinute / secondsPerQuarter;

        // A tempo at tick 0 replaces the default 120 BPM entry rather than adding a segment of
        // zero length.
        if (tick == lastTick && map.tempos.back().startPpq == ppq)
            map.tempos.back().bpm = bpm; // a later event at the same tick wins
        else
            map.tempos.push_back ({ seconds, ppq, bpm });
        lastTick = tick;
    }

    for (const auto* holder : meterEvents)
    {
        int numerator = 4, denominator = 4;
        holder->message.getTimeSignatureInfo (numerator, denominator);
        if (numerator <= 0 || denominator <= 0)
            continue;

        const double ppq = holder->message.getTimeStamp() / ticksPerQuarter;
        // The events are sorted, so only a meter at the same beat as the last one lands here; a
        // meter at tick 0 replaces the default 4/4.
        if (ppq <= map.meters.back().startPpq)
            map.meters.back() = { map.meters.back().startPpq, numerator, denominator };
        else
            map.meters.push_back ({ ppq, numerator, denominator });
    }

    return map;
}

const TempoMap::TempoSegment& TempoMap::tempoSegmentAt (double seconds) const noexcept
{
    size_t index = 0;
    // This finds the last segment starting at or before the time; times before zero get the first
    // segment.
    while (index + 1 < tempos.size() && tempos[index + 1].startSeconds <= seconds)
        ++index;
    return tempos[index];
}

double TempoMap::bpmAt (double seconds) const noexcept
{
    return tempoSegmentAt (seconds).bpm;
}

double TempoMap::ppqAt (double seconds) const noexcept
{
    const auto& segment = tempoSegmentAt (seconds);
    // For example, a segment starting at 1.0 s and 2 quarters at 90 BPM gives, at 3.0 s, 2 + 2 *
    // 90 / 60 = 5 quarters.
    return segment.startPpq + (seconds - segment.startSeconds) * segment.bpm / secondsPerMinute;
}

juce::AudioPlayHead::TimeSignature TempoMap::timeSignatureAt (double seconds) const noexcept
{
    const double ppq = ppqAt (seconds);
    size_t index = 0;
    // Meters start on beats, not seconds, so they are found by beat position.
    while (index + 1 < meters.size() && meters[index + 1].startPpq <= ppq)
        ++index;

    juce::AudioPlayHead::TimeSignature signature;
    signature.numerator = meters[index].numerator;
    signature.denominator = meters[index].denominator;
    return signature;
}

double TempoMap::lastBarStartPpqAt (double seconds) const noexcept
{
    const double ppq = ppqAt (seconds);
    size_t index = 0;
    while (index + 1 < meters.size() && meters[index + 1].startPpq <= ppq)
        ++index;

    const auto& meter = meters[index];
    const double barLength = meter.numerator * quartersPerWhole / meter.denominator;
    // For example, 3/4 from quarter 0 has bars of 3 quarters, so at 7.5 quarters the floor of 2.5
    // is 2 and the bar started at 6.
    return meter.startPpq + std::floor ((ppq - meter.startPpq) / barLength) * barLength;
}
