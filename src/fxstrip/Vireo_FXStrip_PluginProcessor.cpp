#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#if __has_include("fxstrip/Vireo_FXStrip_PluginEditor.h")
#include "fxstrip/Vireo_FXStrip_PluginEditor.h"
#define VIREO_FXSTRIP_HAS_EDITOR 1
#else
#define VIREO_FXSTRIP_HAS_EDITOR 0
#endif

#include "common/BoundedXml.h"
#include "fxstrip/FXStripPrograms.h"
#include "common/dsp/FiniteSamples.h"
#include "common/RestoredParameterValues.h"

#include <cmath>

namespace
{
// Every parameter carries this version hint; hosts use it to tell parameter sets apart.
constexpr int parameterVersion = 1;

struct FloatParameter
{
    const juce::String& id;
    const char* name; // what hosts show; free to change (states and hosts address the ID)
    float start, end, interval, skew;
    float defaultValue;
    const char* unit = ""; // shown after the value by hosts that show units
};

struct ChoiceParameter
{
    const juce::String& id;
    const char* name;
    std::initializer_list<const char*> choices;
    int defaultIndex;
};

juce::StringArray toStringArray (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (const auto* item : items)
        result.add (item);
    return result;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const FloatParameter& p)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{ p.id, parameterVersion }, p.name,
        juce::NormalisableRange<float> (p.start, p.end, p.interval, p.skew), p.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (p.unit));
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ChoiceParameter& p)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ p.id, parameterVersion }, p.name,
                                                         toStringArray (p.choices), p.defaultIndex);
}

float decibelsToGain (float dB) noexcept
{
    return std::pow (10.0f, dB / 20.0f);
}

// The binary envelope the framework uses for XML state: "VC2!" read as a little-endian int.
constexpr juce::uint32 xmlStateMagic = 0x21324356;
// Old states kept the editor scale as a parameter child in tenths (7 = 0.7).
constexpr double legacySizeScale = 0.1;
} // namespace

