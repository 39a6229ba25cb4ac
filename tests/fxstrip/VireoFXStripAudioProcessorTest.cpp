#include "common/dsp/HiLowCut.h"
#include "fxstrip/FXStripPrograms.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"
#include "helpers/AllocationCounter.h"
#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "helpers/TestPlayHead.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Overall gain of the chain at its defaults: the fixed x1.7 stage and the -2.2 dB output volume.
const double defaultGain = 1.7 * std::pow (10.0, -2.2 / 20.0);

using Channels = std::vector<std::vector<float>>;

int secondsToSamples (double seconds)
{
    return (int) std::lround (seconds * sampleRate);
}

void setParam (VireoFXStripAudioProcessor& proc, const juce::String& id, float plainValue)
{
    auto* param = proc.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

float raw (VireoFXStripAudioProcessor& proc, const juce::String& id)
{
    return proc.apvts.getRawParameterValue (id)->load();
}

void prepare (VireoFXStripAudioProcessor& proc, int inputs = 2, int outputs = 2)
{
    const auto set = [] (int n)
    { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set (inputs));
    layout.outputBuses.add (set (outputs));
    ASSERT_TRUE (proc.setBusesLayout (layout));
    proc.setRateAndBufferSizeDetails (sampleRate, blockSize);
    proc.prepareToPlay (sampleRate, blockSize);
}

// Runs the input through the processor block by block, as a host would; beforeBlock (when given)
// runs between blocks with the block's first sample index (for automation).
Channels render (VireoFXStripAudioProcessor& proc, const Channels& input,
                 const std::function<void (int)>& beforeBlock = {})
{
    const int numChannels = (int) input.size();
    const int numSamples = (int) input[0].size();
    Channels output = input;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        if (beforeBlock)
            beforeBlock (start);

        buffer.setSize (numChannels, length, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, length);

        proc.processBlock (buffer, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + length,
                       output[(size_t) ch].begin() + start);
    }
    return output;
}

Channels stereo (const std::vector<float>& left, const std::vector<float>& right)
{
    return { left, right };
}

double windowRms (const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const int from = secondsToSamples (fromSeconds);
    return testhelpers::rms (samples.data() + from, secondsToSamples (toSeconds) - from);
}

double windowTone (const std::vector<float>& samples, double fromSeconds, double toSeconds, double hz)
{
    const int from = secondsToSamples (fromSeconds);
    return testhelpers::toneAmplitude (samples.data() + from, secondsToSamples (toSeconds) - from, hz,
                                       sampleRate);
}

std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

//==================================================================================================
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    std::vector<const char*> choices; // empty for float parameters
    const char* unit = "";
};

// The IDs are what states and hosts' projects store: they never change. The names and units are
// what hosts show.
const std::vector<ParameterRow>& parameterTable()
{
    static const std::vector<ParameterRow> rows{
        { "CUTOFF", "Cutoff", 60.0f, 18000.0f, 0.0f, 0.26f, 18000.0f, {}, "Hz" },
        { "RESONANCE", "Resonance", 0.1f, 1.0f, 0.0f, 1.0f, 0.1f, {} },
        { "DARK", "Dark Shelf", 0.1f, 10.0f, 0.0f, 0.29f, 1.0f, {} },
        { "BRIGHT", "Bright Shelf", 0.1f, 10.0f, 0.0f, 0.29f, 1.0f, {} },
        { "DRIVEAMT", "Drive Amount", 1.0f, 30.0f, 0.0f, 1.125f, 1.0f, {} },
        { "DRIVEMODE", "Drive Mode", 0, 0, 0, 0, 1.0f, { "od", "circuit" } },
        { "DELAYAMT", "Delay Level", 0.0f, 0.4f, 0.0f, 1.0f, 0.0f, {} },
        { "DELAYLENGTHS", "Delay Time Synced", 1.0f, 8.0f, 1.0f, 1.0f, 1.0f, {} },
        { "DELAYLENGTH", "Delay Time", 0.05f, 1.0f, 0.0f, 1.0f, 0.05f, {}, "s" },
        { "DELAYSYNC", "Delay Sync", 0, 0, 0, 0, 0.0f, { "off", "on" } },
        { "REVAMT", "Reverb Level", 0.0f, 0.8f, 0.0f, 1.0f, 0.0f, {} },
        { "REVLENGTH", "Reverb Decay", 0.25f, 1.0f, 0.0f, 0.66f, 0.25f, {} },
        { "CHORUS", "Chorus Level", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
        { "SPEAKER", "Speaker", 0, 0, 0, 0, 0.0f, { "off", "on" } },
        { "MIX", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
        { "VOL", "Output Volume", -192.0f, 12.0f, 0.0f, 7.5f, -2.2f, {}, "dB" },
    };
    return rows;
}

TEST (VireoFXStripAudioProcessorTest, ParametersFollowTheTableInHostOrder)
{
    VireoFXStripAudioProcessor proc;
    const auto& params = proc.getParameters();
    const auto& table = parameterTable();
    ASSERT_EQ (params.size(), (int) table.size());
    ASSERT_EQ (params.size(), VireoFXStripAudioProcessor::numParameters);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[(int) i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, row.id);
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), row.unit);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_NEAR (raw (proc, row.id), row.defaultValue, 1.0e-5f);

        if (row.choices.empty())
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (withId);
            ASSERT_NE (p, nullptr);
            EXPECT_FLOAT_EQ (p->range.start, row.start);
            EXPECT_FLOAT_EQ (p->range.end, row.end);
            EXPECT_FLOAT_EQ (p->range.interval, row.interval);
            EXPECT_FLOAT_EQ (p->range.skew, row.skew);
        }
        else
        {
            auto* p = dynamic_cast<juce::AudioParameterChoice*> (withId);
            ASSERT_NE (p, nullptr);
            ASSERT_EQ (p->choices.size(), (int) row.choices.size());
            for (size_t c = 0; c < row.choices.size(); ++c)
                EXPECT_EQ (p->choices[(int) c], row.choices[c]);
        }
    }

    // The editor addresses the same parameters through the shared constants.
    for (const auto& id :
         { Global::cutoffParamID, Global::resonanceParamID, Global::darkParamID, Global::brightParamID,
           Global::driveAmtParamID, Global::odModeParamID, Global::delayAmtParamID,
           Global::delayLengthSParamID, Global::delayLengthParamID, Global::delaySyncParamID,
           Global::reverbAmtParamID, Global::reverbLengthParamID, Global::chorusParamID,
           Global::speakerParamID, Global::mixParamID, Global::volParamID })
        EXPECT_NE (proc.apvts.getParameter (id), nullptr) << id;
}

