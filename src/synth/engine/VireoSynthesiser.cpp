#include "synth/engine/VireoSynthesiser.h"

#include "synth/engine/MpeZone.h"
#include "synth/engine/SynthVoice.h"
#include "synth/engine/TuningTable.h"

#include <algorithm>

VireoSynthesiser::VireoSynthesiser()
{
    setMinimumRenderingSubdivisionSize (minimumSubBlock, false);
    setNoteStealingEnabled (true);
}

void VireoSynthesiser::addSynthVoice (SynthVoice* voice)
{
    const juce::ScopedLock sl (lock);
    synthVoices.push_back (voice);
    stealCandidates.reserve (synthVoices.size());
    renderingVoices.reserve (synthVoices.size());
    filterLanes.reserve (synthVoices.size());
    outputLanes.reserve (synthVoices.size());
    addVoice (voice);
}

void VireoSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    // Every voice reads the same modulation arrays and writes the same output, so all that render
    // get the same length.
    renderingVoices.clear();
    int length = 0;

    for (auto* voice : synthVoices)
    {
        const int n = voice->beginBlock (outputAudio, startSample, numSamples);
        if (n <= 0)
            continue;
        if (!renderingVoices.empty() && n != length)
        {
            voice->renderNextBlock (outputAudio, startSample, numSamples); // cannot happen; kept safe
            continue;
        }
        length = n;
        renderingVoices.push_back (voice);
    }

    for (int done = 0; done < length;)
    {
        const int run = std::min (length - done, SynthVoice::maxRunLength);

        filterLanes.clear();
        for (auto* voice : renderingVoices)
        {
            voice->renderSources (startSample + done, run);
            filterLanes.push_back (voice->getFilterLane());
        }

        VoiceFilter::processLanes (filterLanes.data(), (int) filterLanes.size(), run);

        outputLanes.clear();
        for (auto* voice : renderingVoices)
        {
            voice->weighRun (startSample + done, run);
            outputLanes.push_back (voice->getOutputLane());
        }

        DcBlockLowPass<double>::processLanes (outputLanes.data(), (int) outputLanes.size(), run);

        // In voice order, as each voice's finishRun would add it.
        for (auto* voice : renderingVoices)
            voice->addRun (outputAudio, startSample + done, run);

        done += run;
    }

    for (auto* voice : renderingVoices)
        voice->endBlock();
}

void VireoSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    // A key the tuning leaves silent plays nothing and takes no voice.
    if (context != nullptr)
        if (const auto* tuning = context->tuning.load (std::memory_order_relaxed))
            if (!tuning->isMapped (midiNoteNumber))
                return;

    for (int s = 0; s < getNumSounds(); ++s)
    {
        auto* sound = getSound (s).get();

        if (sound == nullptr || !sound->appliesToNote (midiNoteNumber) ||
            !sound->appliesToChannel (midiChannel))
            continue;

        if (monoRouting.load (std::memory_order_relaxed))
        {
            if (synthVoices.empty())
                return;

            // One voice plays everything; it keeps the held keys on its own stack, so a new key
            // re-triggers (and glides) instead of looking for another voice.
            auto* voice = synthVoices.front();

            if (voice->getCurrentlyPlayingSound() != nullptr)
                voice->stopNote (0.0f, false, midiNoteNumber);

            startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
        }
        else
        {
            // A key hit again while still ringing (pedal or release tail) is stopped first.
            for (auto* voice : synthVoices)
                if (voice->getCurrentlyPlayingNote() == midiNoteNumber &&
                    voice->isPlayingChannel (midiChannel))
                    voice->stopNote (1.0f, true, midiNoteNumber);

            startVoice (findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled()), sound,
                        midiChannel, midiNoteNumber, velocity);
        }
    }
}

void VireoSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    if (monoRouting.load (std::memory_order_relaxed))
    {
        // The mono voice drops the key from its stack whatever it plays and whatever the pedals say.
        if (!synthVoices.empty())
            synthVoices.front()->stopNote (velocity, allowTailOff, midiNoteNumber);

        return;
    }

    for (auto* voice : synthVoices)
    {
        if (voice->getCurrentlyPlayingNote() != midiNoteNumber || !voice->isPlayingChannel (midiChannel))
            continue;

        if (auto sound = voice->getCurrentlyPlayingSound())
        {
            if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
            {
                voice->setKeyDown (false);

                if (!(voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                    voice->stopNote (velocity, allowTailOff, midiNoteNumber);
            }
        }
    }
}

void VireoSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);

    // With MPE on, the master channel speaks for its whole zone.
    const auto* zone = context != nullptr ? context->expression.load (std::memory_order_relaxed) : nullptr;
    const bool wholeZone = zone != nullptr && midiChannel > 0 && zone->isMasterChannel (midiChannel);

    for (auto* voice : synthVoices)
    {
        // Decided once per voice: releasing notes can free the voice and forget its channel.
        if (midiChannel > 0 && !voice->isPlayingChannel (midiChannel) &&
            !(wholeZone && voice->isVoiceActive() && zone->isInZoneOf (midiChannel, voice->getNoteChannel())))
            continue;

        for (int note = 0; note < numReleasedNotes; ++note)
            voice->stopNote (1.0f, allowTailOff, note);
    }

    // Lift the pedal of that channel (of every channel when none is named). Other channels keep
    // theirs: the arpeggiator's All Notes Off on its own channel must not end notes that the
    // player's pedal holds on another.
    for (int channel = 1; channel <= 16; ++channel)
        if ((midiChannel < 1 || channel == midiChannel ||
             (wholeZone && zone->isInZoneOf (midiChannel, channel))) &&
            (sustainedChannels & (1u << channel)) != 0)
            setSustainPedal (channel, false);
}

void VireoSynthesiser::handleSustainPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);

    const auto* zone = context != nullptr ? context->expression.load (std::memory_order_relaxed) : nullptr;
    if (zone != nullptr && midiChannel > 0 && zone->isMasterChannel (midiChannel))
    {
        for (int channel = 1; channel <= 16; ++channel)
            if (zone->isInZoneOf (midiChannel, channel))
                setSustainPedal (channel, isDown);
        return;
    }

    setSustainPedal (midiChannel, isDown);
}

void VireoSynthesiser::setSustainPedal (int midiChannel, bool isDown)
{
    if (midiChannel >= 1 && midiChannel <= 16)
    {
        if (isDown)
            sustainedChannels |= (1u << midiChannel);
        else
            sustainedChannels &= ~(1u << midiChannel);
    }

    juce::Synthesiser::handleSustainPedal (midiChannel, isDown);
}

juce::SynthesiserVoice* VireoSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                            int midiNoteNumber) const
{
    const juce::ScopedLock sl (lock);

    // Voices we would rather keep: the lowest and the highest sounding notes that are still held.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    stealCandidates.clear(); // keeps its capacity

    for (auto* voice : synthVoices)
    {
        if (!voice->canPlaySound (soundToPlay))
            continue;

        stealCandidates.push_back (voice);

        if (!voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (stealCandidates.empty())
        return nullptr;

    std::sort (stealCandidates.begin(), stealCandidates.end(),
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b)
               { return a->wasStartedBefore (*b); });

    // With a single held note the bass note wins.
    if (top == low)
        top = nullptr;

    // The oldest voice already playing this pitch.
    for (auto* voice : stealCandidates)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

    // The oldest released voice (no key, no pedal).
    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    // The oldest voice without a key down.
    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && !voice->isKeyDown())
            return voice;

    // The oldest unprotected voice.
    for (auto* voice : stealCandidates)
        if (voice != low && voice != top)
            return voice;

    // Only protected voices remain: keep the bass, take the top.
    return top != nullptr ? top : low;
}