VireoFXStripAudioProcessor::VireoFXStripAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, stateType, createParams())
    , chorus (std::make_unique<StChorusV3Global> (44100.0f))
    , delay (std::make_unique<TimeContinuousDelay>())
{
    cutoff = rawParameter (Global::cutoffParamID);
    resonance = rawParameter (Global::resonanceParamID);
    dark = rawParameter (Global::darkParamID);
    bright = rawParameter (Global::brightParamID);
    driveAmt = rawParameter (Global::driveAmtParamID);
    driveMode = rawParameter (Global::odModeParamID);
    delayAmt = rawParameter (Global::delayAmtParamID);
    delayLengthS = rawParameter (Global::delayLengthSParamID);
    delayLength = rawParameter (Global::delayLengthParamID);
    delaySync = rawParameter (Global::delaySyncParamID);
    reverbAmt = rawParameter (Global::reverbAmtParamID);
    reverbLength = rawParameter (Global::reverbLengthParamID);
    chorusAmt = rawParameter (Global::chorusParamID);
    speaker = rawParameter (Global::speakerParamID);
    mix = rawParameter (Global::mixParamID);
    vol = rawParameter (Global::volParamID);

    for (auto* param : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            apvts.addParameterListener (withId->paramID, this);
}

VireoFXStripAudioProcessor::RawParameter
VireoFXStripAudioProcessor::rawParameter (const juce::String& id) const
{
    auto* parameter = apvts.getParameter (id);
    return { apvts.getRawParameterValue (id), parameter->convertFrom0to1 (parameter->getDefaultValue()) };
}

VireoFXStripAudioProcessor::~VireoFXStripAudioProcessor()
{
    for (auto* param : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            apvts.removeParameterListener (withId->paramID, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout VireoFXStripAudioProcessor::createParams()
{
    // The skews put the musically busy part of each range in the middle of the control: cutoff
    // and the shelf gains are spread roughly logarithmically, the volume spends most of its travel
    // on the top 40 dB.
    const FloatParameter cutoffP{
        Global::cutoffParamID, "Cutoff", 60.0f, 18000.0f, 0.0f, 0.26f, 18000.0f, "Hz"
    };
    const FloatParameter resonanceP{ Global::resonanceParamID, "Resonance", 0.1f, 1.0f, 0.0f, 1.0f, 0.1f };
    const FloatParameter darkP{ Global::darkParamID, "Dark Shelf", 0.1f, 10.0f, 0.0f, 0.29f, 1.0f };
    const FloatParameter brightP{ Global::brightParamID, "Bright Shelf", 0.1f, 10.0f, 0.0f, 0.29f, 1.0f };
    const FloatParameter driveP{ Global::driveAmtParamID, "Drive Amount", 1.0f, 30.0f, 0.0f, 1.125f, 1.0f };
    const ChoiceParameter driveModeP{ Global::odModeParamID, "Drive Mode", { "od", "circuit" }, 1 };
    const FloatParameter delayAmtP{ Global::delayAmtParamID, "Delay Level", 0.0f, 0.4f, 0.0f, 1.0f, 0.0f };
    const FloatParameter delayLengthSP{
        Global::delayLengthSParamID, "Delay Time Synced", 1.0f, 8.0f, 1.0f, 1.0f, 1.0f
    };
    const FloatParameter delayLengthP{
        Global::delayLengthParamID, "Delay Time", 0.05f, 1.0f, 0.0f, 1.0f, 0.05f, "s"
    };
    const ChoiceParameter delaySyncP{ Global::delaySyncParamID, "Delay Sync", { "off", "on" }, 0 };
    const FloatParameter reverbAmtP{ Global::reverbAmtParamID, "Reverb Level", 0.0f, 0.8f, 0.0f, 1.0f, 0.0f };
    const FloatParameter reverbLengthP{
        Global::reverbLengthParamID, "Reverb Decay", 0.25f, 1.0f, 0.0f, 0.66f, 0.25f
    };
    const FloatParameter chorusP{ Global::chorusParamID, "Chorus Level", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f };
    const ChoiceParameter speakerP{ Global::speakerParamID, "Speaker", { "off", "on" }, 0 };
    const FloatParameter mixP{ Global::mixParamID, "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f };
    const FloatParameter volP{ Global::volParamID, "Output Volume", -192.0f, 12.0f, 0.0f, 7.5f, -2.2f, "dB" };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeParameter (cutoffP), makeParameter (resonanceP), makeParameter (darkP),
                makeParameter (brightP), makeParameter (driveP), makeParameter (driveModeP),
                makeParameter (delayAmtP), makeParameter (delayLengthSP), makeParameter (delayLengthP),
                makeParameter (delaySyncP), makeParameter (reverbAmtP), makeParameter (reverbLengthP),
                makeParameter (chorusP), makeParameter (speakerP), makeParameter (mixP),
                makeParameter (volP));
    return layout;
}

bool VireoFXStripAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == stereo && out == stereo) || (in == mono && out == mono) || (in == mono && out == stereo);
}

juce::AudioProcessorEditor* VireoFXStripAudioProcessor::createEditor()
{
#if VIREO_FXSTRIP_HAS_EDITOR
    return new VireoFXStripAudioProcessorEditor (*this);
#else
    return new juce::GenericAudioProcessorEditor (*this);
#endif
}

//==================================================================================================
int VireoFXStripAudioProcessor::getNumPrograms()
{
    return FXStripPrograms::count();
}

void VireoFXStripAudioProcessor::setCurrentProgram (int index)
{
    if (!juce::isPositiveAndBelow (index, FXStripPrograms::count()))
        return;
    currentProgram = index;
    FXStripPrograms::apply (index, apvts);
}

const juce::String VireoFXStripAudioProcessor::getProgramName (int index)
{
    return FXStripPrograms::name (index);
}

//==================================================================================================
void VireoFXStripAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int maxBlock = juce::jmax (1, samplesPerBlock);
    const juce::dsp::ProcessSpec spec{ sampleRate, (juce::uint32) maxBlock, 2 };
    const auto sr = (float) sampleRate;

    auto newChorus = std::make_unique<StChorusV3Global> (sr);
    newChorus->setLfoIncrements (chorusFastTravel / sr, chorusFastTravel / sr, chorusSlowTravel / sr,
                                 chorusSlowTravel / sr);
    newChorus->setLevel (chorusAmt.load());
    newChorus->settle();
    chorus = std::move (newChorus);

    reverbUnit.prepare (sampleRate, maxBlock);
    reverbUnit.setCoefficients (0.0f, 0.0f);

    delay->prepareToPlay (sampleRate, maxBlock);
    delay->setFeedback (delayFeedback);
    delay->setAmount (0.0f);
    delay->setTime (0.0f);
    // The echo time was just reset to 0: make the next block recompute it from the controls, or
    // the echo would sit on top of the dry signal until a control moved.
    lastDelayLengthS = lastDelayLength = lastDelaySync = 0.1f;
    lastBpm = bpm - 1.0f;

    drive.prepare (sampleRate, maxBlock);
    shelves.prepare (sampleRate, maxBlock);
    lowpass.prepare (sampleRate, maxBlock);
    lowpass.reset();
    speakerUnit.setSwitch (speaker.load());
    speakerUnit.prepare (sampleRate, maxBlock, 2);

    // The speaker's convolution sits in the wet path; the dry copy waits for it.
    mixer.prepare (spec);
    mixer.setWetLatency ((float) speakerUnit.getLatencySamples());

    // Every smoothed control starts at its current setting: the first block after preparation
    // sounds like the ones that follow (no ramps from defaults).
    settleControls();
    settleRequested = false;

    hiLowCut.prepare (spec);

    preparedBlockSize = maxBlock;
    chainResting = false;
    silentSamples = 0;
    idle = false;
}

void VireoFXStripAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int totalIn = getTotalNumInputChannels();
    const int totalOut = getTotalNumOutputChannels();

    for (int ch = totalIn; ch < totalOut && ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // A mono input feeding a stereo output: both sides start from the one input.
    if (totalIn == 1 && buffer.getNumChannels() == 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    if (preparedBlockSize <= 0 || numChannels == 0 || numSamples == 0)
        return;

    // Idle: a silent input after every tail has died away gives silence, at no cost. Any input
    // above -120 dBFS wakes the chain, which finds every memory as it left it (all below -120 dBFS).
    const bool inputSilent = peakOf (buffer, numChannels, numSamples) < silenceLevel;
    idle = inputSilent && silentSamples >= idleHoldSamples() && !settleRequested.load();
    if (idle)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);
        return;
    }

    if (settleRequested.exchange (false))
        settleControls();

    chorus->setLevel (chorusAmt.load());
    delay->setAmount (delayAmt.load());
    reverbUnit.setCoefficients (reverbLength.load(), reverbAmt.load());

    updateDelayTime();

    float* const* channels = buffer.getArrayOfWritePointers();

    // Hosts may hand over more than they announced; the dry copy only holds the prepared size.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        float* piece[2] = { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        processChunk (piece, numChannels, juce::jmin (preparedBlockSize, numSamples - start));
    }

    applyOutputGain (buffer, numSamples);

    // Capped well above any hold time so the count never overflows.
    const bool silent = inputSilent && peakOf (buffer, numChannels, numSamples) < silenceLevel;
    const int cap = 2 * (int) (TimeContinuousDelay::maximumSeconds * getSampleRate()) + 1;
    silentSamples = silent ? juce::jmin (cap, silentSamples + numSamples) : 0;
}

