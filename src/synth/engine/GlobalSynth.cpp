#include "synth/engine/GlobalSynth.h"

#include "common/dsp/DriveStage.h"
#include "common/dsp/FastMath.h"
#include "common/dsp/LFO.h"
#include "common/dsp/RandomSequence.h"
#include "common/dsp/Reverb.h"
#include "common/dsp/SpeakerEmulation.h"
#include "common/dsp/StChorusV3Global.h"
#include "common/dsp/SweepPower.h"
#include "common/dsp/TimeContinuousDelay.h"
#include "common/dsp/ToneShelves.h"
#include "common/Global.h"
#include "synth/engine/Oscillator.h"
#include "synth/engine/SynthSound.h"
#include "synth/engine/SynthVoice.h"
#include "synth/ParameterList.h"

#include <cmath>

namespace
{
// Smoother ramps, in seconds.
constexpr double crossfadeRamp = 0.2;
constexpr double shortRamp =
    0.02; // LFO depth, modulation routing, FM, envelope depth, sustain, compensations
constexpr double cutoffBaseRamp = 0.03;
constexpr double cutoffRamp = 0.1;
constexpr double resonanceRamp = 0.2;
constexpr double selfOscillationRamp = 0.025;
constexpr double bypassRamp = 0.05;

constexpr int firstChannelModeController = 120; // CC 120..127 are channel-mode messages

constexpr float resonanceLoudness = 1.666f;  // output lift per unit of resonance (x 2.666 at full)
constexpr float selfOscillationFrom = 0.95f; // resonance at which the filter sine takes over
constexpr float sidechainInputGain = 6.31f;  // +16 dB: line-level keys reach the pump's threshold
constexpr float chainTrim = 0.5f;            // headroom before the battery and output stages
constexpr float outputMakeUp = 2.5f;         // fixed gain after the output level
constexpr float lfoOffset = 0.05f;           // the main LFO is biased slightly below zero
constexpr float cutoffModulationBase = 1.16f;
const SweepPower cutoffPower (cutoffModulationBase); // the LFO's cutoff sweep, a power per sample
constexpr float pitchModulationBase = 1.16f;
constexpr float mixCompensationSlope = 1.28f; // loudness dip of an even oscillator mix
constexpr float detunedMixCompensation = 1.13f;

// Octave factors of the "32", "16", "8" and "4" choices; the voices play an octave low, so "8"
// sounds at the written pitch.
constexpr float octaveFactors[] = { 0.5f, 1.0f, 2.0f, 4.0f };

// Beats of the ten synced attack lengths.
constexpr float attackBeats[] = {
    0.05f, 0.25f, 0.41666666f, 0.5f, 0.75f, 0.8333333f, 1.0f, 1.5f, 2.0f, 4.0f
};

constexpr float driftLfoHz = 0.8f;     // starting rate of the drift LFOs before the per-sample jitter
constexpr float driftBaseHz = 0.18f;   // drift LFO rate without jitter
constexpr float driftJitter = 0.8f;    // up to +80 % random rate per sample
constexpr float beatLfoStartHz = 0.8f; // the processor sets tempo / 60 every block

// Idle: once the output has stayed below -120 dBFS (with nothing sounding) for this long plus the
// echo's time, blocks are skipped until a note, any MIDI or a sidechain key arrives. The chain's
// other memories (reverb lines, chorus, speaker, pre-delay) are all far shorter than the margin.
constexpr float silenceLevel = 1.0e-6f; // -120 dBFS
constexpr double idleMarginSeconds = 0.5;

float load (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

int choiceIndex (const std::atomic<float>* value, int numChoices) noexcept
{
    return juce::jlimit (0, numChoices - 1, (int) load (value));
}

// Resets a smoother's ramp length for a new sample rate while keeping its current value.
void setRamp (juce::SmoothedValue<float>& smoother, double sampleRate, double seconds)
{
    const auto current = smoother.getCurrentValue();
    const auto target = smoother.getTargetValue();
    smoother.reset (sampleRate, seconds);
    smoother.setCurrentAndTargetValue (current);
    smoother.setTargetValue (target);
}

// Last inputs and result of a power, so settled controls cost no transcendental call per sample.
struct CachedPower
{
    float base = 1.0f;
    float exponent = 0.0f;
    float result = 1.0f;

    float get (float newBase, float newExponent) noexcept
    {
        if (newBase != base || newExponent != exponent)
        {
            base = newBase;
            exponent = newExponent;
            result = std::pow (newBase, newExponent);
        }
        return result;
    }
};
} // namespace

//==================================================================================================
GlobalSynth::Processors::Processors()
    : toneShelves (std::make_unique<ToneShelves>())
    , driveStage (std::make_unique<DriveStage>())
    , speaker (std::make_unique<SpeakerEmulation> (SpeakerEmulation::Variant::synth))
    , reverb (std::make_unique<reverb::ReverbEffect>())
    , chorus (std::make_unique<StChorusV3Global> (44100.0f, StChorusV3Global::Widening::chaos))
    , delay (std::make_unique<TimeContinuousDelay>())
{
}

GlobalSynth::Processors::~Processors()
{
    delay->clearBuffers();
    delay.reset();
    reverb.reset();
    chorus.reset();
    speaker.reset();
}

//==================================================================================================
GlobalSynth::GlobalSynth (
    juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& treeToUse,
    int& sidechainOnToUse, std::atomic<float>* filterFreq, std::atomic<float>* filterRes,
    std::atomic<float>* filterEg, std::atomic<float>* osc1WaveType, std::atomic<float>* osc2WaveType,
    std::atomic<float>* oscMix, std::atomic<float>* feet, std::atomic<float>* feet2,
    std::atomic<float>* modDest, std::atomic<float>* glideMod, std::atomic<float>* pitchBend,
    std::atomic<float>* lfoFreq, std::atomic<float>* lfoMod, std::atomic<float>* pwmMod,
    std::atomic<float>* detuneRange, std::atomic<float>* detune2, std::atomic<float>* detune,
    std::atomic<float>* fm, std::atomic<float>* snap, std::atomic<float>* attack,
    std::atomic<float>* attackSync, double& tempoBpmToUse, std::atomic<float>* decay,
    std::atomic<float>* sustain, std::atomic<float>* release, std::atomic<float>* drive,
    std::atomic<float>* driveMode, std::atomic<float>* volume, std::atomic<float>* slope,
    std::atomic<float>* sidechainAmount, std::atomic<float>* sidechainRouting, std::atomic<float>* bassBoost,
    std::atomic<float>* highBoost, std::atomic<float>* delayAmount, std::atomic<float>* speaker,
    std::atomic<float>* syncLfo, std::atomic<float>* xfadeMod, float& lfoFadeTimeToUse,
    float& chaosAmountToUse)
    : mainLfo (std::make_unique<LFO> (44100.0f, 1.0f, LFO::sinusWave))
    , pwmLfo (std::make_unique<LFO> (44100.0f, 1.0f, LFO::triangleWave))
    , beatLfo (std::make_unique<LFO> (44100.0f, beatLfoStartHz, LFO::customWave))
    , driftLfoA (std::make_unique<LFO> (44100.0f, driftLfoHz, LFO::sinusWave))
    , driftLfoB (std::make_unique<LFO> (44100.0f, driftLfoHz, LFO::triangleWave))
    , processor (processorToUse)
    , tree (treeToUse)
    , sidechainOn (sidechainOnToUse)
    , params{ filterFreq, filterRes, filterEg,    osc1WaveType, osc2WaveType,    oscMix,
              feet,       feet2,     modDest,     glideMod,     pitchBend,       lfoFreq,
              lfoMod,     pwmMod,    detuneRange, detune2,      detune,          fm,
              snap,       attack,    attackSync,  decay,        sustain,         release,
              drive,      driveMode, volume,      slope,        sidechainAmount, sidechainRouting,
              bassBoost,  highBoost, delayAmount, speaker,      syncLfo,         xfadeMod }
    , tempoBpm (tempoBpmToUse)
    , lfoFadeTime (lfoFadeTimeToUse)
    , chaosAmount (chaosAmountToUse)
{
    const auto shape = SidechainPump::makePumpShape();
    std::copy (shape.begin(), shape.end(), beatLfo->getTable());

    random.setSeedRandomly();

    for (size_t i = 0; i < learnParameters.size(); ++i)
        learnParameters[i] = tree.getParameter (iParametri[i]);

    voices.reserve ((size_t) numVoices);

    synthesiser.setContext (&voiceContext);
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new SynthVoice (osc1WaveType, osc2WaveType, glideMod, fm, snap, attack, decay, release,
                                      slope, &octave1, &octave2, &syncedAttackTime, &modulation);
        voice->setContext (&voiceContext);
        synthesiser.addSynthVoice (voice);
        voices.push_back (voice);
    }

