/*
 * Runs the synthesizer as a plug-in processor: it builds the parameter tree, hands raw parameter
 * values to the GlobalSynth engine, and drives the engine, arpeggiator, output dip and
 * visualisation from processBlock. Parameter changes reach parameterChanged, which records the
 * last touched learn-list index and handles the mono/poly and delay-sync switches. prepareToPlay
 * replays every learn-list parameter through it. Presets go through loadState and saveState; host
 * sessions go through getStateInformation and setStateInformation, which also carry the tuning
 * child and the non-parameter fields. processBlock does nothing until prepareToPlay has run.
 */
#include "synth/PluginProcessor.h"

#include "common/Global.h"
#include "common/RestoredParameterValues.h"
#include "synth/editor/PluginEditor.h"
#include "synth/engine/SynthVoice.h"
#include "synth/engine/VireoSynthesiser.h"
#include "synth/presets/DataFolders.h"
#include "synth/presets/DirectPresetSettingsTarget.h"
#include "synth/presets/PresetReader.h"
#include "synth/presets/PresetWriter.h"
#include "synth/RegenerationTrim.h"

#include <cmath>

namespace
{
constexpr int largestListenerBlock = 4095; // bigger prepared blocks: the listener does nothing
constexpr float outputTrim = 0.5f;         // fixed -6 dB after the engine
constexpr double minTempo = 20.0, maxTempo = 300.0;
constexpr double standaloneTempo = 120.0;
// Every tick mirrors the bypass flag to the engine and saves the CC map when it has changed.
constexpr int timerIntervalMs = 100;
} // namespace

TestSynthAudioProcessor::TestSynthAudioProcessor()
    : TestSynthAudioProcessor (getStartupPresetFile())
{
}

juce::File TestSynthAudioProcessor::getStartupPresetFile()
{
    return juce::File (Global::presetPathBase)
        .getChildFile (Global::defaultPresetPack)
        .getChildFile (Global::defaultPresetName);
}

// The sidechain input is declared stereo and enabled; isBusesLayoutSupported also allows mono in
// the standalone.
TestSynthAudioProcessor::TestSynthAudioProcessor (const juce::File& startupPreset)
    : AudioProcessor (BusesProperties()
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParams())
    , pDriftAmount (fetch ("DRIFTAMNT"))
    , pRevAmount (fetch ("REVAMNT"))
    , pRevTime (fetch ("REVTIME"))
    , pRates (fetch ("RATES"))
    , pDelayTime (fetch ("DELAYTIME"))
    , pDelayTimeC (fetch ("DELAYTIMEC"))
    , pDelaySync (fetch ("DELAYSYNC"))
    , pMonoPoly (fetch ("MONOPOLYSLIDER"))
    , pSyncLfo (fetch ("SYNCLFO"))
    , synth (*this, apvts, sidechainOn, fetch ("FILTERFREQ"), fetch ("FILTERRES"), fetch ("FILTEREG"),
             fetch ("OSC1WAVETYPE"), fetch ("OSC2WAVETYPE"), fetch ("OSCMIX"), fetch ("FEET"),
             fetch ("FEET2"), fetch ("MODDEST"), fetch ("GLIDEMOD"), fetch ("PITCHBEND"), fetch ("LFOFREQ"),
             fetch ("LFOMOD"), fetch ("PWMMOD"), fetch ("DETUNERANGE"), fetch ("DETUNE2"), fetch ("DETUNE"),
             fetch ("FM"), fetch ("SNAP"), fetch ("ATTACK"), fetch ("ATTACKS"), tempoBpm, fetch ("DECAY"),
             fetch ("SUSTAIN"), fetch ("RELEASE"), fetch ("DRIVE"), fetch ("DRIVEONOFF"), fetch ("VOLUME"),
             fetch ("SLOPE"), fetch ("VCFZ"), fetch ("TIMINGZ"), fetch ("BASSBOOST"), fetch ("HIGHBOOST"),
             fetch ("FXAMNT"), fetch ("CONVAMNT"), fetch ("SYNCLFO"), fetch ("XFADEMOD"), lfoFadeTime,
             chaosAmount)
{
    driftParameter = apvts.getParameter ("DRIFTAMNT");
    jassert (driftParameter != nullptr);
    // The engine gets the last touched ID through this callback, which reads the index
    // parameterChanged stores.
    synth.lastTouchedParameterID = [this] { return getLastTouchedParameterID(); };
    // An arpeggiator reset runs reset(), which releases the first voice and stops all notes.
    arpeggiator.onReset = [this] { reset(); };

    startTimer (timerIntervalMs);

    // Only learn-list IDs get the listener; the arpeggiator names reach parameterChanged only when
    // a caller passes them.
    for (const auto& id : iParametri)
        apvts.addParameterListener (id, this);

    // The start-up sound is loaded now, while nobody listens to the parameters yet. Loaded later (say
    // on the first prepareToPlay) its changes would reach the host as edits, and a host that
    // activates the plug-in before restoring a session would play those edits back over the
    // restored values.
    if (startupPreset != juce::File())
        loadState (startupPreset);
}

