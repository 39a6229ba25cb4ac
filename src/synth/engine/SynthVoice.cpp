#include "synth/engine/SynthVoice.h"

#include "synth/engine/MpeZone.h"
#include "synth/engine/TuningTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Raw parameter value, or a fallback when the voice was built without that parameter.
float load (const std::atomic<float>* value, float fallback) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

float load (const float* value, float fallback) noexcept
{
    return value != nullptr ? *value : fallback;
}

// Choice index held in a float, clamped to 0..4 (the five wave choices).
int waveChoice (float rawValue) noexcept
{
    return std::clamp ((int) std::lround (rawValue), 0, 4);
}

constexpr float defaultWaveChoice = 3.0f; // "Saw" on both oscillators
constexpr float defaultFm = 0.5f;         // FM knob centred: no FM
constexpr float defaultSyncedAttack = 0.1f;
constexpr float choiceOnThreshold = 0.5f; // "Off"/"On" choices: index 1 = on

// Osc 2's waveform for each choice, counted from the end of the list ("Tri" first): noise in place
// of the variable pulse.
constexpr std::array<int, 5> osc2Waveforms{ Oscillator::triangle, Oscillator::saw, Oscillator::square,
                                            Oscillator::narrowPulse, Oscillator::noise };

constexpr double envelopeToFilter = 1.5;  // filter sweep per unit of depth x envelope
constexpr double highFmRatio = 2.0;       // modulator at twice the note (FM knob above centre)
constexpr double lowFmRatio = 0.5;        // modulator an octave below the note (knob below centre)
constexpr double lowestLowFmHz = 20.0;    // the low ratio never drops into sub-audio wobble
constexpr double lowBandLimitHz = 1000.0; // below: carrier at 10 x the modulator
constexpr double midBandLimitHz = 4000.0; // below: carrier at 2 x; above: carrier silent
constexpr double lowBandCarrierRatio = 10.0;
constexpr double midBandCarrierRatio = 2.0;
constexpr double fmLayerGain = 0.5 * 0.15; // FM layer sits well under the oscillators
constexpr double highFmWeight = 0.4;       // the bright high-ratio FM needs less level
constexpr double lowFmWeight = 0.55;
constexpr double pulseWidthReferenceHz = 100.0; // above this the pulse narrows with pitch

// True when any of the values is non-zero or not a number: exactly when a bit other than its sign
// is set. OR-ing the bits runs on whole vectors at a time.
bool anyNonZero (const float* values, int numSamples) noexcept
{
    std::uint32_t valueBits = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof (bits));
        valueBits |= bits & 0x7fffffffu;
    }
    return valueBits != 0;
}
} // namespace

SynthVoice::SynthVoice (std::atomic<float>* osc1WaveType, std::atomic<float>* osc2WaveType,
                        std::atomic<float>* glideMod, std::atomic<float>* fm, std::atomic<float>* snap,
                        std::atomic<float>* attack, std::atomic<float>* decay, std::atomic<float>* release,
                        std::atomic<float>* slope, const float* osc1OctaveFactor,
                        const float* osc2OctaveFactor, const float* syncedAttackSeconds,
                        juce::AudioBuffer<float>* modulationArrays)
    : osc1WaveTypeParam (osc1WaveType)
    , osc2WaveTypeParam (osc2WaveType)
    , glideParam (glideMod)
    , fmParam (fm)
    , snapParam (snap)
    , attackParam (attack)
    , decayParam (decay)
    , releaseParam (release)
    , slopeParam (slope)
    , osc1Octave (osc1OctaveFactor)
    , osc2Octave (osc2OctaveFactor)
    , syncedAttack (syncedAttackSeconds)
    , modulation (modulationArrays)
{
    fmModulator.setWaveform (Oscillator::sine);
    fmCarrier.setWaveform (Oscillator::sine);
}