    synthesiser.addSound (new SynthSound());

    firstBlock = true;
    ccMap.fill (MidiCCMap::unassigned);
    ccMapSaveFile = getCCMapFile();
    ccMap.readFile (ccMapSaveFile);
}

GlobalSynth::~GlobalSynth() = default;

//==================================================================================================
void GlobalSynth::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maxBlockSize = juce::jmax (1, maximumBlockSize);
    const auto rate = (float) sampleRate;

    // 1. LFO fade-in envelope.
    lfoFade.sampleRate = rate;
    lfoFade.length = lfoFade.time * rate;
    lfoFade.increment = 1.0f / lfoFade.length;

    // 2. LFOs for the new rate (the beat clock follows at step 10).
    mainLfo = std::make_unique<LFO> (rate, mainLfo->getFrequency(), LFO::sinusWave);
    pwmLfo = std::make_unique<LFO> (rate, pwmLfo->getFrequency(), LFO::triangleWave);
    driftLfoA = std::make_unique<LFO> (rate, driftLfoHz, LFO::sinusWave);
    driftLfoB = std::make_unique<LFO> (rate, driftLfoHz, LFO::triangleWave);

    // 3. Effects in chain order.
    // Shelves and speaker settle at the current controls during preparation (a restored session
    // starts with its own tone and speaker, no fade-in from the defaults).
    effects.toneShelves->setParameters (load (params.bassBoost), load (params.highBoost));
    effects.toneShelves->prepare (sampleRate, maxBlockSize);
    effects.driveStage->prepare (sampleRate, maxBlockSize);
    effects.speaker->setSwitch (juce::jlimit (0.0f, 1.0f, load (params.speaker)));
    effects.speaker->prepare (sampleRate, maxBlockSize, 1);
    effects.chorus = std::make_unique<StChorusV3Global> (rate, StChorusV3Global::Widening::chaos);
    if (randomSeed.has_value())
        effects.chorus->setRandomSeed (*randomSeed + 3);
    effects.reverb->prepare (sampleRate, maxBlockSize);
    effects.delay->prepareToPlay (sampleRate, maxBlockSize);
    effects.delay->setFeedback (TimeContinuousDelay::defaultFeedback);

    // 4. Battery stage.
    battery.prepare (sampleRate, 2);

    // 5. Output filters start from silence.
    for (auto& f : outputFilters)
    {
        f.reset();
        f.setSampleRate (sampleRate);
    }

    // 6. Smoother ramps.
    setRamp (crossfadeBase, sampleRate, crossfadeRamp);
    crossfadeBase.setTargetValue (1.0f);
    crossfadeModSwitch.reset (sampleRate, shortRamp);
    lfoDepth.reset (sampleRate, shortRamp);
    filterModulation.reset (sampleRate, shortRamp);
    pitchModulation.reset (sampleRate, shortRamp);
    fmAmount.reset (sampleRate, shortRamp);
    fmValue.reset (sampleRate, shortRamp);
    setRamp (cutoffBase, sampleRate, cutoffBaseRamp);
    cutoffBase.setTargetValue (18000.0f);
    cutoff.reset (sampleRate, cutoffRamp);
    resonance.reset (sampleRate, resonanceRamp);
    filterEnvDepth.reset (sampleRate, shortRamp);
    filterEnvDepth.setCurrentAndTargetValue (0.0f);
    selfOscillation.reset (sampleRate, selfOscillationRamp);
    sustainLevel.reset (sampleRate, shortRamp);
    mixCompensation.reset (sampleRate, shortRamp);
    resonanceCompensation.reset (sampleRate, shortRamp);
    bypassFade.reset (sampleRate, bypassRamp);

    // 7. Voices.
    Oscillator::mSampleRate = sampleRate;
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);

    for (auto* voice : voices)
        voice->prepare (sampleRate, maxBlockSize);

    // 8. Mode.
    if (modeValue.load() == 0)
    {
        voiceCount = 1;
        voices.front()->firstBlock = true;

        for (auto* voice : voices)
            for (int note = 0; note < VireoSynthesiser::numReleasedNotes; ++note)
                voice->stopNote (1.0f, true, note);
    }
    else if (modeValue.load() == 1)
    {
        voiceCount = numVoices;

        for (auto* voice : voices)
            voice->firstBlock = true;
    }

    // 9. Per-block buffers (and room for the events of one chunk of an oversized block).
    modulation.setSize (numModulationArrays, maxBlockSize, false, true, false);
    sidechainBuffer.setSize (1, maxBlockSize, false, true, false);
    scratch.setSize (numScratchArrays, maxBlockSize, false, true, false);
    chunkMidi.ensureSize (4096);

    // 10. The beat clock with the pump shape.
    beatLfo = std::make_unique<LFO> (rate, beatLfoStartHz, LFO::customWave);
    const auto shape = SidechainPump::makePumpShape();
    std::copy (shape.begin(), shape.end(), beatLfo->getTable());

    // 11. Pump.
    pump.prepare (sampleRate, maxBlockSize);

    // 12.
    firstBlock = true;
    silentSamples = 0;
}