TestSynthAudioProcessor::~TestSynthAudioProcessor()
{
    // The timer is stopped first, so no timerCallback runs while the processor is torn down.
    stopTimer();
    // The timer saves the CC map only while learn is off; a program that quits with learn still on
    // keeps what was learnt all the same (message thread).
    if (synth.ccMapChanged.load())
        synth.writeCCMapFile();
    for (const auto& id : iParametri)
        apvts.removeParameterListener (id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout TestSynthAudioProcessor::createParams()
{
    return VireoParameters::createLayout();
}

std::atomic<float>* TestSynthAudioProcessor::fetch (const char* id)
{
    // Debug builds assert on an ID the tree does not have.
    auto* value = apvts.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

std::atomic<float>* TestSynthAudioProcessor::rawValue (const juce::String& id) const
{
    return apvts.getRawParameterValue (id);
}

juce::String TestSynthAudioProcessor::getLastTouchedParameterID() const
{
    const int index = lastTouchedIndex.load();
    // Index -1, from a name outside the learn list, gives an empty string.
    return index >= 0 ? iParametri[(size_t) index] : juce::String();
}

//==================================================================================================
void TestSynthAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (hostBlockSize > largestListenerBlock)
        return;

    int index = -1;
    // All 45 entries are searched. The index is stored on every call, so a name outside the list
    // resets the last touched ID to none.
    for (size_t i = 0; i < iParametri.size(); ++i)
        if (iParametri[i] == parameterID)
            index = (int) i;
    lastTouchedIndex.store (index);

    // A mono/poly change clears held notes and resets voices; a delay-sync switch clears the delay
    // buffers.
    if (parameterID == "MONOPOLYSLIDER")
        monoPolyChange();
    else if (parameterID == "DELAYSYNC")
        synth.clearDelayBuffers();

    // The arpeggiator's values travel through here only when a caller names them explicitly.
    arpeggiator.setControlValue (parameterID, newValue);
}

//==================================================================================================
void TestSynthAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The first processBlock after preparing then reapplies mono/poly from the parameter itself.
    monoPolyPending = true;

    synth.prepareToPlay (sampleRate, samplesPerBlock);

    visualization.prepare (sampleRate, samplesPerBlock);
    {
        // At least one sample is written, so a zero block size still primes the ring buffer.
        juce::AudioBuffer<float> zeros (1, std::max (samplesPerBlock, 1));
        zeros.clear();
        visualization.ringBuffer.writeSamples (zeros, zeros.getNumSamples());
    }

    hostSampleRate = (float) sampleRate;
    // hostBlockSize must be set before the replay below, because parameterChanged compares against
    // it.
    hostBlockSize = samplesPerBlock;

    // Replay every parameter so that the listener's side effects match the current values.
    for (const auto& id : iParametri)
        if (auto* p = apvts.getParameter (id))
            parameterChanged (id, p->getValue());

    // These branches use monoPolyMirror, which setStateInformation takes from the mode parameter.
    // A value other than 0 or 1 sets the voice count but leaves routing and voice modes as they
    // were.
    synth.voiceCount = monoPolyMirror != 0 ? GlobalSynth::numVoices : 1;
    synth.modeValue = monoPolyMirror;
    synth.synthesiser.allNotesOff (1, true);
    if (monoPolyMirror == 0)
    {
        synth.synthesiser.monoRouting = true;
        for (auto* voice : synth.voices)
            voice->polyMode = false;
    }
    else if (monoPolyMirror == 1)
    {
        synth.synthesiser.monoRouting = false;
        for (auto* voice : synth.voices)
        {
            voice->polyMode = true;
            voice->firstBlock = true;
        }
    }

    outputDip.prepare (sampleRate);

    synth.firstBlock = true;
    // Resets the last-seen delay values that processBlock compares with before recomputing the
    // delay time.
    lastDelayBeats = lastDelaySeconds = lastDelaySync = 0.1f;
    arpeggiator.prepare (sampleRate, samplesPerBlock);

    // From here on processBlock renders.
    prepared = true;
}

void TestSynthAudioProcessor::releaseResources()
{
    synth.clearReverbFilterStates();
}

void TestSynthAudioProcessor::reset()
{
    // bypass is raised around the note-off calls and lowered again before returning.
    synth.bypass = true;
    if (!synth.voices.empty())
        synth.voices[0]->startRelease();
    synth.synthesiser.allNotesOff (1, true);
    synth.bypass = false;
}

bool TestSynthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo output is required, and a layout with no input bus is refused.
    if (layouts.getMainOutputChannelSet().size() != 2)
        return false;
    if (layouts.inputBuses.isEmpty())
        return false;

    const int inputChannels = layouts.getMainInputChannelSet().size();
    // The standalone accepts a mono or stereo input; a plug-in host must give stereo.
    if (isStandalone())
        return inputChannels == 1 || inputChannels == 2;
    return inputChannels == 2;
}