float VireoFXStripAudioProcessor::peakOf (const juce::AudioBuffer<float>& buffer, int numChannels,
                                          int numSamples) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));
    return peak;
}

int VireoFXStripAudioProcessor::idleHoldSamples() const noexcept
{
    // The echo may hold sound for up to its time before it comes out again.
    const double echoSeconds = delay->getLongestEchoSeconds();
    return (int) std::ceil ((idleMarginSeconds + echoSeconds) * getSampleRate());
}

void VireoFXStripAudioProcessor::processChunk (float* const* channels, int numChannels,
                                               int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) numSamples);

    // A sample that is not a number would stay in every recursive state it reaches: the host's input
    // is cleaned first, and a unit that still produces one (from a state it took in earlier) is
    // reset and its output silenced, so the chain is back to sound within the block.
    FiniteSamples::replaceNonFinite (channels, numChannels, numSamples);
    const auto settle = [&] (auto& unit)
    {
        if (!FiniteSamples::allFinite (channels, numChannels, numSamples))
        {
            unit.reset();
            FiniteSamples::clear (channels, numChannels, numSamples);
        }
    };

    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix.load()));

    // Mix settled at dry (also the bypass): the chain's output would be weighted by exactly 0 and the
    // dry signal by 1, so the input passes as it is and the chain does not run. When the mix rises
    // again the chain starts from silence, so nothing from before the rest comes back.
    auto& wetGain = mixer.getWetGain();
    const bool dryOnly = wetGain.getCurrentValue() == 0.0f && wetGain.getTargetValue() == 0.0f &&
                         mixer.getDryGain().getCurrentValue() == 1.0f && speakerUnit.getLatencySamples() == 0;
    if (dryOnly)
    {
        chainResting = true;
        return;
    }

    if (chainResting)
    {
        restartChain();
        chainResting = false;
    }

    mixer.pushDrySamples (block);

    hiLowCut.process (channels, numChannels, numSamples);
    settle (hiLowCut);

    drive.setParameters (driveAmt.load(), driveMode.load());
    drive.process (channels, numChannels, numSamples);
    settle (drive);

    lowpass.setParameters (cutoff.load(), resonance.load());
    lowpass.process (channels, numChannels, numSamples);
    settle (lowpass);

    shelves.setParameters (dark.load(), bright.load());
    shelves.process (channels, numChannels, numSamples);
    settle (shelves);

    block.multiplyBy (chainGain);

    speakerUnit.setSwitch (speaker.load());
    speakerUnit.process (block);
    settle (speakerUnit);

    delay->process (channels, numChannels, numSamples);
    settle (*delay);
    reverbUnit.process (channels, numChannels, numSamples);
    settle (reverbUnit);
    chorus->process (channels, numChannels, numSamples);
    settle (*chorus);

    mixer.mixWetSamples (block);
    settle (mixer);
}