//==================================================================================================
void GlobalSynth::setBeatFrequency (float hz) noexcept
{
    beatLfo->setFrequency (hz);
}

void GlobalSynth::restartBeatLfo() noexcept
{
    beatLfo->restart();
}

void GlobalSynth::restartMainLfo() noexcept
{
    mainLfo->restart();
}

void GlobalSynth::setReverbCoefficients (float length, float amount) noexcept
{
    effects.reverb->setCoefficients (length, amount);
}

void GlobalSynth::clearReverbFilterStates() noexcept
{
    effects.reverb->reset();
}

void GlobalSynth::setChorusAmount (float amount) noexcept
{
    effects.chorus->setLevel (amount);
}

void GlobalSynth::setDelayTime (float seconds) noexcept
{
    effects.delay->setTime (seconds);
}

void GlobalSynth::clearDelayBuffers() noexcept
{
    effects.delay->clearBuffers();
}

void GlobalSynth::setRandomSeed (juce::int64 seed)
{
    randomSeed = seed;
    random.setSeed (seed);
    battery.setRandomSeed (seed + 1);
    effects.speaker->setNoiseSeed (seed + 2);
    effects.chorus->setRandomSeed (seed + 3);

    juce::int64 voiceSeed = seed + 100;
    for (auto* voice : voices)
    {
        voice->setNoiseSeed (voiceSeed);
        voiceSeed += 4;
    }
}

//==================================================================================================
juce::File GlobalSynth::getCCMapFile()
{
    return juce::File (Global::midiConfigPathBase);
}

void GlobalSynth::writeCCMapFile()
{
    ccMap.writeFile (ccMapSaveFile);
    ccMapChanged = false;
}

bool GlobalSynth::saveCCMapIfChanged()
{
    if (midiLearn.load() || !ccMapChanged.load())
        return false;

    writeCCMapFile();
    return true;
}

//==================================================================================================
void GlobalSynth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                juce::AudioBuffer<float>& sidechainSource)
{
    const int numSamples = buffer.getNumSamples();

    if (maxBlockSize <= 0 || buffer.getNumChannels() < 1 || numSamples <= 0)
        return;

    if (numSamples <= maxBlockSize)
    {
        renderBlock (buffer, midi, sidechainSource);
        return;
    }

    // A host handed us more than it announced: render it in prepared-size pieces, each with its own
    // events, so no buffer ever grows on the audio thread.
    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int length = juce::jmin (maxBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(),
                                        juce::jmin (2, buffer.getNumChannels()), start, length);

        const int sidechainLength = juce::jlimit (0, length, sidechainSource.getNumSamples() - start);
        juce::AudioBuffer<float> key;

        if (sidechainSource.getNumChannels() > 0 && sidechainLength > 0)
            key = juce::AudioBuffer<float> (
                const_cast<float* const*> (sidechainSource.getArrayOfReadPointers()), 1, start,
                sidechainLength);

        chunkMidi.clear();

        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + length)
                chunkMidi.addEvent (event.data, event.numBytes, event.samplePosition - start);

        renderBlock (piece, chunkMidi, key);
    }
}