TEST (VireoFXStripAudioProcessorTest, FixedAnswersAndBuses)
{
    VireoFXStripAudioProcessor proc;
    EXPECT_EQ (proc.getName(), "Vireo FX Strip");
    EXPECT_FALSE (proc.acceptsMidi());
    EXPECT_FALSE (proc.producesMidi());
    EXPECT_FALSE (proc.isMidiEffect());
    EXPECT_EQ (proc.getTailLengthSeconds(), 0.0);
    // Hosts list the strip's named settings as its programs; the first is every control at its default.
    EXPECT_EQ (proc.getNumPrograms(), FXStripPrograms::count());
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_EQ (proc.getProgramName (0), "Default");
    EXPECT_TRUE (proc.hasEditor());
    EXPECT_FLOAT_EQ (proc.editorSize, 0.7f);
    EXPECT_FALSE (proc.bypassed.load());

    ASSERT_EQ (proc.getBusCount (true), 1);
    ASSERT_EQ (proc.getBusCount (false), 1);
    EXPECT_EQ (proc.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (proc.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (proc.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (proc.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (proc.getBus (false, 0)->isEnabled());
}

//==================================================================================================
// Defaults: everything neutral except the band limiter, the x1.7 stage and the -2.2 dB output. The
// echo, the reverb, the chorus and the speaker add nothing, so the output dies with the input (the
// band limiter's 19 Hz high-pass settles within a few tenths of a second).
TEST (VireoFXStripAudioProcessorTest, DefaultsPassASineAtTheChainGainAndAddNoTail)
{
    constexpr double hz = 1000.0;
    constexpr float amplitude = 0.1f;
    auto tone = testhelpers::makeSine (hz, sampleRate, secondsToSamples (1.0), amplitude);
    std::fill (tone.begin() + secondsToSamples (0.5), tone.end(), 0.0f);

    VireoFXStripAudioProcessor proc;
    prepare (proc);
    const auto out = render (proc, stereo (tone, tone));

    // The band limiter alone, for its own small pass-band gain.
    HiLowCut limiter;
    limiter.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    Channels limited = stereo (tone, tone);
    testhelpers::processInBlocks (limited, blockSize,
                                  [&] (float* const* ch, int n, int len) { limiter.process (ch, n, len); });

    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        ASSERT_TRUE (testhelpers::allFinite (out[ch]));
        const double level = windowTone (out[ch], 0.1, 0.5, hz);
        const double limitedLevel = windowTone (limited[ch], 0.1, 0.5, hz);
        EXPECT_NEAR (testhelpers::gainToDb (level / (limitedLevel * defaultGain)), 0.0, 0.05);
        EXPECT_NEAR (testhelpers::gainToDb (level / (amplitude * defaultGain)), 0.0, 0.5);
        EXPECT_LT (windowRms (out[ch], 0.8, 1.0), 1.0e-6);
    }
}

// MIX 0 leaves only the stored dry input, times the output gain, whatever the wet path does.
TEST (VireoFXStripAudioProcessorTest, MixZeroIsTheInputTimesTheOutputGain)
{
    for (float volumeDb : { -2.2f, 6.0f, -40.0f })
    {
        SCOPED_TRACE (volumeDb);
        VireoFXStripAudioProcessor proc;
        for (const auto& [id, value] : { std::pair{ "MIX", 0.0f },
                                         { "DRIVEAMT", 20.0f },
                                         { "CUTOFF", 500.0f },
                                         { "REVAMT", 0.8f },
                                         { "DELAYAMT", 0.4f },
                                         { "CHORUS", 1.0f },
                                         { "SPEAKER", 1.0f },
                                         { "DARK", 5.0f } })
            setParam (proc, id, value);
        setParam (proc, "VOL", volumeDb);
        prepare (proc);

        const auto left = testhelpers::makeNoise (secondsToSamples (0.6), 0.5f, 11);
        const auto right = testhelpers::makeNoise (secondsToSamples (0.6), 0.5f, 12);
        const auto out = render (proc, stereo (left, right));

        // After the mixer's 0.1 s glide from its prepared full-wet position.
        const float gain = std::pow (10.0f, raw (proc, "VOL") / 20.0f);
        for (int i = secondsToSamples (0.15); i < (int) left.size(); ++i)
        {
            ASSERT_NEAR (out[0][(size_t) i], left[(size_t) i] * gain, 1.0e-6f * std::max (1.0f, gain)) << i;
            ASSERT_NEAR (out[1][(size_t) i], right[(size_t) i] * gain, 1.0e-6f * std::max (1.0f, gain)) << i;
        }
    }
}

// A volume change ramps linearly across the next block (no zipper), then holds.
TEST (VireoFXStripAudioProcessorTest, VolumeChangeRampsAcrossOneBlock)
{
    VireoFXStripAudioProcessor proc;
    setParam (proc, "MIX", 0.0f);
    prepare (proc);

    const std::vector<float> dc ((size_t) blockSize, 0.5f);
    for (int i = 0; i < 40; ++i) // past the mixer's glide and the first block's ramp from 0 dB
        render (proc, stereo (dc, dc));

    const float before = std::pow (10.0f, raw (proc, "VOL") / 20.0f);
    setParam (proc, "VOL", -20.0f);
    const float after = std::pow (10.0f, raw (proc, "VOL") / 20.0f);

    const auto ramp = render (proc, stereo (dc, dc));
    const auto held = render (proc, stereo (dc, dc));
    for (int i = 0; i < blockSize; ++i)
    {
        const float expected = 0.5f * (before + (after - before) * (float) i / (float) blockSize);
        ASSERT_NEAR (ramp[0][(size_t) i], expected, 1.0e-5f) << i;
        ASSERT_NEAR (ramp[1][(size_t) i], expected, 1.0e-5f) << i;
        ASSERT_NEAR (held[0][(size_t) i], 0.5f * after, 1.0e-6f) << i;
    }
}

//==================================================================================================
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    int begins = 0, ends = 0;
};

// Bypass goes through MIX as host gestures; automation of MIX while bypassed does not change what
// switching back restores.
TEST (VireoFXStripAudioProcessorTest, BypassSavesMixAndRestoresItAfterAutomation)
{
    VireoFXStripAudioProcessor proc;
    setParam (proc, "MIX", 0.6f);
    const float mixBefore = raw (proc, "MIX");

    GestureCounter gestures;
    auto* mixParam = proc.apvts.getParameter ("MIX");
    mixParam->addListener (&gestures);

    proc.switchBypass();
    EXPECT_TRUE (proc.bypassed.load());
    EXPECT_EQ (raw (proc, "MIX"), 0.0f);
    EXPECT_FLOAT_EQ (proc.savedMix, mixBefore);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    setParam (proc, "MIX", 0.3f); // the host plays back automation

    proc.switchBypass();
    EXPECT_FALSE (proc.bypassed.load());
    EXPECT_FLOAT_EQ (raw (proc, "MIX"), mixBefore);
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);

    mixParam->removeListener (&gestures);
}

//==================================================================================================
std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The bypass and the MIX it gives back travel with the state; states saved before they did load as
// a strip that is not bypassed, and a damaged MIX to give back gives back MIX's default.
TEST (VireoFXStripAudioProcessorTest, BypassAndTheMixItGivesBackAreKeptInTheState)
{
    VireoFXStripAudioProcessor source;
    setParam (source, "MIX", 0.6f);
    source.switchBypass();
    juce::MemoryBlock block;
    source.getStateInformation (block);

    VireoFXStripAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (restored.bypassed.load());
    EXPECT_EQ (raw (restored, "MIX"), 0.0f);
    restored.switchBypass();
    EXPECT_FALSE (restored.bypassed.load());
    EXPECT_FLOAT_EQ (raw (restored, "MIX"), 0.6f);

    // The restored bypass replaces the one the strip had; so does a state without one.
    struct Case
    {
        const char* attributes;
        bool bypassed;
        float mixAfterBypassEnds;
    };
    const Case cases[] = {
        { "", false, 0.25f },
        { R"(BYPASS="0" BYPASSMIX="0.9")", false, 0.25f },
        { R"(BYPASS="1" BYPASSMIX="0.9")", true, 0.9f },
        { R"(BYPASS="1" BYPASSMIX="nan")", true, 1.0f },
        { R"(BYPASS="1" BYPASSMIX="7")", true, 1.0f },
        { R"(BYPASS="1")", true, 1.0f },
        { R"(BYPASS="x" BYPASSMIX="0.9")", false, 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const auto text = juce::String (R"(<VireoFXStrip )") + c.attributes +
                          R"(><PARAM id="MIX" value="0.25"/></VireoFXStrip>)";
        juce::MemoryBlock old;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), old);

        VireoFXStripAudioProcessor proc;
        proc.switchBypass(); // bypassed before the restore
        proc.setStateInformation (old.getData(), (int) old.getSize());
        EXPECT_EQ (proc.bypassed.load(), c.bypassed);
        EXPECT_FLOAT_EQ (raw (proc, "MIX"), 0.25f);
        if (c.bypassed)
        {
            proc.switchBypass();
            EXPECT_FLOAT_EQ (raw (proc, "MIX"), c.mixAfterBypassEnds);
        }
    }
}

