/*
 * Regenerates patches one after another on a single processor and plays each one on a fresh
 * processor to measure it. surveyRegeneratedSounds drives the regenerator over `source`; snapshot
 * copies that processor's normalised parameter positions; renderChord loads those positions and
 * the chorus amount into a new processor, plays a chord and records the peak, the held level and
 * whether every sample was finite. summarise reduces the list to counts and percentiles, and
 * describe formats them as a single line.
 */
#include "helpers/RegeneratedSoundSurvey.h"

#include "synth/PatchRegenerator.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace testhelpers
{
// Only parameters that are RangedAudioParameter are recorded, by their normalised value, so
// renderChord can set the same IDs on a processor of the same type.
std::map<juce::String, float> snapshot (juce::AudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

namespace
{

// 30 + 43 + 86 = 159 blocks of 512 samples: about 0.35 s of settling, 22,016 samples (0.499 s)
// held and 44,032 samples (about 1 s) of release.
RegeneratedSound renderChord (const std::map<juce::String, float>& positions, float chorusAmount)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int settleBlocks = 30; // past the start-up output dip and the parameter ramps
    constexpr int heldBlocks = 43;   // 0.5 s
    constexpr int releaseBlocks = 86;

    TestSynthAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (positions.at (ranged->getParameterID()));
    processor.chorus.set (chorusAmount);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    RegeneratedSound result;
    double heldSquares = 0.0;
    for (int block = 0; block < settleBlocks + heldBlocks + releaseBlocks; ++block)
    {
        midi.clear();
        // The note-ons land at sample 0 of block 30 and the note-offs at sample 0 of block 73.
        if (block == settleBlocks)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        if (block == settleBlocks + heldBlocks)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Settling blocks are left out of every measure, the peak included.
        if (block < settleBlocks)
            continue;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
            {
                // Non-finite samples mark the sound and are skipped, so a single NaN cannot turn
                // the peak or the sum into NaN.
                if (!std::isfinite (samples[i]))
                {
                    result.finite = false;
                    continue;
                }
                result.peak = std::max (result.peak, std::abs (samples[i]));
                // Only blocks 30 to 72 add to the level, while the peak covers both the held part
                // and the release.
                if (block < settleBlocks + heldBlocks)
                    heldSquares += static_cast<double> (samples[i]) * samples[i];
            }
        }
    }
    // The divisor is 2 channels × 43 × 512 = 44,032 samples, and the 1e-12 floor keeps log10 off
    // zero (-240 dB at most).
    const double rms = std::sqrt (heldSquares / (2.0 * heldBlocks * blockSize));
    result.rmsDb = static_cast<float> (20.0 * std::log10 (std::max (rms, 1e-12)));
    return result;
}

// Takes the lower nearest rank, index floor(p × (n − 1)): with 20 values, p = 0.05 gives index 0,
// 0.5 gives 9 and 0.95 gives 18. The copy is sorted, not the caller's vector, and an empty list
// gives 0.
float percentile (std::vector<float> values, float p)
{
    if (values.empty())
        return 0.0f;
    std::sort (values.begin(), values.end());
    return values[static_cast<size_t> (p * static_cast<float> (values.size() - 1))];
}
} // namespace

std::vector<RegeneratedSound> surveyRegeneratedSounds (juce::int64 seed, int count)
{
    TestSynthAudioProcessor source;
    PatchRegenerator regenerator (source.apvts, source.chorus, seed);
    std::vector<RegeneratedSound> sounds;
    for (int i = 0; i < count; ++i)
    {
        // regenerate() changes source's parameters and chorus in place, so the next snapshot reads
        // the new sound.
        const bool wild = regenerator.regenerate() == PatchRegenerator::Outcome::wild;
        auto sound = renderChord (snapshot (source), source.chorus.amount());
        sound.wild = wild;
        sound.trimDb = regenerator.getLastTrimDb();
        sounds.push_back (sound);
    }
    return sounds;
}

SurveySummary summarise (const std::vector<RegeneratedSound>& sounds)
{
    SurveySummary s;
    std::vector<float> levels, peaks;
    for (const auto& sound : sounds)
    {
        ++s.sounds;
        s.wild += sound.wild ? 1 : 0;
        s.nonFinite += sound.finite ? 0 : 1;
        s.clipped += sound.peak > 1.0f ? 1 : 0;
        s.trimmed += sound.trimDb < 0.0f ? 1 : 0;
        // A silent sound still counts among the peaks but not among the levels, so the level
        // percentiles describe audible sounds only.
        if (sound.peak <= silentPeak)
            ++s.silent;
        else
            levels.push_back (sound.rmsDb);
        peaks.push_back (sound.peak);
    }
    s.levelMin = percentile (levels, 0.0f);
    s.level5 = percentile (levels, 0.05f);
    s.levelMedian = percentile (levels, 0.5f);
    s.level95 = percentile (levels, 0.95f);
    s.levelMax = percentile (levels, 1.0f);
    s.peakMin = percentile (peaks, 0.0f);
    s.peakMedian = percentile (peaks, 0.5f);
    s.peakMax = percentile (peaks, 1.0f);
    return s;
}

juce::String describe (const SurveySummary& s)
{
    // Peaks are linear and turned into dB here, while levels are already in dB; a zero peak shows
    // as the function's default floor of -100.
    auto dB = [] (float gain) { return juce::String (juce::Decibels::gainToDecibels (gain), 1); };
    return juce::String (s.sounds) + " sounds (" + juce::String (s.wild) + " wild, " +
           juce::String (s.trimmed) + " trimmed): " + juce::String (s.silent) + " silent, " +
           juce::String (s.clipped) + " over full scale, " + juce::String (s.nonFinite) +
           " non-finite; held-chord level dBFS min " + juce::String (s.levelMin, 1) + ", 5% " +
           juce::String (s.level5, 1) + ", median " + juce::String (s.levelMedian, 1) + ", 95% " +
           juce::String (s.level95, 1) + ", max " + juce::String (s.levelMax, 1) + "; peak dBFS min " +
           dB (s.peakMin) + ", median " + dB (s.peakMedian) + ", max " + dB (s.peakMax);
}
} // namespace testhelpers