//==================================================================================================
float TestSynthAudioProcessor::computeDelaySeconds() const noexcept
{
    // With sync at 0.5 or more, DELAYTIME is a 1-based index into delayBeats, and out of range
    // falls back to one beat; at 120 BPM a two-beat entry gives 0.5 × 2 = 1.0 s. With sync off,
    // DELAYTIMEC is returned as seconds.
    if (pDelaySync->load() >= 0.5f)
    {
        const int index = (int) pDelayTime->load() - 1;
        const float beats =
            (index >= 0 && index < (int) delayBeats.size()) ? delayBeats[(size_t) index] : 1.0f;
        return (float) (60.0 / tempoBpm) * beats;
    }
    return pDelayTimeC->load();
}

float TestSynthAudioProcessor::computeSyncedLfoPeriod() const noexcept
{
    // RATES is a 1-based index into rateBeats, and out of range gives a one-second period. At 90
    // BPM, a 4-beat entry gives 60 / 90 × 4 ≈ 2.67 s.
    const int index = (int) pRates->load() - 1;
    if (index < 0 || index >= (int) rateBeats.size())
        return 1.0f;
    return (float) (60.0 / tempoBpm) * rateBeats[(size_t) index];
}

void TestSynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (!prepared)
        return;

    const int numSamples = buffer.getNumSamples();

    // Set by prepareToPlay and cleared at the end of this block, so the mode is reapplied once on
    // the audio thread.
    if (monoPolyPending)
        monoPolyChange();

    synth.setReverbCoefficients (pRevTime->load(), pRevAmount->load());
    synth.setChorusAmount (chorus.amount());

    {
        // Drift is inverted into a level clamped to 0..1 and scaled by the bypass fade, whose
        // getNextValue advances it one step per block.
        float level = 1.0f - pDriftAmount->load();
        if (level >= 1.0f)
            level = 1.0f;
        if (level <= 0.0f)
            level = 0.0f;
        batteryLevel = level * synth.bypassFade.getNextValue();
        synth.setBatteryLevel (batteryLevel);
        synth.setDriftAmountNormalised (driftParameter->getValue());
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    // The standalone ignores the play head's tempo and transport entirely.
    if (isStandalone())
    {
        // The standalone's device clock has no tempo: everything that follows the beat, the
        // arpeggiator included, runs at the fixed standalone tempo.
        tempoBpm = standaloneTempo;
    }
    else if (position.hasValue())
    {
        // A host that reports no tempo gives 0, which the clamp raises to 20 BPM; anything above
        // 300 is cut to 300.
        tempoBpm = position->getBpm().orFallback (0.0);
        tempoBpm = juce::jlimit (minTempo, maxTempo, tempoBpm);

        const bool playing = position->getIsPlaying();
        // Only transport changes act here. Starting or stopping restarts the beat LFO, and also
        // the main LFO when SYNCLFO is on. Stopping without recording silences notes and drops the
        // arpeggiator's held notes.
        if (playing != wasPlaying)
        {
            synth.restartBeatLfo();
            if (pSyncLfo->load() >= 0.5f)
                synth.restartMainLfo();
            if (!position->getIsPlaying() && !position->getIsRecording())
            {
                synth.synthesiser.allNotesOff (1, true);
                arpeggiator.clearHeldNotes();
            }
            wasPlaying = playing;
        }
    }

    // The arpeggiator follows the same tempo as everything else: the host's, the standalone's 120,
    // or, without a play head, the last tempo known (120 until a host reports one).
    if (!position.hasValue())
        position = juce::AudioPlayHead::PositionInfo{};
    position->setBpm (tempoBpm);

    synth.setBeatFrequency ((float) (tempoBpm / 60.0));

    // The LFO period and the delay time are recomputed only when their inputs change, not on every
    // block.
    if (pRates->load() != lastLfoRate)
    {
        syncedLfoPeriod = computeSyncedLfoPeriod();
        synth.setSyncedLfoFrequency (1.0f / syncedLfoPeriod);
        lastLfoRate = pRates->load();
    }

    if (pDelayTime->load() != lastDelayBeats || pDelayTimeC->load() != lastDelaySeconds ||
        pDelaySync->load() != lastDelaySync)
    {
        lastDelayTime = computeDelaySeconds();
        synth.setDelayTime (lastDelayTime);
        lastDelayBeats = pDelayTime->load();
        lastDelaySeconds = pDelayTimeC->load();
        lastDelaySync = pDelaySync->load();
    }

    // A tempo change recomputes both, since both are counted in beats.
    if ((float) tempoBpm != lastTempoBpm)
    {
        lastDelayTime = computeDelaySeconds();
        synth.setDelayTime (lastDelayTime);
        syncedLfoPeriod = computeSyncedLfoPeriod();
        synth.setSyncedLfoFrequency (1.0f / syncedLfoPeriod);
        lastTempoBpm = (float) tempoBpm;
    }

    // Mode 0 fixes the arpeggiator at full velocity and turns velocity off in the voices, and mode
    // 1 turns it on. Other modes change only the arpeggiator's sensitivity. appliedVelocityMode
    // limits this to one pass per change.
    if (velocityMode != appliedVelocityMode)
    {
        arpeggiator.setVelocitySensitive (velocityMode != 0);
        if (velocityMode == 0)
            arpeggiator.setVelocity (Arpeggiator::maxVelocity);
        if (velocityMode == 0 || velocityMode == 1)
            for (auto* voice : synth.voices)
                voice->oscData.velocityOn = velocityMode == 1;
        appliedVelocityMode = velocityMode;
    }

    juce::ScopedNoDenormals noDenormals;

    // The arpeggiator runs first, so the engine plays from the MIDI it leaves in the buffer.
    arpeggiator.processBlock (numSamples, midiMessages, position);

    synth.processBlock (buffer, midiMessages, buffer);

    // exchange clears the request in the same step, so each request starts the dip once.
    if (fadeRequested.exchange (false))
        outputDip.start();
    outputDip.process (buffer, numSamples);

    {
        // The displayed frequency is that of the last active voice among the counted ones; with
        // none active, it keeps its previous value.
        const int count = juce::jmin (synth.voiceCount.load(), (int) synth.voices.size());
        for (int i = 0; i < count; ++i)
            if (synth.voices[(size_t) i]->isVoiceActive())
                visualization.frequency = synth.voices[(size_t) i]->getDisplayFrequency();
    }

    // Only channel 0 is fed, and before the fixed output trim is applied.
    if (buffer.getNumChannels() > 0)
        visualization.feed (buffer.getReadPointer (0), numSamples);

    monoPolyPending = false;

    // A buffer marked as cleared skips the multiply.
    if (!buffer.hasBeenCleared())
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), outputTrim, numSamples);

    // The synthesizer sends no MIDI: what is left in the buffer (the notes it played, the
    // arpeggiator's notes) must not go back to the host. The LV2 wrapper would send every event left
    // here out of its control port, one block after another.
    midiMessages.clear();
}