TEST (VireoFXStripAudioProcessorTest, StateRoundTripsParametersAndEditorSizeInTheBinaryEnvelope)
{
    VireoFXStripAudioProcessor source;
    const std::vector<std::pair<const char*, float>> settings{
        { "CUTOFF", 2500.0f }, { "RESONANCE", 0.7f }, { "DRIVEMODE", 0.0f }, { "DELAYLENGTHS", 6.0f },
        { "DELAYSYNC", 1.0f }, { "REVAMT", 0.5f },    { "SPEAKER", 1.0f },   { "VOL", -12.0f },
    };
    for (const auto& [id, value] : settings)
        setParam (source, id, value);
    source.editorSize = 0.55f;

    juce::MemoryBlock block;
    source.getStateInformation (block);

    // "VC2!", the little-endian text length, the text with CR LF line ends, a closing zero byte.
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.contains ("\r\n"));

    const auto xml = stateXml (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VireoFXStrip");
    EXPECT_NEAR (xml->getDoubleAttribute ("SIZE"), 0.55, 1.0e-6);

    VireoFXStripAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (restored.editorSize, 0.55f);
    for (const auto& row : parameterTable())
        EXPECT_EQ (raw (restored, row.id), raw (source, row.id)) << row.id;
}

// States from the earlier layout carried the editor size as a parameter child in tenths.
TEST (VireoFXStripAudioProcessorTest, OlderStateWithSizeChildBecomesTheSizeAttribute)
{
    juce::XmlElement old ("VireoFXStrip");
    for (const auto& [id, value] : { std::pair{ "CUTOFF", 1000.0 }, { "SIZE", 7.0 }, { "MIX", 0.25 } })
    {
        auto* child = old.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (old, block);

    VireoFXStripAudioProcessor proc;
    proc.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (proc.editorSize, 0.7f);
    EXPECT_FLOAT_EQ (raw (proc, "CUTOFF"), 1000.0f);
    EXPECT_FLOAT_EQ (raw (proc, "MIX"), 0.25f);
    EXPECT_FALSE (proc.apvts.state.getChildWithProperty ("id", "SIZE").isValid());

    juce::MemoryBlock saved;
    proc.getStateInformation (saved);
    const auto xml = stateXml (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "SIZE"), nullptr);
    EXPECT_NEAR (xml->getDoubleAttribute ("SIZE"), 0.7, 1.0e-6);
}