void SynthVoice::prepare (double newSampleRate, int maximumBlockSize)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    envelope.prepare (sampleRate);
    glide.prepare (sampleRate);
    filter.prepare (sampleRate);
    outputFilter.reset();
    outputFilter.setSampleRate (sampleRate);
    oscData.prepare (sampleRate);
    bendSemitones.reset (sampleRate, expressionRampSeconds);
    pressure.reset (sampleRate, expressionRampSeconds);
    slide.reset (sampleRate, expressionRampSeconds);

    for (auto* osc : { &osc1, &osc2, &fmModulator, &fmCarrier })
        osc->updateIncrement();
    fmModulator.setWaveform (Oscillator::sine);
    fmCarrier.setWaveform (Oscillator::sine);

    juce::ignoreUnused (maximumBlockSize); // the voice renders in runs of its own fixed size
    firstBlock = true;
}

bool SynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return sound != nullptr;
}

const TuningTable* SynthVoice::currentTuning() const noexcept
{
    return context != nullptr ? context->tuning.load (std::memory_order_relaxed) : nullptr;
}

const MpeZone* SynthVoice::currentExpression() const noexcept
{
    return context != nullptr ? context->expression.load (std::memory_order_relaxed) : nullptr;
}

void SynthVoice::followExpression (const MpeZone& zone, bool jump) noexcept
{
    const double bend = zone.bendSemitones (noteChannel);
    const float notePressure = zone.pressure (noteChannel);
    const float noteSlide = zone.slide (noteChannel);
    if (jump)
    {
        bendSemitones.setCurrentAndTargetValue (bend);
        pressure.setCurrentAndTargetValue (notePressure);
        slide.setCurrentAndTargetValue (noteSlide);
        return;
    }
    bendSemitones.setTargetValue (bend);
    pressure.setTargetValue (notePressure);
    slide.setTargetValue (noteSlide);
}

void SynthVoice::triggerNote (int soundingNote, float velocity) noexcept
{
    oscData.velocity = velocity;
    oscData.setWaveFrequency (soundingNote, currentTuning());
    envelope.noteOn();
    glide.restart(); // a new glide runs from its own start, not from where an unfinished one stood
}

void SynthVoice::followModeChange() noexcept
{
    // Notes held under the other mode mean nothing now. Checked wherever the stack is touched, not
    // only per block: a note arriving at the very start of the first block after a switch must stay.
    const bool poly = polyMode;
    if (poly != lastPolyMode)
    {
        heldNotes.clear();
        lastPolyMode = poly;
    }
}

void SynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    followModeChange();

    // The channel stays with the voice until its next note, release tail included.
    noteChannel = 0;
    for (int channel = 1; channel <= 16 && noteChannel == 0; ++channel)
        if (isPlayingChannel (channel))
            noteChannel = channel;
    if (const auto* zone = currentExpression())
        followExpression (*zone, true);

    if (lastPolyMode)
    {
        oscData.glideStartFrequency = OscData::frequencyOf (oscData.lastNote, currentTuning());
        oscData.lastNote = midiNoteNumber + noteOffset;
    }
    else
    {
        heldNotes.push (midiNoteNumber, juce::roundToInt (velocity * 127.0f));
    }

    triggerNote (midiNoteNumber + noteOffset, velocity);
}

void SynthVoice::stopNote (float velocity, bool allowTailOff, int releasedNote)
{
    juce::ignoreUnused (velocity);
    followModeChange();

    if (lastPolyMode)
    {
        releaseEnvelope();
    }
    else
    {
        const bool wasOnTop = heldNotes.remove (releasedNote);

        if (heldNotes.isEmpty())
            releaseEnvelope();
        else if (wasOnTop)
        {
            // Back to the note held before: a fresh attack, gliding from the released note.
            const auto previous = heldNotes.top();
            triggerNote (previous.note + noteOffset, (float) previous.velocity / 127.0f);
        }
    }

    if (!allowTailOff || envelope.isIdle())
        clearCurrentNote();
}

void SynthVoice::stopNote (float velocity, bool allowTailOff)
{
    const int note = getCurrentlyPlayingNote();
    if (note >= 0)
    {
        stopNote (velocity, allowTailOff, note);
        return;
    }

    // No note assigned: nothing to take off the stack (-1 must not be read as note 127).
    releaseEnvelope();
    if (!allowTailOff || envelope.isIdle())
        clearCurrentNote();
}