void GlobalSynth::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                               const juce::AudioBuffer<float>& sidechainSource)
{
    const int n = buffer.getNumSamples();
    const bool first = firstBlock.load();

    // The tuning and the MPE switch as the message thread last set them, for the whole block.
    tuning.acquire (voiceContext.tuning);
    followMpeSwitch();

    // 0. Idle: nothing to hear and nothing coming, so nothing to compute.
    idle = idleAllowed && !first && canIdle (midi, sidechainSource, n);
    if (idle)
    {
        renderIdle (buffer, n);
        return;
    }

    // 1. Bypass: fade out, release everything, and once silent suspend and clear the tails.
    if (bypass.load())
        handleBypass();

    // 2. Oscillator cross-fade controls.
    crossfadeBase.setTargetValue (load (params.oscMix));
    crossfadeModSwitch.setTargetValue (load (params.xfadeMod));
    lfoDepth.setTargetValue (load (params.lfoMod));

    // 3. Pitch wheel, LFO fade restarts, controllers.
    scanMidi (midi);

    // The first block after preparation starts every control at its setting instead of ramping
    // from where the smoothers were left (or from their defaults).
    if (first)
        settleControls();

    // 4. Per-block values.
    pwmLfo->setFrequency (load (params.pwmMod));
    mainLfo->setFrequency (load (params.syncLfo) >= 0.5f ? syncedLfoFrequency : load (params.lfoFreq));

    const float fm = load (params.fm);
    fmAmount.setTargetValue (std::abs (fm - 0.5f) * 2.0f);
    fmValue.setTargetValue (fm);

    const float res = load (params.filterRes);

    if (first)
    {
        resonance.setCurrentAndTargetValue (res);
        cutoffBase.setCurrentAndTargetValue (load (params.filterFreq));
        filterEnvDepth.setCurrentAndTargetValue (load (params.filterEg));
        resonanceCompensation.setCurrentAndTargetValue (1.0f + resonanceLoudness * res);
    }
    else
    {
        resonance.setTargetValue (res);
        cutoffBase.setTargetValue (load (params.filterFreq));
        filterEnvDepth.setTargetValue (load (params.filterEg));
        resonanceCompensation.setTargetValue (1.0f + resonanceLoudness * resonance.getNextValue());
    }

    octave1 = octaveFactors[choiceIndex (params.feet, 4)];
    octave2 = octaveFactors[choiceIndex (params.feet2, 4)];

    // The processor keeps the tempo within 20..300 bpm; hold it there so a bad value can never give
    // an infinite attack.
    const double bpm = juce::jlimit (20.0, 300.0, tempoBpm);
    const int attackIndex = (int) load (params.attackSync) - 1;
    const float beats = (attackIndex >= 0 && attackIndex < 10) ? attackBeats[attackIndex] : 1.0f;
    syncedAttackTime = (float) (60.0 / bpm) * beats;

    detuneValue = choiceIndex (params.detuneRange, 2) == 1 ? load (params.detune) : load (params.detune2);

    // 5. Modulation arrays.
    computeModulation (n, first);

    // 6. Sidechain key, lifted to line level.
    auto* key = sidechainBuffer.getWritePointer (0);
    const int keyLength = juce::jmin (n, sidechainSource.getNumSamples());

    if (sidechainSource.getNumChannels() > 0 && !sidechainSource.hasBeenCleared() && keyLength > 0)
    {
        juce::FloatVectorOperations::copy (key, sidechainSource.getReadPointer (0), keyLength);
        juce::FloatVectorOperations::clear (key + keyLength, n - keyLength);
    }
    else
    {
        juce::FloatVectorOperations::clear (key, n);
    }

    juce::FloatVectorOperations::multiply (key, sidechainInputGain, n);

    // 7. Voices into channel 0.
    buffer.clear();
    synthesiser.renderNextBlock (buffer, midi, 0, n);

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    const int numChannels = right != nullptr ? 2 : 1;
    float* channels[2] = { left, right != nullptr ? right : left };

    // 8. Pump gain: the beat clock runs every block so it stays in time whichever key is used.
    auto* shape = pump.getShapeBuffer();

    beatLfo->render (shape, n);
    for (int i = 0; i < n; ++i)
        shape[i] = 0.1f * shape[i];

    const float pumpDepth = load (params.sidechainAmount);
    const bool pumpPre = choiceIndex (params.sidechainRouting, 2) == 1;

    pump.runDetector (sidechainOn == 1 ? key : nullptr, n, pumpDepth);

    // 9-12. Mono chain.
    pump.processPre (left, n, pumpDepth, pumpPre);

    effects.toneShelves->setParameters (load (params.bassBoost), load (params.highBoost));
    effects.toneShelves->process (channels, 1, n);

    effects.driveStage->setParameters (load (params.drive), load (params.driveMode));
    effects.driveStage->process (channels, 1, n);

    effects.speaker->setSwitch (juce::jlimit (0.0f, 1.0f, load (params.speaker)));
    effects.speaker->process (channels, 1, n);

    // 13. Stereo from here on.
    if (right != nullptr)
        juce::FloatVectorOperations::copy (right, left, n);

    // 14-16. Delay, reverb, chorus.
    effects.delay->setAmount (load (params.delayAmount));
    effects.delay->process (channels, numChannels, n);

    effects.reverb->setChaos (chaosAmount);
    effects.reverb->process (channels, numChannels, n);

    effects.chorus->setChaos (chaosAmount);
    effects.chorus->process (channels, numChannels, n);

    // 17. Headroom trim.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (channels[c], chainTrim, n);

    // 18. Battery.
    battery.setLevels (batteryLevel, driftNormalised);
    battery.process (channels, numChannels, n);

    // 19. Output level: a change ramps across the block, then the fixed make-up.
    const float volumeDb = load (params.volume);

    if (volumeDb != lastVolumeDb)
    {
        const float startGain = std::pow (10.0f, lastVolumeDb / 20.0f);
        const float endGain = std::pow (10.0f, volumeDb / 20.0f);
        const float step = (endGain - startGain) / (float) n;

        for (int c = 0; c < numChannels; ++c)
        {
            float gain = startGain;

            for (int i = 0; i < n; ++i)
            {
                channels[c][i] *= gain;
                gain += step;
            }
        }

        lastVolumeDb = volumeDb;
    }
    else
    {
        const float gain = std::pow (10.0f, volumeDb / 20.0f);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c], gain, n);
    }

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (channels[c], outputMakeUp, n);

    // 20. Output filters (both channels in one pass, so their feedback loops overlap; on local
    // copies, so their state stays in registers).
    if (right != nullptr)
    {
        auto leftFilter = outputFilters[0];
        auto rightFilter = outputFilters[1];

        for (int i = 0; i < n; ++i)
        {
            left[i] = leftFilter.processSample (left[i]);
            right[i] = rightFilter.processSample (right[i]);
        }

        outputFilters[0] = leftFilter;
        outputFilters[1] = rightFilter;
    }
    else
    {
        auto filter = outputFilters[0];

        for (int i = 0; i < n; ++i)
            left[i] = filter.processSample (left[i]);

        outputFilters[0] = filter;
    }

    // 21. Pump, post position.
    pump.processPost (left, channels[1], n, pumpDepth, pumpPre);

    // 22. Battery wobble.
    if (right != nullptr)
        battery.processWobble (left, right, modulation.getReadPointer (modDriftB), n);

    // 23. Resonance loudness compensation, one step per frame.
    applyRamp (resonanceCompensation, left, right, n);

    // 24. Bypass fade, one step per frame.
    applyRamp (bypassFade, left, right, n);

    // 25.
    firstBlock = false;
    followSilence (buffer, n);
}

