/*
 * Measures how loud a sound would be by rebuilding it on a fresh processor and playing a fixed
 * chord through it. capture gathers the normalised parameter positions and the processor's
 * non-parameter settings into a Sound. measurePeak copies a Sound onto a new
 * TestSynthAudioProcessor built without a start-up preset, forces VOLUME to 0 dB and prepares the
 * processor. It then runs the settle, held and release phases block by block and tracks the
 * largest absolute output sample after the settle phase. The two functions share no state, so a
 * Sound from capture can be edited before it is measured.
 */
#include "synth/PatchLevelProbe.h"

#include "synth/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr int chordNotes[] = { 60, 64, 67 }; // C4, E4, G4

// Rounds a duration up to whole blocks and never gives fewer than one. With the defaults, 0.25 s
// at 44100 Hz in 512-sample blocks is 11025 / 512 = 21.5, so 22 blocks; a zero duration still
// gives one block.
int blocksFor (double seconds, const PatchLevelProbe::Chord& chord)
{
    return juce::jmax (1, (int) std::ceil (seconds * chord.sampleRate / chord.blockSize));
}
} // namespace

PatchLevelProbe::Sound PatchLevelProbe::capture (juce::AudioProcessorValueTreeState& state,
                                                 float chorusAmount)
{
    Sound sound;
    // Only ranged parameters carry an ID, so any other kind is skipped; getValue gives the
    // normalised 0..1 position, not the plain value.
    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            sound.positions[ranged->getParameterID()] = ranged->getValue();
    sound.chorusAmount = chorusAmount;
    // The chorus switch says what the chorus amount says (see ChorusSetting).
    if (sound.positions.count ("CHORUS") != 0)
        sound.positions["CHORUS"] = chorusAmount > 0.0f ? 1.0f : 0.0f;
    // For any other processor the four settings keep the Sound's member defaults.
    if (auto* synthesizer = dynamic_cast<TestSynthAudioProcessor*> (&state.processor))
    {
        sound.chaosAmount = synthesizer->chaosAmount;
        sound.lfoFadeTime = synthesizer->lfoFadeTime;
        sound.velocityMode = synthesizer->velocityMode;
        sound.sidechainOn = synthesizer->sidechainOn;
    }
    return sound;
}

float PatchLevelProbe::measurePeak (const Sound& sound, const Chord& chord)
{
    // No start-up preset: the sound under test is set on top of the parameter defaults.
    auto probe = std::make_unique<TestSynthAudioProcessor> (juce::File());
    // Seeding before the first block makes the random-driven parts of the engine repeat from one
    // measurement to the next.
    probe->setRandomSeed (seed);

    // IDs the probe does not know are skipped without error.
    for (const auto& [id, position] : sound.positions)
        if (auto* parameter = probe->apvts.getParameter (id))
            parameter->setValueNotifyingHost (position);
    // This overrides whatever VOLUME the sound carried, so the peak is measured at 0 dB.
    if (auto* volume = probe->apvts.getParameter ("VOLUME"))
        volume->setValueNotifyingHost (volume->convertTo0to1 (0.0f));
    probe->chorus.set (sound.chorusAmount);
    probe->chaosAmount = sound.chaosAmount;
    probe->lfoFadeTime = sound.lfoFadeTime;
    probe->velocityMode = sound.velocityMode;
    probe->sidechainOn = sound.sidechainOn;

    // Non-realtime mode, the rate and block size, and prepareToPlay must all come before the first
    // processBlock, which returns at once until prepareToPlay has set prepared.
    probe->setNonRealtime (true);
    probe->setRateAndBufferSizeDetails (chord.sampleRate, chord.blockSize);
    probe->prepareToPlay (chord.sampleRate, chord.blockSize);
    probe->fadeRequested = false; // no output dip: the sound starts at once

    const int settleBlocks = blocksFor (chord.settleSeconds, chord);
    const int heldBlocks = blocksFor (chord.heldSeconds, chord);
    const int releaseBlocks = blocksFor (chord.releaseSeconds, chord);

    juce::AudioBuffer<float> buffer (2, chord.blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < settleBlocks + heldBlocks + releaseBlocks; ++block)
    {
        midi.clear();
        // Note-ons land at sample 0 of the first block after settling, and note-offs at sample 0
        // of the first release block. With the defaults these are block 22 and block 22 + 44 = 66,
        // out of 22 + 44 + 87 = 153 blocks.
        if (block == settleBlocks)
            for (int note : chordNotes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, chord.velocity), 0);
        if (block == settleBlocks + heldBlocks)
            for (int note : chordNotes)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear(); // a silent sidechain input
        probe->processBlock (buffer, midi);
        // Settle blocks are rendered but not measured, so start-up ramps never count toward the
        // peak.
        if (block < settleBlocks)
            continue;
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < chord.blockSize; ++i)
            {
                // A single NaN or infinite sample ends the measurement at once with infinity,
                // whatever the peak was so far.
                if (!std::isfinite (samples[i]))
                    return std::numeric_limits<float>::infinity();
                peak = juce::jmax (peak, std::abs (samples[i]));
            }
        }
    }
    return peak;
}