TEST (VireoFXStripAudioProcessorTest, ForeignOrDamagedStateIsIgnored)
{
    const auto envelope = [] (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.emplace_back (
        "another plug-in's tree",
        envelope (R"(<OtherPlugin SIZE="0.9"><PARAM id="CUTOFF" value="100"/></OtherPlugin>)"));
    cases.emplace_back ("header only", juce::MemoryBlock ("VC2!\0\0\0\0", 8));
    cases.emplace_back ("wrong magic",
                        juce::MemoryBlock ("XXXX\x20\0\0\0<VireoFXStrip SIZE=\"0.9\"/>\0", 34));
    cases.emplace_back ("empty", juce::MemoryBlock());

    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        VireoFXStripAudioProcessor proc;
        proc.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (proc.editorSize, 0.7f);
        EXPECT_FLOAT_EQ (raw (proc, "CUTOFF"), 18000.0f);
    }

    // The root tag is matched ignoring case; the tree keeps its own type.
    VireoFXStripAudioProcessor proc;
    const auto lower =
        envelope (R"(<vireofxstrip SIZE="0.9"><PARAM id="CUTOFF" value="100"/></vireofxstrip>)");
    proc.setStateInformation (lower.getData(), (int) lower.getSize());
    EXPECT_FLOAT_EQ (proc.editorSize, 0.9f);
    EXPECT_FLOAT_EQ (raw (proc, "CUTOFF"), 100.0f);
    EXPECT_EQ (proc.apvts.state.getType().toString(), "VireoFXStrip");
}

