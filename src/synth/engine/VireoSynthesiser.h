#pragma once

#include "synth/engine/DcBlockLowPass.h"
#include "synth/engine/VoiceContext.h"
#include "synth/engine/VoiceFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

class SynthVoice;

// The engine's note dispatcher. It keeps the framework's voice bookkeeping (age stamps, pedals,
// stealing) but changes three rules: in mono routing every note goes to voice 0, which keeps its own
// held-note stack; every release tells the voice which note was let go; and all-notes-off releases
// every note number so mono stacks are emptied. Keys the tuning leaves silent start no voice, and
// with MPE on, all-notes-off and the sustain pedal on a zone's master channel reach the whole zone.
class VireoSynthesiser : public juce::Synthesiser
{
public:
    // Shortest sub-block between MIDI events, in samples (not strict: the first may be shorter).
    static constexpr int minimumSubBlock = 32;
    // Note numbers released by allNotesOff: every MIDI note, 0..127, so none can be left hanging.
    static constexpr int numReleasedNotes = 128;

    VireoSynthesiser();

    // Adds a voice; the synthesiser owns and deletes it. Call before audio starts.
    void addSynthVoice (SynthVoice* voice);

    // The engine's block context (tuning, MPE), read when notes arrive; null: standard, MPE off.
    // Must outlive the synthesiser.
    void setContext (const VoiceContext* newContext) noexcept { context = newContext; }

    // Number of voices added with addSynthVoice.
    int getNumSynthVoices() const noexcept { return (int) synthVoices.size(); }
    // Voice by index (0..getNumSynthVoices() - 1).
    SynthVoice* getSynthVoice (int index) const noexcept { return synthVoices[(size_t) index]; }

    // True: every note is played by voice 0 (mono mode). Written by the processor.
    std::atomic<bool> monoRouting{ true };

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    // Releases every note number 0..127 on the voices of the channel (all voices when midiChannel < 1)
    // and lifts that channel's sustain pedal (every channel's when midiChannel < 1).
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;

    // The framework's stealing rules (oldest voice first; the lowest and highest held notes are kept
    // when possible) without the framework's per-call list allocation.
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

    // Renders the sounding voices together: each voice's sources, then the voices' filters side by
    // side, then each voice's output stage, run by run. The same samples as voice after voice.
    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    // The framework's recursive lock around note dispatch and rendering.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    std::vector<SynthVoice*> synthVoices;
    std::vector<SynthVoice*> renderingVoices;                     // capacity for every voice, kept
    std::vector<VoiceFilter::Lane> filterLanes;                   // capacity for every voice, kept
    std::vector<DcBlockLowPass<double>::Lane> outputLanes;        // capacity for every voice, kept
    mutable std::vector<juce::SynthesiserVoice*> stealCandidates; // capacity for every voice, kept
    uint32_t sustainedChannels = 0; // bit n set while the sustain pedal of channel n is down
    const VoiceContext* context = nullptr;

    void setSustainPedal (int midiChannel, bool isDown);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireoSynthesiser)
};