void GlobalSynth::applyRamp (juce::SmoothedValue<float>& gain, float* left, float* right, int n) noexcept
{
    // A settled gain is one value for the whole block.
    if (!gain.isSmoothing())
    {
        const float g = gain.getTargetValue();
        juce::FloatVectorOperations::multiply (left, g, n);
        if (right != nullptr)
            juce::FloatVectorOperations::multiply (right, g, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float g = gain.getNextValue();
        left[i] *= g;

        if (right != nullptr)
            right[i] *= g;
    }
}

bool GlobalSynth::anyVoiceActive() const noexcept
{
    for (const auto* voice : voices)
        if (voice->isVoiceActive())
            return true;
    return false;
}

int GlobalSynth::idleHoldSamples() const noexcept
{
    // The echo may hold sound for up to its time before it comes out again; its memory only runs
    // while its level is up (at 0 it stops and keeps its state, idle or not).
    const double echoSeconds = effects.delay->getLongestEchoSeconds();

    return (int) std::ceil ((idleMarginSeconds + echoSeconds) * sampleRate);
}

bool GlobalSynth::canIdle (const juce::MidiBuffer& midi, const juce::AudioBuffer<float>& sidechainSource,
                           int numSamples) const noexcept
{
    if (silentSamples < idleHoldSamples() || !midi.isEmpty() || bypass.load() || anyVoiceActive())
        return false;

    // A key on the sidechain wakes the engine so the pump's detector follows it from its first sample.
    if (sidechainOn == 1 && sidechainSource.getNumChannels() > 0 && !sidechainSource.hasBeenCleared())
    {
        const int length = juce::jmin (numSamples, sidechainSource.getNumSamples());
        if (length > 0 && sidechainSource.getMagnitude (0, 0, length) * sidechainInputGain >= silenceLevel)
            return false;
    }

    return true;
}

void GlobalSynth::renderIdle (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);

    // The beat clock and the main LFO keep their phase against the host's beat, and the battery's
    // level follows its control (below); every other state waits where it stopped (all of it below
    // -120 dBFS), so the next note finds the chain as it was.
    beatLfo->advance (numSamples);
    mainLfo->advance (2 * numSamples); // read twice per sample while rendering

    // The battery's level follows the control meanwhile, so an empty battery is already silent
    // when a note wakes the engine.
    battery.setLevels (batteryLevel, driftNormalised);
    battery.advanceLevels (numSamples);
}

void GlobalSynth::followSilence (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    bool silent = !anyVoiceActive();

    // A key that was heard just now may still hold the pump down: its silence counts too.
    if (sidechainOn == 1)
        silent = silent && sidechainBuffer.getMagnitude (0, 0, numSamples) < silenceLevel;

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()) && silent; ++c)
        silent = buffer.getMagnitude (c, 0, numSamples) < silenceLevel;

    // Capped well above any hold time so the count never overflows.
    const int cap = (int) (2.0 * TimeContinuousDelay::maximumSeconds * sampleRate) + 1;
    silentSamples = silent ? juce::jmin (cap, silentSamples + numSamples) : 0;
}