//==================================================================================================
// Flipping the sync switch resets the echo cleanly: it fades to the dry signal within milliseconds,
// the memory is wiped, and the echo path comes back.
TEST (VireoFXStripAudioProcessorTest, DelaySyncToggleFadesTheEchoOutAndBackIn)
{
    const auto noise = testhelpers::makeNoise (secondsToSamples (2.0), 0.05f, 5);
    const int toggleAt = secondsToSamples (0.5) / blockSize * blockSize;
    const double flip = toggleAt / sampleRate;

    const auto runWith = [&] (float amount, bool toggle)
    {
        VireoFXStripAudioProcessor proc;
        setParam (proc, "DELAYAMT", amount);
        setParam (proc, "DELAYLENGTH", 0.25f);
        setParam (proc, "DELAYLENGTHS", 3.0f); // 1/8 at 120 bpm: the same 0.25 s
        prepare (proc);
        return render (proc, stereo (noise, noise),
                       [&] (int start)
                       {
                           if (toggle && start == toggleAt)
                               setParam (proc, "DELAYSYNC", 1.0f);
                       })[0];
    };

    const auto dry = runWith (0.0f, false);
    const auto echoSteady = difference (runWith (0.4f, false), dry);
    const auto echoToggled = difference (runWith (0.4f, true), dry);

    const double steadyLevel = windowRms (echoSteady, flip - 0.1, flip);
    const double dryLevel = windowRms (dry, 0.4, 0.8);
    ASSERT_GT (steadyLevel, 0.2 * dryLevel);
    // Untouched before the flip, then a short fade rather than a cut.
    EXPECT_NEAR (windowRms (echoToggled, flip - 0.1, flip), steadyLevel, 1.0e-9);
    EXPECT_GT (windowRms (echoToggled, flip, flip + 0.003), 0.2 * steadyLevel);
    // Dry while the memory clears (up to the rounding of the cross-fade's two gain ramps)...
    EXPECT_LT (windowRms (echoToggled, flip + 0.02, flip + 0.3), 0.01 * dryLevel);
    // ...and the echo back at full level afterwards.
    EXPECT_NEAR (testhelpers::gainToDb (windowRms (echoToggled, 1.6, 2.0) / windowRms (echoSteady, 1.6, 2.0)),
                 0.0, 1.0);
}

TEST (VireoFXStripAudioProcessorTest, DelaySyncToggleForgetsOldEchoes)
{
    // A burst at 0 s and another at 1.6 s, echoed after 1 s (free 1.0 s, or 1/2 at 120 bpm).
    std::vector<float> input ((size_t) secondsToSamples (3.0), 0.0f);
    const auto burst = testhelpers::makeNoise (secondsToSamples (0.1), 0.3f, 9);
    std::copy (burst.begin(), burst.end(), input.begin());
    std::copy (burst.begin(), burst.end(), input.begin() + secondsToSamples (1.6));

    const auto runWith = [&] (bool toggle)
    {
        VireoFXStripAudioProcessor proc;
        setParam (proc, "DELAYAMT", 0.4f);
        setParam (proc, "DELAYLENGTH", 1.0f);
        setParam (proc, "DELAYLENGTHS", 8.0f);
        prepare (proc);
        return render (proc, stereo (input, input),
                       [&] (int start)
                       {
                           if (toggle && start == secondsToSamples (0.5) / blockSize * blockSize)
                               setParam (proc, "DELAYSYNC", 1.0f);
                       })[0];
    };

    const auto steady = runWith (false);
    const auto toggled = runWith (true);

    EXPECT_GT (windowRms (steady, 1.0, 1.1), 0.05);
    EXPECT_LT (windowRms (toggled, 1.0, 1.1), 1.0e-6);
    EXPECT_NEAR (windowRms (toggled, 2.6, 2.7) / windowRms (steady, 2.6, 2.7), 1.0, 0.02);
}