void TestSynthAudioProcessor::setRandomSeed (juce::int64 seed)
{
    synth.setRandomSeed (seed);
    // The arpeggiator gets a seed offset from the engine's, so the two generators start from
    // different seeds.
    arpeggiator.setRandomSeed (seed + 1000);
}

void TestSynthAudioProcessor::monoPolyChange()
{
    arpeggiator.clearHeldNotes();
    const float m = pMonoPoly->load();
    // Any nonzero slider value gives all voices, and the mode value is truncated to an int.
    synth.voiceCount = m != 0.0f ? GlobalSynth::numVoices : 1;
    synth.modeValue = (int) m;

    synth.synthesiser.allNotesOff (1, true);

    // Mono restarts the first voice, routes to one voice and glides from the last note. Poly
    // restarts every voice without that glide. Other values change only the voice count and mode.
    if (m == 0.0f)
    {
        if (!synth.voices.empty())
            synth.voices[0]->firstBlock = true;
        synth.synthesiser.monoRouting = true;
        for (auto* voice : synth.voices)
        {
            voice->polyMode = false;
            voice->oscData.glideFromLastNote = true;
        }
    }
    else if (m == 1.0f)
    {
        synth.synthesiser.monoRouting = false;
        for (auto* voice : synth.voices)
        {
            voice->firstBlock = true;
            voice->polyMode = true;
            voice->oscData.glideFromLastNote = false;
        }
    }
}

