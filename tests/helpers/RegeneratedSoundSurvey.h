#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

// Plays what the patch regenerator makes: one processor is regenerated click after click (so the
// envelopes alternate as on the panel) and each new sound plays a C major chord (C4-E4-G4 at
// velocity 0.8, half a second held, one second of release, 44.1 kHz) on a fresh processor, so that
// no tail carries over. The engines of the fresh processors are seeded randomly, as in use.
namespace testhelpers
{
struct RegeneratedSound
{
    float peak = 0.0f;  // largest absolute sample, both channels, chord and release
    float rmsDb = 0.0f; // level while the chord is held, dB relative to full scale
    bool finite = true;
    bool wild = false;   // the regeneration took the wild path
    float trimDb = 0.0f; // the output trim the regenerator applied (0 or negative)
};

// The normalised position (0..1) of every parameter of `p`, by parameter ID.
std::map<juce::String, float> snapshot (juce::AudioProcessor& p);

// The first `count` sounds of a regenerator seeded with `seed`.
std::vector<RegeneratedSound> surveyRegeneratedSounds (juce::int64 seed, int count);

// Figures of a survey: counts and the spread of the held-chord level of the sounds that are not
// silent (peak at or below silentPeak) and of the peaks.
struct SurveySummary
{
    int sounds = 0, wild = 0, silent = 0, clipped = 0, nonFinite = 0, trimmed = 0;
    float levelMin = 0, level5 = 0, levelMedian = 0, level95 = 0, levelMax = 0; // dBFS
    float peakMin = 0, peakMedian = 0, peakMax = 0;                             // linear
};
constexpr float silentPeak = 1.0e-4f; // -80 dBFS
SurveySummary summarise (const std::vector<RegeneratedSound>& sounds);
juce::String describe (const SurveySummary& summary);
} // namespace testhelpers
