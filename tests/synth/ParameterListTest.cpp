// The parameter set is a contract with hosts and preset files: IDs, host order, learn numbers, ranges
// and choice texts must never drift. These tests pin them through the processor's real tree.
#include "synth/ParameterList.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter: where the host sees it, what it is called, its plain range and default,
// and its learn number.
struct Expected
{
    int hostIndex;
    const char* id;
    const char* name;
    float start, end, defaultValue; // for choices: 0, number of choices - 1, default index
    // The parameter's position in iParametri, checked against the ID.
    int learnIndex;
};

// Host order, display names, plain ranges and defaults, learn numbers.
const Expected expectedTable[] = {
    { 0, "OSC1WAVETYPE", "OSC1 Wave", 0, 4, 3, 2 },
    { 1, "OSC2WAVETYPE", "OSC2 Wave", 0, 4, 2, 3 },
    { 2, "OSCMIX", "XFade", 0, 1, 1, 4 },
    { 3, "DETUNERANGE", "Mode Pitch", 0, 1, 0, 5 },
    { 4, "FEET", "OSC1 Oct", 0, 3, 2, 6 },
    { 5, "FEET2", "OSC2 Oct", 0, 3, 2, 7 },
    { 6, "MODDEST", "Target LFO", 0, 1, 0, 8 },
    { 7, "GLIDEMOD", "Gliss", 0, 1, 0, 9 },
    { 8, "PITCHBEND", "OSC1 Pitch", -1, 1, 0, 10 },
    { 9, "LFOFREQ", "LFO SPD", 0.3f, 4, 0.3f, 11 },
    { 10, "LFOMOD", "LFO Depth", 0, 1, 0, 12 },
    { 11, "PWMMOD", "SPD PWM", 0.2f, 4.5f, 0.2f, 13 },
    { 12, "DETUNE", "OSC2 Pitch", -1, 1, 0, 14 },
    { 13, "FM", "FM", 0, 1, 0.5f, 15 },
    { 14, "ATTACK", "Attack", 0.015f, 3.2f, 0.015f, 16 },
    { 15, "DECAY", "Decay", 0.02f, 18, 0.02f, 17 },
    { 16, "SUSTAIN", "Sustain", 0.00001f, 1, 1, 18 },
    { 17, "RELEASE", "Release", 0.034f, 10, 0.034f, 19 },
    { 18, "SNAP", "Attack Sync", 0, 1, 0, 20 },
    { 19, "DRIVE", "Drive Amount", 1, 30, 1, 21 },
    { 20, "VOLUME", "Output", -192, 4.765f, 0, 22 },
    { 21, "MONOPOLYSLIDER", "Mono/Poly", 0, 1, 1, 23 },
    { 22, "FILTERFREQ", "Filter Cutoff", 60, 18000, 18000, 0 },
    { 23, "FILTERRES", "Filter Resonance", 0, 1, 0, 1 },
    { 24, "FILTEREG", "Filter EG Depth", 0, 1, 0, 24 },
    { 25, "SLOPE", "Key Follow", 0, 1, 0, 25 },
    { 26, "VCFZ", "Sidechain Amount", 0, 1, 0, 26 },
    { 27, "TIMINGZ", "Sidechain Routing", 0, 1, 1, 27 },
    { 28, "BASSBOOST", "Dark", 0.1f, 10, 1, 28 },
    { 29, "HIGHBOOST", "Bright", 0.1f, 10, 1, 29 },
    { 30, "DRIFTAMNT", "Battery", 0, 1, 1, 30 },
    { 31, "FXAMNT", "Delay Amount", 0, 0.4f, 0, 31 },
    { 32, "REVAMNT", "Reverb Amount", 0, 0.8f, 0, 32 },
    { 33, "CONVAMNT", "Speaker", 0, 1, 0, 33 },
    { 34, "DRIVEONOFF", "Mode Drive", 0, 1, 1, 34 },
    { 35, "CHORUS", "Chorus", 0, 1, 0, 35 },
    { 36, "DELAYSYNC", "Delay Sync", 0, 1, 0, 36 },
    { 37, "DELAYTIME", "Delay Time Sync'd", 1, 8, 1, 37 },
    { 38, "DELAYTIMEC", "Delay Time Free", 0.05f, 1, 0.05f, 38 },
    { 39, "REVTIME", "Reverb Length", 0.25f, 1, 0.25f, 39 },
    { 40, "DETUNE2", "Pitch OSC2", -1, 1, 0, 40 },
    { 41, "RATES", "LFO Rate Sync'd", 1, 6, 1, 41 },
    { 42, "SYNCLFO", "LFO Sync", 0, 1, 0, 42 },
    { 43, "XFADEMOD", "xFade Modulation", 0, 1, 0, 43 },
    { 44, "ATTACKS", "Attack Sync'd", 1, 10, 1, 44 },
};

// Each test gets a newly constructed processor and reads its real parameter tree.
class ParameterListTest : public ::testing::Test
{
protected:
    TestSynthAudioProcessor processor;