// Synced echo times follow the host tempo (clamped to 20..300 bpm); the free time ignores it and
// also works when the host reports no tempo at all.
TEST (VireoFXStripAudioProcessorTest, EchoTimeFollowsHostTempoWhenSynced)
{
    struct Case
    {
        std::optional<double> hostBpm;
        float sync, syncedLength, freeSeconds;
        double expectedSeconds;
    };
    const Case cases[] = {
        { std::nullopt, 1.0f, 6.0f, 0.3f, 0.5 }, // no tempo: 120 bpm, one beat
        { 150.0, 1.0f, 6.0f, 0.3f, 0.4 },
        { 400.0, 1.0f, 6.0f, 0.3f, 0.2 }, // clamped to 300
        { 10.0, 1.0f, 3.0f, 0.3f, 1.5 },  // clamped to 20, half a beat
        { 90.0, 1.0f, 2.0f, 0.3f, 0.41666666 * 60.0 / 90.0 },
        { 150.0, 0.0f, 6.0f, 0.3f, 0.3 }, // free time
        { std::nullopt, 0.0f, 6.0f, 0.7f, 0.7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedSeconds);
        VireoFXStripAudioProcessor proc;
        setParam (proc, "DELAYAMT", 0.4f);
        setParam (proc, "DELAYSYNC", c.sync);
        setParam (proc, "DELAYLENGTHS", c.syncedLength);
        setParam (proc, "DELAYLENGTH", c.freeSeconds);
        std::optional<TestPlayHead> playHead;
        if (c.hostBpm)
            proc.setPlayHead (&playHead.emplace (*c.hostBpm));
        prepare (proc);

        constexpr int clickAt = 100;
        std::vector<float> input ((size_t) secondsToSamples (c.expectedSeconds + 0.2), 0.0f);
        input[clickAt] = 0.5f;
        const auto out = render (proc, stereo (input, input))[0];

        const auto from = out.begin() + secondsToSamples (0.05);
        const auto peak =
            std::max_element (from, out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        const double echoSeconds = (double) (std::distance (out.begin(), peak) - clickAt) / sampleRate;
        EXPECT_NEAR (echoSeconds, c.expectedSeconds, 0.001);
        proc.setPlayHead (nullptr);
    }
}

//==================================================================================================
// On a mono track the echo runs its one-channel variant, which cross-fades dry to echo (dry at
// 1 - amount) instead of adding the echo on top as the stereo path does.
TEST (VireoFXStripAudioProcessorTest, MonoBusUsesTheOneChannelEcho)
{
    constexpr double hz = 1000.0;
    // A 1 kHz burst from 0.5 s to 0.58 s, after the echo time's follower has come down from its
    // prepared 6 s; the echo follows 0.1 s later.
    std::vector<float> burst = testhelpers::makeSine (hz, sampleRate, secondsToSamples (0.8), 0.1f);
    std::fill (burst.begin(), burst.begin() + secondsToSamples (0.5), 0.0f);
    std::fill (burst.begin() + secondsToSamples (0.58), burst.end(), 0.0f);

    const auto levelWithoutEcho = [&]
    {
        VireoFXStripAudioProcessor proc;
        prepare (proc);
        return windowTone (render (proc, stereo (burst, burst))[0], 0.52, 0.575, hz);
    }();

    struct Case
    {
        int channels;
        double dryLevel, echoLevel; // relative to the level without echo
    };
    for (const auto& c : { Case{ 1, 1.0 - 0.4, 1.2 * 0.4 }, Case{ 2, 1.0, 3.0 * 0.4 * 0.4 } })
    {
        SCOPED_TRACE (c.channels);
        VireoFXStripAudioProcessor proc;
        setParam (proc, "DELAYAMT", 0.4f);
        setParam (proc, "DELAYLENGTH", 0.1f);
        prepare (proc, c.channels, c.channels);
        const auto out = render (proc, Channels ((size_t) c.channels, burst));

        EXPECT_NEAR (windowTone (out[0], 0.52, 0.575, hz) / levelWithoutEcho, c.dryLevel, 0.01);
        EXPECT_NEAR (windowTone (out[0], 0.62, 0.675, hz) / levelWithoutEcho, c.echoLevel, 0.01);
    }
}

// The reverb and the chorus put their wet signal into a mono track's one channel.
TEST (VireoFXStripAudioProcessorTest, MonoBusGetsReverbAndChorus)
{
    std::vector<float> input = testhelpers::makeNoise (secondsToSamples (1.0), 0.2f, 3);
    std::fill (input.begin() + secondsToSamples (0.3), input.end(), 0.0f);

    const auto renderMono = [&] (const char* id, float value)
    {
        VireoFXStripAudioProcessor proc;
        setParam (proc, "REVLENGTH", 1.0f);
        setParam (proc, id, value);
        prepare (proc, 1, 1);
        return render (proc, Channels{ input })[0];
    };

    const auto plain = renderMono ("MIX", 1.0f);
    const auto reverb = renderMono ("REVAMT", 0.8f);
    const auto chorus = renderMono ("CHORUS", 1.0f);

    EXPECT_LT (windowRms (plain, 0.7, 1.0), 1.0e-6);
    EXPECT_GT (windowRms (reverb, 0.7, 1.0), 1.0e-3);
    EXPECT_GT (windowRms (difference (chorus, plain), 0.15, 0.3), 0.01);
}

// A mono input on a stereo output feeds both sides, whatever the host left in the second channel.
TEST (VireoFXStripAudioProcessorTest, MonoInputIsSpreadToBothOutputs)
{
    const auto in = testhelpers::makeNoise (secondsToSamples (0.2), 0.3f, 4);
    const std::vector<float> junk (in.size(), 0.9f);

    VireoFXStripAudioProcessor monoIn, stereoIn;
    prepare (monoIn, 1, 2);
    prepare (stereoIn, 2, 2);
    const auto out = render (monoIn, stereo (in, junk));
    EXPECT_GT (testhelpers::rms (out[1]), 0.1);
    EXPECT_EQ (out, render (stereoIn, stereo (in, in)));
}

//==================================================================================================
// Every control at either end of its range, with the host's tempo and a block longer than announced:
// the audio stays finite and bounded and the audio thread never touches the heap.
TEST (VireoFXStripAudioProcessorTest, ExtremeSettingsStayBoundedWithoutAllocating)
{
    TestPlayHead playHead (133.0);
    for (bool top : { false, true })
    {
        SCOPED_TRACE (top ? "all at maximum" : "all at minimum");
        VireoFXStripAudioProcessor proc;
        for (auto* param : proc.getParameters())
            param->setValueNotifyingHost (top ? 1.0f : 0.0f);
        if (!top)
            setParam (proc, "VOL", 0.0f); // keep the output measurable
        proc.setPlayHead (&playHead);
        prepare (proc);

        const auto noise = testhelpers::makeNoise (blockSize * 3, 0.9f, 8);
        juce::AudioBuffer<float> buffer (2, blockSize * 3);
        juce::MidiBuffer midi;
        std::vector<float> collected;

        for (int block = 0; block < 200; ++block)
        {
            // Now and then a block three times the announced size, and a sync flip mid-stream.
            const int length = block % 10 == 5 ? blockSize * 3 : blockSize;
            buffer.setSize (2, length, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise.data(), length);
            if (block == 100)
                setParam (proc, "DELAYSYNC", top ? 0.0f : 1.0f);

            AllocationCounter counter;
            proc.processBlock (buffer, midi);
            ASSERT_EQ (counter.getCount(), 0) << "block " << block;

            collected.insert (collected.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
        }

        EXPECT_TRUE (testhelpers::allFinite (collected));
        EXPECT_LT (testhelpers::peakLevel (collected), 40.0f);
        proc.setPlayHead (nullptr);
    }
}
} // namespace

TEST (VireoFXStripAudioProcessorTest, SpeakerSwitchedOnAtLoadIsHeardFromTheFirstBlock)
{
    // A project reopened with the speaker on must not fade the cabinet in over its first quarter second.
    VireoFXStripAudioProcessor proc;
    setParam (proc, Global::speakerParamID, 1.0f);
    prepare (proc);

    const double hz = 8000.0; // far up the cabinet's roll-off: dry and speaker differ by tens of dB
    std::vector<float> tone ((size_t) secondsToSamples (0.6));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate);

    const auto out = render (proc, stereo (tone, tone))[0];
    const double early = windowTone (out, 0.02, 0.06, hz);
    const double settled = windowTone (out, 0.5, 0.54, hz);
    ASSERT_GT (settled, 0.0);
    EXPECT_LT (juce::Decibels::gainToDecibels (settled / (0.25 * defaultGain)), -10.0) << "the cabinet is on";
    EXPECT_NEAR (juce::Decibels::gainToDecibels (early / settled), 0.0, 1.0);
}