void SynthVoice::startRelease() noexcept
{
    releaseEnvelope();
}

void SynthVoice::releaseEnvelope() noexcept
{
    envelope.setReleaseTime (load (releaseParam, (float) VoiceEnvelope::defaultReleaseSeconds));
    envelope.noteOff();
}

void SynthVoice::updateWaveforms() noexcept
{
    // Choices are listed from "PWM"/"Noise" down to "Tri"; waveform numbers run the other way.
    osc1.setWaveform (4 - waveChoice (load (osc1WaveTypeParam, defaultWaveChoice)));
    osc2.setWaveform (osc2Waveforms[(size_t) (4 - waveChoice (load (osc2WaveTypeParam, defaultWaveChoice)))]);
}

void SynthVoice::resetOscillatorPhases() noexcept
{
    for (auto* osc : { &osc1, &osc2, &fmModulator, &fmCarrier })
        osc->resetPhase();
}

void SynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const int length = beginBlock (outputBuffer, startSample, numSamples);
    if (length <= 0)
        return;

    for (int done = 0; done < length;)
    {
        const int runLength = std::min (length - done, maxRunLength);
        renderSources (startSample + done, runLength);
        const auto lane = getFilterLane();
        VoiceFilter::processLanes (&lane, 1, runLength);
        finishRun (outputBuffer, startSample + done, runLength);
        done += runLength;
    }

    endBlock();
}

int SynthVoice::beginBlock (const juce::AudioBuffer<float>& outputBuffer, int startSample,
                            int numSamples) noexcept
{
    if (!isVoiceActive() || numSamples <= 0 || outputBuffer.getNumChannels() < 1)
        return 0;

    // Never read past the modulation arrays or write past the output.
    if (modulation == nullptr || modulation->getNumChannels() < numModulationArrays || startSample < 0)
        return 0;
    numSamples = std::min ({ numSamples, modulation->getNumSamples() - startSample,
                             outputBuffer.getNumSamples() - startSample });
    if (numSamples <= 0)
        return 0;

    updateWaveforms();
    followModeChange();

    if (firstBlock)
        oscData.glideStartFrequency = oscData.targetFrequency;

    const bool snapOn = load (snapParam, 0.0f) >= choiceOnThreshold;
    envelope.setAttackTime (snapOn ? load (syncedAttack, defaultSyncedAttack)
                                   : load (attackParam, (float) VoiceEnvelope::defaultAttackSeconds));
    envelope.setDecayTime (load (decayParam, (float) VoiceEnvelope::defaultDecaySeconds));
    envelope.setReleaseTime (load (releaseParam, (float) VoiceEnvelope::defaultReleaseSeconds));

    return numSamples;
}

void SynthVoice::endBlock() noexcept
{
    firstBlock = false;

    if (envelope.isIdle())
    {
        clearCurrentNote();
        resetOscillatorPhases();
    }
}

VoiceFilter::Lane SynthVoice::getFilterLane() noexcept
{
    return { &filter, run.coefficients.data(), run.preFilter.data(), run.filtered.data() };
}