void GlobalSynth::settleControls() noexcept
{
    const auto jump = [] (juce::SmoothedValue<float>& smoother, float value)
    { smoother.setCurrentAndTargetValue (value); };

    const float mix = load (params.oscMix);
    jump (crossfadeBase, mix);
    jump (crossfadeModSwitch, load (params.xfadeMod));
    jump (lfoDepth, load (params.lfoMod));
    const float fm = load (params.fm);
    jump (fmAmount, std::abs (fm - 0.5f) * 2.0f);
    jump (fmValue, fm);
    jump (sustainLevel, load (params.sustain));
    jump (selfOscillation, load (params.filterRes) >= selfOscillationFrom ? 1.0f : 0.0f);

    const float detune =
        choiceIndex (params.detuneRange, 2) == 1 ? load (params.detune) : load (params.detune2);
    const float dip =
        (mix >= 0.0f && mix <= 1.0f) ? mixCompensationSlope * (mix < 0.5f ? mix : 1.0f - mix) : 0.0f;
    jump (mixCompensation, (detune == 0.0f ? 1.0f : detunedMixCompensation) + dip);

    effects.driveStage->setParameters (load (params.drive), load (params.driveMode));
    effects.driveStage->settle();
    effects.chorus->setChaos (chaosAmount);
    effects.chorus->settle();
    pump.settle (load (params.sidechainAmount), choiceIndex (params.sidechainRouting, 2) == 1);
    battery.settleLevels (batteryLevel);
    lastVolumeDb = load (params.volume);
}

void GlobalSynth::handleBypass()
{
    bypassFade.setTargetValue (0.0f);
    bypassFade.getNextValue();

    if (bypassFade.getCurrentValue() == 0.0f && bypassFade.getTargetValue() == 0.0f)
    {
        // Faded out: stop the processor and drop the echo and reverb tails so a resume starts clean.
        // The callback lock taken here is already held by the host wrapper around this call.
        processor.suspendProcessing (true);
        effects.reverb->reset();
        effects.delay->reset();
    }

    for (auto* voice : voices)
        for (int note = 0; note < VireoSynthesiser::numReleasedNotes; ++note)
            voice->stopNote (127.0f, true, note);

    synthesiser.allNotesOff (1, true);
}

//==================================================================================================
void GlobalSynth::followMpeSwitch() noexcept
{
    const bool on = mpeEnabled.load();
    if (on == mpeActive)
        return;

    // Either way round the bends start from rest: a member channel's bend is not the whole
    // instrument's, and the wheel's last position means nothing to MPE notes.
    mpeActive = on;
    mpeZone.reset();
    pitchWheelRatio = 1.0f;
    voiceContext.expression.store (on ? &mpeZone : nullptr);
}

void GlobalSynth::scanMidi (const juce::MidiBuffer& midi)
{
    const bool fadeOn = lfoFadeTime > 0.01f;

    for (const auto event : midi)
    {
        if (event.numBytes < 1)
            continue;

        const auto* data = event.data;
        const int status = data[0] & 0xf0;
        const int data1 = event.numBytes > 1 ? (data[1] & 0x7f) : 0;
        const int data2 = event.numBytes > 2 ? (data[2] & 0x7f) : 0;

        // MPE: bends, pressure, slide and zone set-up belong to the notes' channels, not to the
        // whole instrument's wheel or the controller map.
        if (mpeActive && mpeZone.handleMessage (data, event.numBytes))
            continue;

        // Pitch wheel: +-1 octave.
        if (status == 0xe0 && event.numBytes > 2)
            pitchWheelRatio = std::exp2 ((float) (((data2 << 7) | data1) - 8192) / 8192.0f);

        // LFO fade: a note played or released starts the fade-in again.
        const bool noteOn = status == 0x90 && data2 > 0;
        const bool noteOff = status == 0x80 || (status == 0x90 && data2 == 0);

        if (!fadeOn || noteOn || noteOff)
        {
            lfoFade.position = lfoFade.start;
            lfoFade.output = lfoFade.start;
        }

        if (status == 0xb0 && event.numBytes > 2)
            handleController (data1, data2);
    }
}

void GlobalSynth::handleController (int controller, int value)
{
    // Channel-mode messages (all sound off, reset, local control, all notes off, omni, mono, poly)
    // are not controls: they are never learnt and never move a parameter.
    if (controller >= firstChannelModeController)
        return;

    const float v = (float) value / 128.0f;

    if (midiLearn.load())
    {
        // Assign this controller to the parameter the user touched last; with nothing touched the
        // controller still moves the first parameter (the cutoff) but nothing is stored.
        const auto id = lastTouchedParameterID ? lastTouchedParameterID() : juce::String();
        int index = 0;

        for (int i = 0; i < VireoParameters::numParameters; ++i)
        {
            if (id.isNotEmpty() && iParametri[(size_t) i] == id)
            {
                index = i;
                ccMap.set (i, controller);
                break;
            }
        }

        setLearnParameter (index, v);
        ccMapChanged = true;
        return;
    }

    switch (ccMode.load())
    {
        case 1:
            if (controller == 1)
                modWheel = v;
            else if (controller < VireoParameters::numParameters)
                setLearnParameter (controller, v);
            break;

        case 2:
            // Only the first 45 entries name parameters; the rest of the file's 127 never address one.
            for (int i = 0; i < VireoParameters::numParameters; ++i)
                if (ccMap.get (i) == controller)
                    setLearnParameter (i, v);
            break;

        default:
            break;
    }
}

void GlobalSynth::setLearnParameter (int learnIndex, float normalisedValue)
{
    if (learnIndex < 0 || learnIndex >= (int) learnParameters.size())
        return;

    if (auto* parameter = learnParameters[(size_t) learnIndex])
    {
        juce::AudioProcessorParameter& p = *parameter;
        p.beginChangeGesture();
        p.setValue (normalisedValue);
        p.sendValueChangedMessageToListeners (normalisedValue);
        p.endChangeGesture();
    }
}