TEST (VireoFXStripAudioProcessorTest, ControlsSetBeforePreparationAreHeardFromTheFirstBlock)
{
    // A reopened project must sound from its first block as it does a moment later: no ramp from
    // 0 dB, from no drive, from the open filter or from the previous mix.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const juce::String*, float>> settings;
    };
    const Case cases[] = {
        { "defaults (-2.2 dB)", {} },
        { "volume -12 dB", { { &Global::volParamID, -12.0f } } },
        { "drive 20 at mix 0.4", { { &Global::driveAmtParamID, 20.0f }, { &Global::mixParamID, 0.4f } } },
        { "cutoff 700 Hz", { { &Global::cutoffParamID, 700.0f } } },
    };

    constexpr double hz = 1000.0;
    const auto tone = testhelpers::makeSine (hz, sampleRate, secondsToSamples (0.6), 0.1f);

    // The settings arrive either before preparation or, as some LV2 hosts do, as a state restored
    // after it: a restore is a new starting point, not a move to glide through.
    for (const bool restoredAfterPreparation : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (restoredAfterPreparation ? ", restored" : ""));
            VireoFXStripAudioProcessor source;
            for (const auto& [id, value] : c.settings)
                setParam (source, *id, value);

            VireoFXStripAudioProcessor proc;
            if (restoredAfterPreparation)
            {
                juce::MemoryBlock state;
                source.getStateInformation (state);
                prepare (proc);
                proc.setStateInformation (state.getData(), (int) state.getSize());
            }
            else
            {
                for (const auto& [id, value] : c.settings)
                    setParam (proc, *id, value);
                prepare (proc);
            }

            const auto out = render (proc, stereo (tone, tone))[0];
            const double early = windowTone (out, 0.002, 0.010, hz);
            const double settled = windowTone (out, 0.502, 0.510, hz);
            ASSERT_GT (settled, 0.0);
            EXPECT_NEAR (testhelpers::gainToDb (early / settled), 0.0, 0.2);
        }
    }
}