void SynthVoice::renderSources (int startSample, int numSamples) noexcept
{
    numSamples = std::clamp (numSamples, 0, maxRunLength);
    if (numSamples == 0)
        return;

    std::array<const float*, numModulationArrays> m{};
    for (int row = 0; row < numModulationArrays; ++row)
        m[(size_t) row] = modulation->getReadPointer (row, startSample);

    // The run is worked out in passes, one state at a time (envelope and filter controls, the FM
    // layer, each oscillator, the mix): every state moves exactly as it would sample by sample, but
    // each loop is short and carries no choices that stay the same for the whole run.
    renderControls (m.data(), numSamples);
    renderFmLayer (m.data(), numSamples);

    // Oscillators: the variable pulse narrows above 100 Hz so its tone stays even up the keys.
    // Only that waveform reads the width. The waveform is chosen once per block, before any run.
    const double highestHz = Oscillator::mSampleRate * 0.5;
    const double incrementPerHz = Oscillator::incrementPerHz();
    const float* ratioOne = m[osc1Ratio];
    const float* ratioTwo = m[osc2Ratio];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = (size_t) i;
        const double oscOneHz = run.noteHz[k] * ratioOne[i];
        const double oscTwoHz = run.noteHz[k] * ratioTwo[i];
        run.oscOneIncrement[k] = oscOneHz > 0.0 ? std::min (oscOneHz, highestHz) * incrementPerHz : 0.0;
        run.oscTwoIncrement[k] = oscTwoHz > 0.0 ? std::min (oscTwoHz, highestHz) * incrementPerHz : 0.0;
    }

    const double lastOscOneHz = run.noteHz[(size_t) numSamples - 1] * m[osc1Ratio][numSamples - 1];
    const double lastOscTwoHz = run.noteHz[(size_t) numSamples - 1] * m[osc2Ratio][numSamples - 1];

    if (osc1.waveform == Oscillator::variablePulse)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double oscOneHz = run.noteHz[(size_t) i] * ratioOne[i];
            const double widthScale =
                oscOneHz >= pulseWidthReferenceHz ? pulseWidthReferenceHz / oscOneHz : 1.0;
            run.pulseWidth[(size_t) i] = (float) (m[pulseWidthBase][i] * widthScale);
        }
    }

    osc1.renderRunWith (osc2, run.oscOneIncrement.data(), run.pulseWidth.data(), run.oscOne.data(),
                        lastOscOneHz, run.oscTwoIncrement.data(), run.oscTwo.data(), lastOscTwoHz,
                        numSamples);

    const float* mixes = m[oscMix];
    const float* compensation = m[mixCompensation];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = (size_t) i;
        const double a1 = oscillatorGain * run.oscOne[k];
        const double a2 = oscillatorGain * run.oscTwo[k];
        const double mix = mixes[i];
        run.preFilter[k] = run.fmLayer[k] + compensation[i] * (mix * a1 + (1.0 - mix) * a2);
    }

    displayFrequency.store (lastOscOneHz * displayFrequencyScale, std::memory_order_relaxed);
}

void SynthVoice::renderControls (const float* const* m, int numSamples) noexcept
{
    const double glideSeconds = load (glideParam, 0.0f);
    const bool keyFollow = load (slopeParam, 0.0f) >= choiceOnThreshold;
    const double target = oscData.targetFrequency;
    const double glideStart = oscData.glideStartFrequency;

    envelope.processRun (m[sustainLevel], run.envelopeLevel.data(), numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = (size_t) i;
        run.envelopeAmount[k] = m[filterEnvDepth][i] * run.envelopeLevel[k] * envelopeToFilter;
    }

    auto& levelSmoother = oscData.levelSmoother;
    if (levelSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            run.noteLevel[(size_t) i] = levelSmoother.getNextValue();
    }
    else
    {
        std::fill (run.noteLevel.begin(), run.noteLevel.begin() + numSamples, levelSmoother.getTargetValue());
    }

    // Pitch: glissando towards the note, then the pitch wheel (each oscillator's ratio follows).
    glide.processRun (target, glideStart, glideSeconds, run.noteHz.data(), numSamples, currentTuning());
    const float* baseCutoffs = m[cutoffHz];
    if (const auto* zone = currentExpression())
    {
        // MPE: the note's own channel bends it (with the master channel's bend), its pressure and
        // slide reach the level and the cutoff, each smoothed.
        followExpression (*zone, false);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = (size_t) i;
            run.noteHz[k] *= std::exp2 (bendSemitones.getNextValue() / 12.0);
            const double notePressure = pressure.getNextValue();
            const double noteSlide = slide.getNextValue();
            run.noteLevel[k] = (float) (run.noteLevel[k] * (1.0 + pressureLevelBoost * notePressure));
            run.expressedCutoff[k] =
                (float) (baseCutoffs[i] * std::exp2 (pressureCutoffOctaves * notePressure +
                                                     slideCutoffOctaves * 2.0 * (noteSlide - 0.5)));
        }
        baseCutoffs = run.expressedCutoff.data();
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            run.noteHz[(size_t) i] *= m[pitchWheel][i];
    }

    // The filter's own loop runs later (processLanes); its coefficients and the whistle follow the
    // cutoff here.
    const float* resonances = m[resonance];
    // The whistle is only worked out when the run weights it in; otherwise its phase moves on alone
    // (finishRun multiplies the stale values by the run's zero weights).
    const bool whistleHeard = anyNonZero (m[sineWeight], numSamples);
    filter.processControlRun (baseCutoffs, run.envelopeAmount.data(), resonances, keyFollow, target,
                              run.coefficients.data(), whistleHeard ? run.sine.data() : nullptr, numSamples);
}

