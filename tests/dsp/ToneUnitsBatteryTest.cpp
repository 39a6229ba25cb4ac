// The common checks every front-of-chain unit goes through: silence stays silent, loud input gives
// finite, bounded output before and after reset(), on one and on two channels.
#include "common/dsp/DriveStage.h"
#include "common/dsp/HiLowCut.h"
#include "common/dsp/ResonantLowpass.h"
#include "common/dsp/SpeakerEmulation.h"
#include "common/dsp/ToneShelves.h"
#include "helpers/AllocationCounter.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// Every unit is prepared with this maximum block size, and both run and the heap test process in
// it; it is 10 ms at 48 kHz.
constexpr int blockSize = 480;

// One unit at demanding settings behind a uniform face.
struct Unit
{
    virtual ~Unit() = default;
    // The channel count matters only to the units whose prepare takes one, HiLowCut and the
    // speaker; the other wrappers ignore it.
    virtual void prepare (int numChannels) = 0;
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;
    virtual void reset() = 0;
};

struct Drive : Unit
{
    DriveStage unit;
    void prepare (int) override
    {
        // Prepared first and given its parameters after; the ToneShelves wrapper below sets its
        // parameters before prepare.
        unit.prepare (sampleRate, blockSize);
        unit.setParameters (30.0f, 1.0f);
    }
    void process (float* const* c, int n, int len) override { unit.process (c, n, len); }
    void reset() override { unit.reset(); }
};

struct Shelves : Unit
{
    ToneShelves unit;
    void prepare (int) override
    {
        unit.setParameters (10.0f, 10.0f);
        unit.prepare (sampleRate, blockSize);
    }
    void process (float* const* c, int n, int len) override { unit.process (c, n, len); }
    void reset() override { unit.reset(); }
};

struct BandLimiter : Unit
{
    HiLowCut unit;
    void prepare (int numChannels) override
    {
        // Built from the rate, the block size and the channel count. No parameters are set, so the
        // unit runs at its own defaults.
        unit.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    }
    void process (float* const* c, int n, int len) override { unit.process (c, n, len); }
    void reset() override { unit.reset(); }
};

struct Lowpass : Unit
{
    ResonantLowpass unit;
    void prepare (int) override
    {
        unit.prepare (sampleRate, blockSize);
        unit.setParameters (2000.0f, 0.93f);
    }
    void process (float* const* c, int n, int len) override { unit.process (c, n, len); }
    void reset() override { unit.reset(); }
};

struct Speaker : Unit
{
    SpeakerEmulation unit;
    explicit Speaker (SpeakerEmulation::Variant v)
        : unit (v)
    {
    }
    void prepare (int numChannels) override
    {
        // Switched on before prepare, so every check runs with the cabinet in the chain.
        unit.setSwitch (1.0f);
        unit.prepare (sampleRate, blockSize, numChannels);
    }
    void process (float* const* c, int n, int len) override { unit.process (c, n, len); }
    void reset() override { unit.reset(); }
};

struct Case
{
    // Also becomes the test's name suffix, so it holds only letters and digits.
    std::string name;
    // A factory, so each test and each channel count gets a new unit with fresh state.
    std::function<std::unique_ptr<Unit>()> make;
    float bound; // largest output for full-scale input
};

const std::vector<Case>& cases()
{
    // Built once, on the first call, so the returned reference stays valid for ValuesIn and for
    // the test names. For the shelves, 10 × 0.316 ≈ 3.16 sits below their 4.0 bound.
    static const std::vector<Case> all{
        { "DriveStage", [] { return std::make_unique<Drive>(); }, 1.3f },
        // Dark and Bright at 10: +20 dB at the extremes, compensated by 0.32.
        { "ToneShelves", [] { return std::make_unique<Shelves>(); }, 4.0f },
        { "HiLowCut", [] { return std::make_unique<BandLimiter>(); }, 2.0f },
        { "ResonantLowpass", [] { return std::make_unique<Lowpass>(); }, 1.0f },
        { "SpeakerSynth", [] { return std::make_unique<Speaker> (SpeakerEmulation::Variant::synth); }, 2.5f },
        { "SpeakerFxStrip", [] { return std::make_unique<Speaker> (SpeakerEmulation::Variant::fxStrip); },
          2.5f },
    };
    return all;
}