void VireoFXStripAudioProcessor::restartChain() noexcept
{
    hiLowCut.reset();
    drive.reset();
    lowpass.reset();
    shelves.reset();
    speakerUnit.reset();
    delay->reset();
    reverbUnit.clearReadableState();
    chorus->reset();
}

void VireoFXStripAudioProcessor::settleControls() noexcept
{
    chorus->setLevel (chorusAmt.load());
    chorus->settle();
    drive.setParameters (driveAmt.load(), driveMode.load());
    drive.settle();
    lowpass.setParameters (cutoff.load(), resonance.load());
    lowpass.settle();
    shelves.setParameters (dark.load(), bright.load());
    shelves.settle();
    speakerUnit.setSwitch (speaker.load());
    speakerUnit.settle();
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mix.load()));
    mixer.setRampLength (juce::dsp::DryWet<float>::defaultRampSeconds);
    lastVolumeDb = vol.load();
}

void VireoFXStripAudioProcessor::updateDelayTime() noexcept
{
    if (auto* host = getPlayHead(); host != nullptr && wrapperType != wrapperType_Standalone)
        if (const auto position = host->getPosition())
            if (const auto hostBpm = position->getBpm(); hostBpm.hasValue() && std::isfinite (*hostBpm))
                bpm = juce::jlimit (minimumBpm, maximumBpm, (float) *hostBpm);

    // Without a tempo from the host the last known tempo stands; the free time never needs one.
    const float lengthS = delayLengthS.load();
    const float length = delayLength.load();
    const float sync = delaySync.load();

    if (lengthS == lastDelayLengthS && length == lastDelayLength && sync == lastDelaySync && bpm == lastBpm)
        return;

    delay->setTime (TimeContinuousDelay::timeFor (sync >= 0.5f, lengthS, length, bpm));
    lastDelayLengthS = lengthS;
    lastDelayLength = length;
    lastDelaySync = sync;
    lastBpm = bpm;
}

