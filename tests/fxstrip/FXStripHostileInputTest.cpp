// Vireo FX Strip against damaged and hostile input: states that are refused change nothing, values
// that are not finite numbers in range leave their parameters alone, and a sample or a parameter
// that is not a number never stays in the chain: the output is finite in every block and the sound
// is back within a block once the cause is gone.
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include "helpers/HostileInputs.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

std::vector<float> rawValues (VireoFXStripAudioProcessor& proc)
{
    std::vector<float> values;
    for (auto* parameter : proc.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

void setParam (VireoFXStripAudioProcessor& proc, const juce::String& id, float plainValue)
{
    auto* param = proc.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

// Every effect doing something.
void everyEffectOn (VireoFXStripAudioProcessor& proc)
{
    for (const auto& [id, value] : { std::pair{ "CUTOFF", 3000.0f },
                                     { "RESONANCE", 0.8f },
                                     { "DARK", 3.0f },
                                     { "BRIGHT", 3.0f },
                                     { "DRIVEAMT", 5.0f },
                                     { "DELAYAMT", 0.3f },
                                     { "DELAYLENGTH", 0.1f },
                                     { "REVAMT", 0.5f },
                                     { "REVLENGTH", 0.8f },
                                     { "CHORUS", 1.0f },
                                     { "SPEAKER", 1.0f },
                                     { "MIX", 0.9f },
                                     { "VOL", -6.0f } })
        setParam (proc, id, value);
}

// One block of a 220 Hz tone starting at sample `start`; a NaN at `nanAt` when it falls inside. Returns
// the output's peak, or -1 when a sample was not finite.
float processToneBlock (VireoFXStripAudioProcessor& proc, int start, int nanAt = -1, float amplitude = 0.3f)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i,
                              start + i == nanAt
                                  ? notANumber
                                  : amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                  220.0 * (start + i) / sampleRate));
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);

    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = buffer.getSample (ch, i);
            if (!std::isfinite (x))
                return -1.0f;
            peak = std::max (peak, std::abs (x));
        }
    return peak;
}

void prepare (VireoFXStripAudioProcessor& proc)
{
    proc.setRateAndBufferSizeDetails (sampleRate, blockSize);
    proc.prepareToPlay (sampleRate, blockSize);
}

TEST (FXStripHostileInput, StatesAreRefusedOrKeepTheirParameters)
{
    VireoFXStripAudioProcessor source;
    everyEffectOn (source);
    source.editorSize = 0.8f;
    juce::MemoryBlock validBlock;
    source.getStateInformation (validBlock);
    const auto valid = juce::String::fromUTF8 (static_cast<const char*> (validBlock.getData()) + 8,
                                               (int) validBlock.getSize() - 9);

    auto inputs = testhelpers::hostileXml (valid, testhelpers::binaryXmlEnvelope);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::binaryXmlEnvelope))
        inputs.push_back (extreme);
    inputs.push_back ({ "wrong root",
                        testhelpers::binaryXmlEnvelope (valid.replace ("VireoFXStrip", "Parameters")),
                        true });
    inputs.push_back ({ "larger than any state",
                        testhelpers::binaryXmlEnvelope (valid + juce::String::repeatedString (" ", 2 << 20)),
                        true });

    VireoFXStripAudioProcessor proc;
    prepare (proc);
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.label);
        proc.editorSize = 0.6f;
        const auto before = rawValues (proc);
        proc.setStateInformation (input.bytes.getData(), (int) input.bytes.getSize());

        // Refused states change nothing; in the readable ones every value is damaged, and each
        // parameter keeps its value.
        EXPECT_EQ (rawValues (proc), before);
        if (input.refused)
            EXPECT_EQ (proc.editorSize, 0.6f);
        EXPECT_TRUE (proc.editorSize >= VireoFXStripAudioProcessor::minimumEditorSize &&
                     proc.editorSize <= 1.0f)
            << proc.editorSize;
    }

    // The valid state still restores, then a chain full of effects plays finite sound.
    proc.setStateInformation (validBlock.getData(), (int) validBlock.getSize());
    EXPECT_EQ (rawValues (proc), rawValues (source));
    EXPECT_EQ (proc.editorSize, 0.8f);
    for (int block = 0; block < 20; ++block)
        ASSERT_GE (processToneBlock (proc, block * blockSize), 0.0f) << block;
}