    // Looks a parameter up by ID and records a failure naming the ID if none exists.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

TEST_F (ParameterListTest, HostOrderNamesRangesDefaultsAndLearnNumbers)
{
    const auto& params = processor.getParameters();
    // The table has 45 rows, so a parameter added or removed shows up here first.
    ASSERT_EQ (params.size(), 45);

    for (const auto& e : expectedTable)
    {
        SCOPED_TRACE (e.id);
        // The table's host index is the position in the processor's list, and it must also be the
        // index the parameter reports.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[e.hostIndex]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getParameterIndex(), e.hostIndex);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        // The default is checked twice: mapped through the range, and as the raw value the tree
        // holds.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 1e-6f);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (e.id)->load(), e.defaultValue, 1e-6f);

        // The learn order differs from host order: FILTERFREQ (host 22) and FILTERRES (host 23)
        // take learn numbers 0 and 1, host parameters 0 to 21 move up by two (OSC1WAVETYPE is
        // learn 2), and host 24 onward keep their own index.
        EXPECT_EQ (iParametri[(size_t) e.learnIndex], e.id);
    }
}

TEST_F (ParameterListTest, ChoiceTextsAndIndices)
{
    struct ChoiceCase
    {
        const char* id;
        juce::StringArray texts;
    };
    const ChoiceCase cases[] = {
        { "OSC1WAVETYPE", { "PWM", "Pulse", "Square", "Saw", "Tri" } },
        { "OSC2WAVETYPE", { "Noise", "Pulse", "Square", "Saw", "Tri" } },
        { "DETUNERANGE", { "+/-1 semitone", "+/-1 oct" } },
        { "FEET", { "32", "16", "8", "4" } },
        { "FEET2", { "32", "16", "8", "4" } },
        { "MODDEST", { "Filter", "OSC1" } },
        { "SNAP", { "Off", "On" } },
        { "MONOPOLYSLIDER", { "Mono", "Poly" } },
        { "SLOPE", { "Off", "On" } },
        { "TIMINGZ", { "Post", "Pre" } },
        { "CONVAMNT", { "Off", "On" } },
        { "DRIVEONOFF", { "OD", "Circuit" } },
        { "CHORUS", { "Off", "On" } },
        { "DELAYSYNC", { "Off", "On" } },
        { "SYNCLFO", { "Off", "On" } },
        { "XFADEMOD", { "Off", "On" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The cast fails for a parameter that is not a choice.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (c.id));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices, c.texts);
    }

    // A choice reads as its index: "Saw" is 3 on both oscillators, "Noise" is 0.
    param ("OSC2WAVETYPE").setValueNotifyingHost (param ("OSC2WAVETYPE").convertTo0to1 (0.0f));
    // OSC1WAVETYPE keeps its default of index 3, Saw.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("OSC1WAVETYPE")->load(), 3.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("OSC2WAVETYPE")->load(), 0.0f);
    // Moving OSC2WAVETYPE to index 3 selects Saw there too, read back as the plain value 3.
    param ("OSC2WAVETYPE").setValueNotifyingHost (param ("OSC2WAVETYPE").convertTo0to1 (3.0f));
    EXPECT_EQ (processor.apvts.getRawParameterValue ("OSC2WAVETYPE")->load(), 3.0f);
}

// Parameters with a step or skew in their range.
TEST_F (ParameterListTest, SnappingAndSkew)
{
    struct SnapCase
    {
        const char* id;
        float requested, expected;
    };
    const SnapCase cases[] = {
        { "DETUNE", 0.05f, 1.0f / 12.0f },
        { "RATES", 2.4f, 2.0f },
        { "ATTACKS", 3.6f, 4.0f },
        { "DELAYTIME", 7.7f, 8.0f },
        { "PITCHBEND", 0.123f, 0.12f },
        { "FILTEREG", 0.456f, 0.46f },
    };
    // A requested plain value goes through convertTo0to1 and is rounded to the range's nearest
    // step: 0.123 becomes 0.12, 2.4 becomes 2, and 0.05 on DETUNE becomes 1/12, which is nearer
    // than 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (c.id);
        p.setValueNotifyingHost (p.convertTo0to1 (c.requested));
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.expected, 1e-5f);
    }

    // The reverb length is the one symmetric skew that bends the travel: the centre of the travel is
    // the centre of the range, and the halves are bent away from linear.
    auto& rev = param ("REVTIME");
    // The range runs from 0.25 to 1, so the centre of the travel maps to 0.625.
    EXPECT_NEAR (rev.convertFrom0to1 (0.5f), 0.625f, 1e-6f);
    const float quarter = rev.convertFrom0to1 (0.25f);
    // With skew 0.66 the quarter point works out at 0.625 − 0.375 × 0.5^(1/0.66), about 0.625 −
    // 0.131 = 0.494.
    const float expectedQuarter = 0.625f - 0.375f * std::pow (0.5f, 1.0f / 0.66f);
    EXPECT_NEAR (quarter, expectedQuarter, 1e-5f);
    EXPECT_GT (quarter, 0.4375f + 0.03f); // a linear mapping would give 0.4375
    // The three-quarter point lies as far above the centre as the quarter point lies below it.
    EXPECT_NEAR (rev.convertFrom0to1 (0.75f) - 0.625f, 0.625f - quarter, 1e-5f);

    // Skewed singles: the drive's skew 12 puts almost all of the travel near full battery.
    EXPECT_NEAR (param ("DRIFTAMNT").convertFrom0to1 (0.5f), std::pow (0.5f, 1.0f / 12.0f), 1e-6f);
}