void VireoFXStripAudioProcessor::applyOutputGain (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const float volumeDb = vol.load();

    if (volumeDb != lastVolumeDb)
        buffer.applyGainRamp (0, numSamples, decibelsToGain (lastVolumeDb), decibelsToGain (volumeDb));
    else
        buffer.applyGain (0, numSamples, decibelsToGain (volumeDb));

    lastVolumeDb = volumeDb;
}

//==================================================================================================
void VireoFXStripAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == Global::delaySyncParamID)
        delay->clearBuffers();
}

void VireoFXStripAudioProcessor::switchBypass()
{
    const bool nowBypassed = !bypassed.load();
    bypassed.store (nowBypassed);

    if (nowBypassed)
    {
        savedMix = mix.load();
        setMixAsGesture (0.0f);
    }
    else
    {
        setMixAsGesture (savedMix);
    }
}

void VireoFXStripAudioProcessor::setMixAsGesture (float plainValue)
{
    if (auto* param = apvts.getParameter (Global::mixParamID))
    {
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
        param->endChangeGesture();
    }
}

//==================================================================================================
void VireoFXStripAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    const auto xml = state.createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (sizeAttribute, (double) editorSize);
    xml->setAttribute (bypassAttribute, bypassed.load() ? 1 : 0);
    xml->setAttribute (bypassMixAttribute, (double) savedMix);

    destData.reset();
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) xmlStateMagic);
        out.writeInt (0);
        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.writeByte (0);
    }

    // The length field counts the text only: not the 8 header bytes, not the closing zero.
    const auto textLength = (juce::uint32) destData.getSize() - 9;
    static_cast<juce::uint32*> (destData.getData())[1] = juce::ByteOrder::swapIfBigEndian (textLength);
}

void VireoFXStripAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Damaged, foreign or hostile data (too large, deeply nested, entity declarations, wrong root)
    // changes nothing.
    const auto xml = BoundedXml::unpackBinary (data, sizeInBytes, maxStateBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (stateType))
        return;

    // A size that is not a number keeps the current one; others are limited to the editor's range.
    if (auto* legacySize = xml->getChildByAttribute ("id", sizeAttribute))
    {
        if (const auto size = RestoredParameterValues::parseNumber (legacySize->getStringAttribute ("value")))
            editorSize = limitEditorSize (RestoredParameterValues::toFloat (*size * legacySizeScale));
        xml->removeChildElement (legacySize, true);
        xml->setAttribute (sizeAttribute, (double) editorSize);
    }
    else if (xml->hasAttribute (sizeAttribute))
    {
        if (const auto size = RestoredParameterValues::parseNumber (xml->getStringAttribute (sizeAttribute)))
            editorSize = limitEditorSize (RestoredParameterValues::toFloat (*size));
    }

    restoreBypass (*xml);

    // Values that are not numbers or lie outside their parameter's range keep the current value.
    RestoredParameterValues::keepCurrentWhereInvalid (*xml, apvts);

    // The tree keeps its own type even when the stored tag differs in letter case.
    juce::ValueTree restored (apvts.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    apvts.replaceState (restored);
    settleRequested = true;
}

void VireoFXStripAudioProcessor::restoreBypass (const juce::XmlElement& state)
{
    const auto flag = RestoredParameterValues::parseNumber (state.getStringAttribute (bypassAttribute));
    const bool nowBypassed = flag.has_value() && *flag != 0.0;

    if (nowBypassed)
    {
        // The MIX the bypass gives back: the stored one when it is a value MIX can take.
        auto* mixParameter = apvts.getParameter (Global::mixParamID);
        const auto& range = mixParameter->getNormalisableRange();
        const auto stored =
            RestoredParameterValues::parseNumber (state.getStringAttribute (bypassMixAttribute));
        savedMix = stored.has_value() && RestoredParameterValues::isInRange (*stored, range)
                       ? range.snapToLegalValue ((float) *stored)
                       : mixParameter->convertFrom0to1 (mixParameter->getDefaultValue());
    }
    bypassed.store (nowBypassed);
}

float VireoFXStripAudioProcessor::limitEditorSize (float size) noexcept
{
    return std::isfinite (size) ? juce::jlimit (minimumEditorSize, 1.0f, size) : editorSize;
}

//==================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VireoFXStripAudioProcessor();
}