//==================================================================================================
void GlobalSynth::computeModulation (int numSamples, bool firstBlockOfRun)
{
    float* m[numModulationArrays];

    for (int a = 0; a < numModulationArrays; ++a)
        m[a] = modulation.getWritePointer (a);

    const float rate = (float) sampleRate;
    const float fadeTime = lfoFadeTime;
    const bool fadeOn = fadeTime > 0.01f;
    const float lfoAmount = load (params.lfoMod) + modWheel;
    const bool routeToFilter = choiceIndex (params.modDest, 2) == 0;
    const float sustainTarget = load (params.sustain);
    const float fmAmountTarget = std::abs (load (params.fm) - 0.5f) * 2.0f;
    const float d = driftNormalised;
    const float driftScale = 1.0f - d;
    // The drift depth below is (driftScale (0.87 + 0.01 x))^1.7 for the drift LFO's x in -1..1:
    // within 1.15 % of its centre driftScale x 0.87, so it is worked out from the centre's power by
    // FastMath::powNear (relative error below 6e-10) instead of a library power per sample.
    const float driftCentre = driftScale * 0.87f;
    const double driftCentrePower = driftScale == 0.0f ? 0.0 : std::pow ((double) driftCentre, 1.7);

    // Per-block factors of the pitch ratios.
    const float pitchFactor = std::exp2 (load (params.pitchBend) / 12.0f);
    const float b = batteryLevel;
    const float sag = std::exp2 (-4.0f * b * b * b);
    const bool octaveRange = choiceIndex (params.detuneRange, 2) == 1;
    const float detuneFactor = std::exp2 (octaveRange ? detuneValue : detuneValue / 12.0f);
    const float mixBase = detuneValue == 0.0f ? 1.0f : detunedMixCompensation;
    const float logCurveBase = std::log (lfoFade.curveBase);

    CachedPower pitchPower, resonancePower;

    // The arrays are filled pass by pass, each pass running one chain (an oscillator, a smoother, the
    // drift's generator) over the whole block with the same values and operations, in the same
    // order per chain, as a single sample-by-sample loop; the smoothers run on local copies so their
    // state stays in registers. Some arrays hold an intermediate until a later pass overwrites them.
    const int n = numSamples;
    float* lfoSecond = m[modLfoSecond];
    float* pitchSweep = m[modOsc1Ratio];                    // pitch modulation, then oscillator 1's ratio
    float* drifts = m[modFmRatio];                          // drift factor, then the FM ratio
    float* mixes = m[modMixCompensation];                   // cross-fade base, then the compensation
    float* lfoFirst = scratch.getWritePointer (scratchLfo); // main LFO, first reading
    float* driftFirst = scratch.getWritePointer (scratchDriftFirst); // first drift reading, then the exponent

    // The main LFO, read twice per sample, faded in after note events.
    mainLfo->renderPairs (lfoFirst, lfoSecond, n);

    if (fadeOn)
    {
        lfoFade.time = fadeTime;
        lfoFade.length = fadeTime * rate;
        lfoFade.increment = 1.0f / lfoFade.length;
    }

    // The LFO's routing and the cutoff: the base times the LFO's power, smoothed. Two samples per
    // step, so the two smoothers' chains overlap and the powers come in pairs. The power is within
    // one float step of the library's float power (SweepPower); the cutoff is a level, not a pitch.
    {
        auto filterSweep = filterModulation;
        auto pitchSweeps = pitchModulation;
        auto base = cutoffBase;
        auto smoothed = cutoff;
        float* cutoffs = m[modCutoff];

        // The filter's LFO sweep at sample i (the pitch's goes to its array).
        const auto route = [&] (int i) noexcept
        {
            float a = lfoFirst[i] - lfoOffset;

            if (fadeOn)
            {
                if (lfoFade.position < lfoFade.end)
                {
                    lfoFade.position += lfoFade.increment;
                    const float x = lfoFade.curveBase * lfoFade.position;
                    lfoFade.output = x > 1.0f ? juce::jlimit (0.0f, 1.0f, std::log (x) / logCurveBase) : 0.0f;
                }

                a *= lfoFade.output;
            }

            if (routeToFilter)
            {
                pitchSweeps.setTargetValue (0.0f);
                filterSweep.setTargetValue (a * lfoAmount);
            }
            else
            {
                filterSweep.setTargetValue (0.0f);
                pitchSweeps.setTargetValue (a * lfoAmount);
            }

            pitchSweep[i] = pitchSweeps.getNextValue();
            return filterSweep.getNextValue();
        };

        const auto smooth = [&] (float cutoffTarget) noexcept
        {
            if (firstBlockOfRun)
                smoothed.setCurrentAndTargetValue (cutoffTarget);
            else
                smoothed.setTargetValue (cutoffTarget);

            return smoothed.getNextValue();
        };

        int i = 0;
        for (; i + 1 < n; i += 2)
        {
            const float base0 = base.getNextValue();
            const float sweep0 = route (i);
            const float base1 = base.getNextValue();
            const float sweep1 = route (i + 1);
            const auto powers = cutoffPower.pair (12.0f * sweep0, 12.0f * sweep1);
            cutoffs[i] = smooth (base0 * (float) powers[0]);
            cutoffs[i + 1] = smooth (base1 * (float) powers[1]);
        }
        if (i < n)
        {
            const float base0 = base.getNextValue();
            const float sweep0 = route (i);
            cutoffs[i] = smooth (base0 * (float) cutoffPower.pair (12.0f * sweep0, 0.0f)[0]);
        }

        filterModulation = filterSweep;
        pitchModulation = pitchSweeps;
        cutoffBase = base;
        cutoff = smoothed;
    }

    // Pulse width.
    {
        float* widths = m[modPulseWidth];
        pwmLfo->render (widths, n);
        for (int i = 0; i < n; ++i)
            widths[i] = std::abs (widths[i]) * 1.2f + 0.2f;
    }

    // Drift: two slow LFOs whose rates jitter every sample (the first read twice per sample, the
    // second once), their phases and the jitter's generator kept in registers.
    {
        RandomSequence draws (random);
        const float* tableA = driftLfoA->getTable();
        const float* tableB = driftLfoB->getTable();
        const float rateA = driftLfoA->getSampleRate();
        const float rateB = driftLfoB->getSampleRate();
        uint32_t phaseA = driftLfoA->phase;
        uint32_t phaseB = driftLfoB->phase;
        float hzA = driftLfoA->getFrequency();
        float hzB = driftLfoB->getFrequency();
        float* driftB = m[modDriftB];

        for (int i = 0; i < n; ++i)
        {
            float r1, r2;
            draws.nextFloatPair (r1, r2);
            hzA = (r1 * driftJitter + 1.0f) * driftBaseHz;
            hzB = (r2 * driftJitter + 1.0f) * driftBaseHz;
            int32_t incrementA, incrementB;
            LFO::incrementPair (hzA, hzB, rateA, rateB, incrementA, incrementB);
            const auto stepA = static_cast<uint32_t> (incrementA);
            const auto stepB = static_cast<uint32_t> (incrementB);
            driftFirst[i] = LFO::valueAt (tableA, phaseA);
            drifts[i] = LFO::valueAt (tableA, phaseA + stepA);
            phaseA += stepA + stepA;
            driftB[i] = LFO::valueAt (tableB, phaseB);
            phaseB += stepB;
        }

        driftLfoA->setFrequency (hzA);
        driftLfoB->setFrequency (hzB);
        driftLfoA->phase = phaseA;
        driftLfoB->phase = phaseB;
    }

    // The drift's depth follows its first reading: (driftScale (0.87 + 0.01 x))^1.7.
    for (int i = 0; i < n; ++i)
    {
        const float k =
            driftScale == 0.0f
                ? 0.0f
                : (float) FastMath::powNear (driftCentrePower, (0.01 / 0.87) * (double) driftFirst[i], 1.7);
        driftFirst[i] = drifts[i] * k / 24.0f;
    }

    // The drift factor by the library's exponential, as it reaches the oscillators' pitch.
    for (int i = 0; i < n; ++i)
    {
        const float drift = driftFirst[i];
        drifts[i] = drift == 0.0f ? 1.0f : std::exp2 (drift);
    }

    // Pitch ratios (battery sag included).
    {
        const float octaveFactor1 = octave1, octaveFactor2 = octave2;
        float* ratios2 = m[modOsc2Ratio];

        for (int i = 0; i < n; ++i)
        {
            const float driftFactor = drifts[i];
            pitchSweep[i] = octaveFactor1 * pitchFactor *
                            pitchPower.get (pitchModulationBase, 0.25f * pitchSweep[i]) * driftFactor * sag;
            ratios2[i] = detuneFactor * octaveFactor2 * pitchFactor * driftFactor * sag;
            drifts[i] = pitchFactor * driftFactor * sag;
        }
    }

    // Oscillator cross-fade, optionally swept by the LFO (the smoothers on local copies, as above).
    {
        auto modSwitch = crossfadeModSwitch;
        auto base = crossfadeBase;
        auto depth = lfoDepth;
        float* crossfades = m[modCrossfade];

        for (int i = 0; i < n; ++i)
        {
            const float w = modSwitch.getNextValue();
            const float mix = base.getNextValue();
            const float e = depth.getNextValue();
            const float l = lfoSecond[i];
            crossfades[i] = (1.0f - w) * mix + w * (l * e + (1.0f - e) * mix);
            mixes[i] = mix;
        }

        crossfadeModSwitch = modSwitch;
        crossfadeBase = base;
        lfoDepth = depth;
    }

    // Filter envelope, resonance and the self-oscillation hand-over.
    fillFromSmoother (filterEnvDepth, m[modFilterEnvDepth], n);
    {
        auto smoothedResonance = resonance;
        auto handOver = selfOscillation;
        float* resonances = m[modResonance];
        float* filteredWeights = m[modFilteredWeight];
        float* sineWeights = m[modSineWeight];

        for (int i = 0; i < n; ++i)
        {
            const float q = smoothedResonance.getNextValue();
            resonances[i] = q;
            handOver.setTargetValue (q >= selfOscillationFrom ? 1.0f : 0.0f);
            const float o = handOver.getNextValue();
            filteredWeights[i] = (1.0f - resonancePower.get (q, 1.2f)) * (1.0f - o);
            sineWeights[i] = o * 0.01f;
        }

        resonance = smoothedResonance;
        selfOscillation = handOver;
    }

    sustainLevel.setTargetValue (sustainTarget);
    fmAmount.setTargetValue (fmAmountTarget);
    fillFromSmoother (sustainLevel, m[modSustain], n);
    fillFromSmoother (fmAmount, m[modFmAmount], n);
    fillFromSmoother (fmValue, m[modFmValue], n);

    // Loudness dip of a half-way mix, a little more when the oscillators are detuned.
    {
        auto compensation = mixCompensation;

        for (int i = 0; i < n; ++i)
        {
            const float mix = mixes[i];
            const float dip =
                (mix >= 0.0f && mix <= 1.0f) ? mixCompensationSlope * (mix < 0.5f ? mix : 1.0f - mix) : 0.0f;
            compensation.setTargetValue (mixBase + dip);
            mixes[i] = compensation.getNextValue();
        }

        mixCompensation = compensation;
    }

    juce::FloatVectorOperations::fill (m[modPitchWheel], pitchWheelRatio, n);
}

void GlobalSynth::fillFromSmoother (juce::SmoothedValue<float>& smoother, float* destination, int n) noexcept
{
    if (!smoother.isSmoothing())
    {
        juce::FloatVectorOperations::fill (destination, smoother.getTargetValue(), n);
        return;
    }

    for (int i = 0; i < n; ++i)
        destination[i] = smoother.getNextValue();
}