void SynthVoice::renderFmLayer (const float* const* m, int numSamples) noexcept
{
    // FM layer: a sine carrier pushed around by a sine modulator, bright band by band.
    const double octave1 = load (osc1Octave, 1.0f);
    const double incrementPerHz = Oscillator::incrementPerHz();
    const double highestHz = Oscillator::mSampleRate * 0.5;
    const float* amounts = m[fmAmount];

    const auto modulatorHzAt = [&] (int i)
    {
        const bool highFm = m[fmValue][i] > 0.5f;
        double modulatorHz =
            m[fmRatio][i] * octave1 * run.noteHz[(size_t) i] * (highFm ? highFmRatio : lowFmRatio);
        if (!highFm)
            modulatorHz = std::max (lowestLowFmHz, modulatorHz);
        return modulatorHz;
    };
    const auto carrierRatioFor = [] (double modulatorHz)
    {
        return modulatorHz < lowBandLimitHz   ? lowBandCarrierRatio
               : modulatorHz < midBandLimitHz ? midBandCarrierRatio
                                              : 0.0;
    };

    const bool anyFm = anyNonZero (amounts, numSamples);

    if (!anyFm)
    {
        // No FM: the layer is weighted by exactly 0 and the modulator's value does not reach the
        // carrier's pitch, so neither sine is computed. Both keep turning at their pitches so a
        // sweep back into FM finds them where they would have been.
        // The increments are written without branches, so the compiler works on several samples at
        // once: the high ratio's missing floor is a floor of minus infinity, and an increment is its
        // pitch held to 0..Nyquist. They equal what setFrequency works out from modulatorHzAt (a pitch
        // that is not a number stands still either way).
        // Two samples per vector: each lane takes exactly the scalar steps (std::max (a, b) is
        // a < b ? b : a, std::min (a, b) is b < a ? b : a).
        const float* values = m[fmValue];
        const float* ratios = m[fmRatio];
        using D2 = FastMath::Double2;
        const auto splat = [] (double x) { return D2{ x, x }; };
        const D2 half = splat (0.5), octave = splat (octave1), highRatio = splat (highFmRatio),
                 lowRatio = splat (lowFmRatio), noFloor = splat (-std::numeric_limits<double>::infinity()),
                 lowFloor = splat (lowestLowFmHz), lowBand = splat (lowBandLimitHz),
                 midBand = splat (midBandLimitHz), lowCarrier = splat (lowBandCarrierRatio),
                 midCarrier = splat (midBandCarrierRatio), silentCarrier = splat (0.0), zero = splat (0.0),
                 highest = splat (highestHz), perHz = splat (incrementPerHz);
        const auto incrementsOf =
            [&] (D2 value, D2 ratio, D2 noteHz, D2& modulatorIncrement, D2& carrierIncrement)
        {
            const auto highFm = value > half;
            const D2 raw = ratio * octave * noteHz * (highFm ? highRatio : lowRatio);
            const D2 floorHz = highFm ? noFloor : lowFloor;
            const D2 modulatorHz = floorHz < raw ? raw : floorHz;
            const D2 carrierRatio =
                modulatorHz < lowBand ? lowCarrier : (modulatorHz < midBand ? midCarrier : silentCarrier);
            const D2 carrierHz = carrierRatio * modulatorHz;
            const D2 modulatorHeld = highest < modulatorHz ? highest : modulatorHz;
            const D2 carrierHeld = highest < carrierHz ? highest : carrierHz;
            modulatorIncrement = (zero < modulatorHeld ? modulatorHeld : zero) * perHz;
            carrierIncrement = (zero < carrierHeld ? carrierHeld : zero) * perHz;
        };
        int i = 0;
        for (; i + 2 <= numSamples; i += 2)
        {
            const auto k = (size_t) i;
            D2 modulatorIncrement, carrierIncrement;
            incrementsOf (D2{ values[i], values[i + 1] }, D2{ ratios[i], ratios[i + 1] },
                          D2{ run.noteHz[k], run.noteHz[k + 1] }, modulatorIncrement, carrierIncrement);
            run.modulatorIncrement[k] = modulatorIncrement[0];
            run.modulatorIncrement[k + 1] = modulatorIncrement[1];
            run.carrierIncrement[k] = carrierIncrement[0];
            run.carrierIncrement[k + 1] = carrierIncrement[1];
        }
        if (i < numSamples)
        {
            const auto k = (size_t) i;
            D2 modulatorIncrement, carrierIncrement;
            incrementsOf (splat (values[i]), splat (ratios[i]), splat (run.noteHz[k]), modulatorIncrement,
                          carrierIncrement);
            run.modulatorIncrement[k] = modulatorIncrement[0];
            run.carrierIncrement[k] = carrierIncrement[0];
        }
        std::fill (run.fmLayer.begin(), run.fmLayer.begin() + numSamples, 0.0);

        const double lastModulatorHz = modulatorHzAt (numSamples - 1);
        fmModulator.skipRun (run.modulatorIncrement.data(), numSamples, lastModulatorHz);
        fmCarrier.skipRun (run.carrierIncrement.data(), numSamples,
                           carrierRatioFor (lastModulatorHz) * lastModulatorHz);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const double fmAmountNow = amounts[i];
        const bool highFm = m[fmValue][i] > 0.5f;
        const double modulatorHz = modulatorHzAt (i);
        const double carrierRatio = carrierRatioFor (modulatorHz);
        fmModulator.setFrequency (modulatorHz, incrementPerHz, highestHz);
        double fmLayer = 0.0;

        if (fmAmountNow != 0.0)
        {
            const double modulatorOut = fmModulator.renderSample();
            fmCarrier.setFrequency (carrierRatio * modulatorHz * (1.0 + fmAmountNow * modulatorOut),
                                    incrementPerHz, highestHz);
            fmLayer =
                (highFm ? highFmWeight : lowFmWeight) * fmAmountNow * fmLayerGain * fmCarrier.renderSample();
        }
        else
        {
            fmModulator.skipSample();
            fmCarrier.setFrequency (carrierRatio * modulatorHz, incrementPerHz, highestHz);
            fmCarrier.skipSample();
        }

        run.fmLayer[(size_t) i] = fmLayer;
    }
}