//==================================================================================================
void TestSynthAudioProcessor::timerCallback()
{
    synth.bypass = bypassed.load();

    synth.saveCCMapIfChanged();

    // A suspended processor resumes only while it is not bypassed.
    if (!synth.bypass && isSuspended())
    {
        // Aim the fade before the audio thread can run again: the smoother is not shared safely.
        synth.bypassFade.setTargetValue (1.0f);
        suspendProcessing (false);
    }
}

//==================================================================================================
bool TestSynthAudioProcessor::loadState (const juce::File& presetFile, juce::String* whyNot)
{
    // A file that cannot be read returns false before any parameter changes.
    const auto entries = PresetReader::readEntries (presetFile, whyNot);
    if (!entries.has_value())
        return false;

    const auto& parameters = getParameters();
    juce::StringArray names;
    // Entries are matched by parameter name, shortened to the length the writer stores, so reader
    // and writer depend on the same maxNameLength.
    for (auto* parameter : parameters)
        names.add (parameter->getName (PresetWriter::maxNameLength));

    for (const auto& assignment : PresetReader::assignParameters (*entries, names))
    {
        auto* parameter = parameters[assignment.hostIndex];
        parameter->beginChangeGesture();
        // Each value is clamped to 0..1 and written in its own gesture, so both the listener and
        // the host see it.
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, assignment.value));
        parameter->endChangeGesture();
    }

    // A regenerated sound's level trim leaves with that sound.
    RegenerationTrim (apvts).withdraw();

    // The open editor moves its controls (which then write the processor's values); without one
    // the values go straight to the processor so the preset sounds as it was saved.
    DirectPresetSettingsTarget direct (lfoFadeTime, chaosAmount, arpeggiator);
    PresetSettingsTarget* target = &direct;
    if (auto* editorTarget = dynamic_cast<PresetSettingsTarget*> (getActiveEditor()))
        target = editorTarget;

    const auto settings = PresetReader::readSettings (*entries);
    if (settings.lfoFade.has_value())
        target->setPresetLfoFade (*settings.lfoFade);
    if (settings.chaos.has_value())
        target->setPresetChaos (*settings.chaos);
    if (settings.chorus.has_value())
        chorus.set (*settings.chorus);

    const auto& arp = settings.arpeggiator;
    const auto& now = arpControls;
    // Fields missing from the preset keep the current arpeggiator values.
    if (settings.hasArpeggiator)
        target->updateArp (arp[0].value_or (now.isOn.load()), arp[1].value_or (now.speedSync.load()),
                           arp[2].value_or (now.sync.load()), arp[3].value_or (now.speed.load()),
                           arp[4].value_or (now.pattern.load()), arp[5].value_or (now.range.load()));
    else // files from before the arpeggiator: switch it off, keep its settings
        target->updateArp (0.0f, now.speedSync.load(), now.sync.load(), now.speed.load(), now.pattern.load(),
                           now.range.load());

    // Only the full path is stored; currentPresetPack keeps its value.
    currentPresetPath = presetFile.getFullPathName();
    return true;
}