TEST (FXStripHostileInput, OutOfRangeAndSizeValuesAreHandledOneByOne)
{
    const auto state = [] (const juce::String& cutoff, const juce::String& size)
    {
        return testhelpers::binaryXmlEnvelope ("<VireoFXStrip SIZE=\"" + size +
                                               "\"><PARAM id=\"CUTOFF\" value=\"" + cutoff +
                                               "\"/><PARAM id=\"MIX\" value=\"0.25\"/></VireoFXStrip>");
    };
    struct Case
    {
        const char* cutoff;
        const char* size;
        float expectedCutoff, expectedSize;
    };
    const Case cases[] = {
        { "2500", "0.75", 2500.0f, 0.75f }, { "nan", "nan", 18000.0f, 0.7f },
        { "1e30", "1e30", 18000.0f, 1.0f }, { "59", "0.1", 18000.0f, 0.5f },
        { "18000", "-3", 18000.0f, 0.5f },  { "60", "inf", 60.0f, 0.7f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cutoff) + " / " + c.size);
        VireoFXStripAudioProcessor proc;
        const auto block = state (c.cutoff, c.size);
        proc.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (proc.apvts.getRawParameterValue ("CUTOFF")->load(), c.expectedCutoff);
        EXPECT_FLOAT_EQ (proc.apvts.getRawParameterValue ("MIX")->load(), 0.25f) << "the good value is taken";
        EXPECT_FLOAT_EQ (proc.editorSize, c.expectedSize);
    }
}

// A host may hand over a NaN sample or set a parameter to a value that is not a number; either way
// the output stays finite, and the sound is back within a block once the cause is gone.
TEST (FXStripHostileInput, NonFiniteSamplesAndParametersNeverStayInTheChain)
{
    VireoFXStripAudioProcessor proc;
    everyEffectOn (proc);
    prepare (proc);

    int start = 0;
    for (int block = 0; block < 40; ++block, start += blockSize)
        ASSERT_GT (processToneBlock (proc, start), 0.0f);

    // A NaN sample in the input.
    EXPECT_GE (processToneBlock (proc, start, start + 17), 0.0f);
    start += blockSize;
    EXPECT_GT (processToneBlock (proc, start), 0.01f) << "sound in the next block";
    start += blockSize;

    // A finite but absurd input (1e30) overflows the recursive units; they are reset, not left at infinity.
    EXPECT_GE (processToneBlock (proc, start, -1, 1.0e30f), 0.0f);
    start += blockSize;
    float peak = 0.0f;
    for (int block = 0; block < 2; ++block, start += blockSize)
    {
        peak = processToneBlock (proc, start);
        ASSERT_GE (peak, 0.0f);
    }
    EXPECT_GT (peak, 0.01f) << "sound again after the overflow";

    // Each parameter in turn holds a NaN for a few blocks, then returns to its value.
    for (auto* parameter : proc.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        SCOPED_TRACE (ranged->paramID);
        auto* value = proc.apvts.getRawParameterValue (ranged->paramID);
        const float kept = value->load();
        value->store (notANumber);
        for (int block = 0; block < 4; ++block, start += blockSize)
            ASSERT_GE (processToneBlock (proc, start), 0.0f) << "block " << block;
        value->store (kept);
        peak = 0.0f;
        for (int block = 0; block < 2; ++block, start += blockSize)
        {
            peak = processToneBlock (proc, start);
            ASSERT_GE (peak, 0.0f);
        }
        EXPECT_GT (peak, 0.01f) << "sound again";
    }
}
} // namespace