void SynthVoice::finishRun (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    weighRun (startSample, numSamples);
    const auto lane = getOutputLane();
    DcBlockLowPass<double>::processLanes (&lane, 1, numSamples);
    addRun (outputBuffer, startSample, numSamples);
}

void SynthVoice::weighRun (int startSample, int numSamples) noexcept
{
    const float* filteredWeights = modulation->getReadPointer (filteredWeight, startSample);
    const float* sineWeights = modulation->getReadPointer (sineWeight, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = (size_t) i;
        run.weighted[k] = (filteredWeights[i] * run.filtered[k] + sineWeights[i] * run.sine[k]) *
                          run.noteLevel[k] * run.envelopeLevel[k];
    }
}

DcBlockLowPass<double>::Lane SynthVoice::getOutputLane() noexcept
{
    return { &outputFilter, run.weighted.data(), run.output.data() };
}

void SynthVoice::addRun (juce::AudioBuffer<float>& outputBuffer, int startSample,
                         int numSamples) const noexcept
{
    outputBuffer.addFrom (0, startSample, run.output.data(), numSamples, outputGain);
}

void SynthVoice::setNoiseSeed (juce::int64 seed) noexcept
{
    osc1.setNoiseSeed (seed);
    osc2.setNoiseSeed (seed + 1);
    fmModulator.setNoiseSeed (seed + 2);
    fmCarrier.setNoiseSeed (seed + 3);
}