juce::File TestSynthAudioProcessor::saveState (const juce::File& presetFile)
{
    return PresetWriter::save (presetFile, getParameters(), getPresetSettings());
}

PresetSettings TestSynthAudioProcessor::getPresetSettings() const
{
    PresetSettings settings;
    settings.chorus = chorus.amount();
    settings.lfoFade = lfoFadeTime;
    settings.chaos = chaosAmount;
    settings.arpOn = arpControls.isOn.load();
    settings.arpSync = arpControls.sync.load();
    settings.arpSpeed = arpControls.speed.load();
    settings.arpSpeedSync = arpControls.speedSync.load();
    settings.arpPattern = arpControls.pattern.load();
    settings.arpRange = arpControls.range.load();
    return settings;
}

juce::File TestSynthAudioProcessor::getCurrentPreset() const
{
    // getChildFile returns an absolute path unchanged, so for a full path stored by loadState the
    // base and pack are ignored.
    return juce::File (Global::presetPathBase)
        .getChildFile (currentPresetPack)
        .getChildFile (currentPresetPath);
}

void TestSynthAudioProcessor::setLastSelectedPacksAsState (const juce::Array<juce::File>& selectedPacks)
{
    // The tree is copied, the property added and the whole state replaced, so the packs travel in
    // the host state.
    auto state = apvts.copyState();
    state.setProperty ("LAST_PACKS", DataFolders::joinSelectedPacks (selectedPacks), nullptr);
    apvts.replaceState (state);
}

//==================================================================================================
HostState::Fields TestSynthAudioProcessor::getHostStateFields() const
{
    HostState::Fields fields;
    fields.velocityMode = velocityMode;
    fields.midiLearn = synth.midiLearn.load();
    fields.ccMode = synth.ccMode.load();
    fields.presetPack = currentPresetPack;
    fields.presetPath = currentPresetPath;
    fields.colourTheme = colourTheme;
    fields.guiScale = guiScale;
    fields.sidechainOn = sidechainOn;
    fields.settings = getPresetSettings();
    return fields;
}

void TestSynthAudioProcessor::setHostStateFields (const HostState::Fields& fields)
{
    velocityMode = fields.velocityMode;
    synth.midiLearn = fields.midiLearn;
    synth.ccMode = fields.ccMode;
    currentPresetPack = fields.presetPack;
    currentPresetPath = fields.presetPath;
    colourTheme = fields.colourTheme;
    guiScale = fields.guiScale;
    sidechainOn = fields.sidechainOn;

    const auto& s = fields.settings;
    lfoFadeTime = s.lfoFade;
    chaosAmount = s.chaos;
    if (arpControls.isOn.load() != s.arpOn) // switching sends a burst of note-offs
        arpeggiator.setOn (s.arpOn);
    arpeggiator.setSync (s.arpSync);
    arpeggiator.setSpeed (s.arpSpeed);
    arpeggiator.setSpeedSync (s.arpSpeedSync);
    arpeggiator.setPattern (s.arpPattern);
    arpeggiator.setRange (s.arpRange);
}

void TestSynthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    // The tuning child goes into the copy only, never into apvts's own tree.
    tuning.writeState (state);
    HostState::write (state, getHostStateFields(), destData);
}

void TestSynthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is not one of our states (wrong mark or length, damaged text, foreign root)
    // changes nothing.
    auto xml = HostState::unpack (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Tuning goes first because it removes its child from the root before the root becomes the
    // parameter tree.
    tuning.restoreState (*xml);
    // fields are seeded with the current values before HostState::restore fills them from the XML.
    auto fields = getHostStateFields();
    HostState::restore (*xml, fields, juce::File (Global::presetPathBase), apvts.copyState());
    RestoredParameterValues::keepCurrentWhereInvalid (*xml, apvts);
    setHostStateFields (fields);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    // The chorus is restored after replaceState because it reads a property of the new tree.
    chorus.restore (fields.settings.chorus, apvts.state.getProperty (ChorusSetting::levelProperty));

    if (auto* mode = apvts.getParameter ("MONOPOLYSLIDER"))
        monoPolyMirror = (int) mode->getValue();
    // A restored scale of zero becomes 1.
    if (guiScale == 0.0f)
        guiScale = 1.0f;
}

juce::AudioProcessorEditor* TestSynthAudioProcessor::createEditor()
{
    return new TestSynthAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestSynthAudioProcessor();
}