void run (Unit& unit, std::vector<std::vector<float>>& channels)
{
    // Every channel goes through in 480-sample blocks, so no call exceeds the size the unit was
    // prepared for.
    testhelpers::processInBlocks (channels, blockSize,
                                  [&] (float* const* c, int n, int len) { unit.process (c, n, len); });
}

class ToneUnitsBatteryTest : public ::testing::TestWithParam<Case>
{
};

TEST_P (ToneUnitsBatteryTest, SilenceStaysSilent)
{
    for (int numChannels : { 1, 2 })
    {
        auto unit = GetParam().make();
        unit->prepare (numChannels);
        // One second of zeros on each channel; the output only has to stay under 1e-6, not be
        // exactly zero.
        std::vector<std::vector<float>> channels ((size_t) numChannels,
                                                  std::vector<float> ((size_t) sampleRate, 0.0f));
        run (*unit, channels);
        for (const auto& ch : channels)
            EXPECT_LT (testhelpers::peakLevel (ch), 1e-6f) << numChannels << " ch";
    }
}

TEST_P (ToneUnitsBatteryTest, LoudInputStaysFiniteAndBoundedAcrossReset)
{
    for (int numChannels : { 1, 2 })
    {
        auto unit = GetParam().make();
        unit->prepare (numChannels);

        // The second pass runs on the same unit after reset(), so a reset that leaves the unit
        // unusable shows up there.
        for (int pass = 0; pass < 2; ++pass)
        {
            std::vector<std::vector<float>> channels;
            for (int ch = 0; ch < numChannels; ++ch)
                channels.push_back (testhelpers::makeNoise ((int) sampleRate / 2, 1.0f, 7 + ch));
            run (*unit, channels);

            for (const auto& ch : channels)
            {
                EXPECT_TRUE (testhelpers::allFinite (ch)) << numChannels << " ch, pass " << pass;
                EXPECT_LE (testhelpers::peakLevel (ch), GetParam().bound)
                    << numChannels << " ch, pass " << pass;
            }
            unit->reset();
        }
    }
}

TEST_P (ToneUnitsBatteryTest, ProcessingNeverTouchesTheHeap)
{
    for (int numChannels : { 1, 2 })
    {
        auto unit = GetParam().make();
        unit->prepare (numChannels);
        std::vector<std::vector<float>> channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.push_back (testhelpers::makeNoise ((int) sampleRate / 4, 0.5f, 3 + ch));
        std::vector<float*> pointers;
        for (auto& ch : channels)
            pointers.push_back (ch.data());

        // Created only after the buffers and pointers exist, so building them is not counted. The
        // processing loop and reset() both fall inside its span.
        AllocationCounter counter;
        // 12000 samples in 480-sample blocks make exactly 25 calls, and the pointers are moved on
        // by hand between them.
        for (int start = 0; start + blockSize <= (int) sampleRate / 4; start += blockSize)
        {
            unit->process (pointers.data(), numChannels, blockSize);
            for (auto& p : pointers)
                p += blockSize;
        }
        unit->reset();
        EXPECT_EQ (counter.getCount(), 0) << numChannels << " ch";
    }
}

// Tests are named after Case::name, as in
// Units/ToneUnitsBatteryTest.SilenceStaysSilent/DriveStage.
INSTANTIATE_TEST_SUITE_P (Units, ToneUnitsBatteryTest, ::testing::ValuesIn (cases()),
                          [] (const auto& testInfo) { return testInfo.param.name; });
} // namespace