//==================================================================================================
// Idle: silence in after every tail has died away costs nothing and gives silence; the next input
// is heard from its first sample, as on a fresh strip.
namespace
{
void switchEverythingOn (VireoFXStripAudioProcessor& proc)
{
    setParam (proc, "CUTOFF", 3000.0f);
    setParam (proc, "RESONANCE", 0.5f);
    setParam (proc, "DRIVEAMT", 10.0f);
    setParam (proc, "DELAYAMT", 0.3f);
    setParam (proc, "DELAYLENGTH", 0.3f);
    setParam (proc, "REVAMT", 0.5f);
    setParam (proc, "REVLENGTH", 0.7f);
    setParam (proc, "CHORUS", 1.0f);
    setParam (proc, "SPEAKER", 1.0f);
}
} // namespace

TEST (VireoFXStripAudioProcessorTest, SilenceAfterTheTailsIsSkippedAndTheNextInputIsHeardAtOnce)
{
    VireoFXStripAudioProcessor proc;
    prepare (proc);
    switchEverythingOn (proc);

    // Half a second of noise, then silence until the strip skips a block (at most a minute).
    const int noiseLength = secondsToSamples (0.5);
    render (proc, { testhelpers::makeNoise (noiseLength, 0.5f, 21),
                    testhelpers::makeNoise (noiseLength, 0.5f, 22) });

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int lastSoundAt = 0, idleAt = -1;
    for (int at = 0; at < secondsToSamples (60.0) && idleAt < 0; at += blockSize)
    {
        buffer.clear();
        proc.processBlock (buffer, midi);
        if (proc.isIdle())
            idleAt = at;
        else if (buffer.getMagnitude (0, blockSize) >= 1.0e-6f)
            lastSoundAt = at + blockSize;
    }
    ASSERT_GE (idleAt, 0) << "never went idle";
    // Only once the output had stayed below -120 dBFS for the margin plus the echo time.
    EXPECT_GE (idleAt - lastSoundAt, secondsToSamples (0.5 + 0.3));

    float idlePeak = 0.0f;
    {
        AllocationCounter counter;
        for (int at = 0; at < secondsToSamples (1.0); at += blockSize)
        {
            buffer.clear();
            proc.processBlock (buffer, midi);
            idlePeak = std::max (
                { idlePeak, buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize) });
        }
        EXPECT_EQ (counter.getCount(), 0);
    }
    EXPECT_TRUE (proc.isIdle());
    EXPECT_EQ (idlePeak, 0.0f);

    // A tone starting mid-block wakes it; a fresh strip hears the same onset and level.
    const int toneAt = 100;
    auto tone = testhelpers::makeSine (440.0, sampleRate, secondsToSamples (0.3), 0.3f);
    std::fill (tone.begin(), tone.begin() + toneAt, 0.0f);
    const auto woken = render (proc, { tone, tone });
    EXPECT_FALSE (proc.isIdle());

    VireoFXStripAudioProcessor fresh;
    switchEverythingOn (fresh); // before preparation: no ramps from the defaults
    prepare (fresh);
    const auto reference = render (fresh, { tone, tone });

    const auto onset = [] (const std::vector<float>& s)
    {
        return (int) (std::find_if (s.begin(), s.end(), [] (float v) { return std::abs (v) >= 1.0e-3f; }) -
                      s.begin());
    };
    EXPECT_NEAR (onset (woken[0]), onset (reference[0]), 2);
    EXPECT_NEAR (20.0 * std::log10 (windowRms (woken[0], 0.0, 0.2)),
                 20.0 * std::log10 (windowRms (reference[0], 0.0, 0.2)), 1.0);
}

// Mix at dry (the bypass too) passes the input as it is without running the chain; turned back up,
// the chain starts from silence: no reverb or echo from before the rest, and no allocation.
TEST (VireoFXStripAudioProcessorTest, DryMixSkipsTheChainAndItRestartsWithoutAnOldTail)
{
    VireoFXStripAudioProcessor proc;
    switchEverythingOn (proc);
    setParam (proc, "VOL", 0.0f);
    prepare (proc);

    const int half = secondsToSamples (0.5);
    render (proc, { testhelpers::makeNoise (half, 0.5f, 31), testhelpers::makeNoise (half, 0.5f, 32) });

    // Dry: once the mix has ramped down the output is the input, sample for sample.
    setParam (proc, "MIX", 0.0f);
    const Channels input{ testhelpers::makeNoise (half, 0.5f, 33), testhelpers::makeNoise (half, 0.5f, 34) };
    const auto dry = render (proc, input);
    for (size_t ch = 0; ch < 2; ++ch)
        for (int i = secondsToSamples (0.2); i < half; ++i)
            ASSERT_EQ (dry[ch][(size_t) i], input[ch][(size_t) i]) << "channel " << ch << " sample " << i;

    // Wet again on silence: nothing comes out.
    setParam (proc, "MIX", 1.0f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    AllocationCounter counter;
    for (int at = 0; at < half; at += blockSize)
    {
        buffer.clear();
        proc.processBlock (buffer, midi);
        peak =
            std::max ({ peak, buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize) });
    }
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_EQ (peak, 0.0f);
}
