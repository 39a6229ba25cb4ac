// The pump: the internal beat shape ducks by 20 dB on its plateau, depth 0 leaves the signal alone,
// a silent sidechain never ducks, and the gain follows a loud key with the stated attack.
#include "synth/engine/SidechainPump.h"
#include "common/dsp/LFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr float beatHz = 2.0f; // 120 bpm: one beat = 24000 samples

struct PumpRig
{
    PumpRig()
        : beat (std::make_unique<LFO> ((float) rate, beatHz, LFO::customWave))
    {
        const auto shape = SidechainPump::makePumpShape();
        std::copy (shape.begin(), shape.end(), beat->getTable());
        pump.prepare (rate, block);
    }

    // One block of a constant 1.0 signal through the pre stage keyed by the internal shape (or by
    // key when given); returns the output.
    std::vector<float> run (float depth, bool pre, const float* key = nullptr)
    {
        auto* shape = pump.getShapeBuffer();
        for (int i = 0; i < block; ++i)
            shape[i] = 0.1f * beat->nextSample();

        pump.runDetector (key, block, depth);
        std::vector<float> x ((size_t) block, 1.0f);
        pump.processPre (x.data(), block, depth, pre);
        return x;
    }

    SidechainPump pump;
    std::unique_ptr<LFO> beat;
};
} // namespace

TEST (SidechainPump, ShapeHasFloorRisePlateauAndFall)
{
    const auto s = SidechainPump::makePumpShape();
    EXPECT_FLOAT_EQ (s[0], 0.05f);
    EXPECT_FLOAT_EQ (s[107], 0.05f);
    EXPECT_FLOAT_EQ (s[127], 0.9525f);
    EXPECT_FLOAT_EQ (s[128], 1.0f);
    EXPECT_FLOAT_EQ (s[239], 1.0f);
    EXPECT_FLOAT_EQ (s[240], 1.05f);
    EXPECT_NEAR (s[255], 0.1125f, 1.0e-6f);
    EXPECT_FLOAT_EQ (s[256], 0.05f);
}

TEST (SidechainPump, InternalPumpDucks20dBOnThePlateauAtFullDepth)
{
    PumpRig rig;

    // Settle the depth ramp and one full beat, then look at the second beat sample by sample.
    for (int b = 0; b < 50; ++b)
        rig.run (1.0f, true);

    std::vector<float> beatOut;
    for (int b = 0; b < 50; ++b) // one beat = 24000 samples = 50 blocks
    {
        const auto y = rig.run (1.0f, true);
        beatOut.insert (beatOut.end(), y.begin(), y.end());
    }

    // Plateau: points 128..239 of 256 = 12000..22406 samples; allow the 10 ms attack to land.
    for (int i = 14500; i < 22400; i += 100)
        EXPECT_NEAR (20.0f * std::log10 (beatOut[(size_t) i]), -20.0f, 0.05f) << i;

    // The floor (0.05 x 0.1 = -46 dB) stays under the threshold; after the 15 ms release: no ducking.
    for (int i = 6000; i < 10000; i += 100)
        EXPECT_NEAR (beatOut[(size_t) i], 1.0f, 1.0e-3f) << i;
}

TEST (SidechainPump, NoEffectAtZeroDepthInEitherPosition)
{
    for (const bool pre : { true, false })
    {
        PumpRig rig;
        for (int b = 0; b < 20; ++b) // the depth ramps down from 1 over 0.12 s
            rig.run (0.0f, pre);

        for (int b = 0; b < 60; ++b)
            for (const float y : rig.run (0.0f, pre))
                ASSERT_EQ (y, 1.0f);

        std::vector<float> left ((size_t) block, 0.5f), right ((size_t) block, -0.25f);
        rig.pump.processPost (left.data(), right.data(), block, 0.0f, pre);
        EXPECT_EQ (left[100], 0.5f);
        EXPECT_EQ (right[100], -0.25f);

        // The detector keeps following the key meanwhile, so raising the depth ducks at once.
        const std::vector<float> key ((size_t) block, 1.0f);
        for (int b = 0; b < 20; ++b)
            rig.run (0.0f, pre, key.data());
        EXPECT_NEAR (rig.pump.getSmoothedGainDb(), -40.0f, 0.01f);
    }
}

TEST (SidechainPump, SilentSidechainNeverDucks)
{
    PumpRig rig;
    const std::vector<float> silence ((size_t) block, 0.0f);

    for (int b = 0; b < 100; ++b) // two beats: the internal plateau would duck here
        for (const float y : rig.run (1.0f, true, silence.data()))
            ASSERT_EQ (y, 1.0f);
}

TEST (SidechainPump, LoudKeyDucksWithTenMillisecondAttack)
{
    PumpRig rig;
    const std::vector<float> key ((size_t) block, 1.0f); // 0 dB: 40 dB over the threshold

    const auto first = rig.run (1.0f, true, key.data());
    // One time constant (10 ms = 480 samples) reaches 63 % of the -40 dB target.
    EXPECT_NEAR (20.0f * std::log10 (first[block - 1]), -40.0f * (1.0f - std::exp (-1.0f)), 0.3f);

    for (int b = 0; b < 20; ++b)
        rig.run (1.0f, true, key.data());
    EXPECT_NEAR (rig.pump.getSmoothedGainDb(), -40.0f, 0.01f);

    // Post routing: the pre stage hands over to the post stage over 0.12 s.
    for (int b = 0; b < 20; ++b)
        rig.run (1.0f, false, key.data());
    EXPECT_EQ (rig.run (1.0f, false, key.data())[10], 1.0f);

    std::vector<float> left ((size_t) block, 1.0f), right ((size_t) block, 1.0f);
    rig.pump.processPost (left.data(), right.data(), block, 1.0f, false);
    EXPECT_NEAR (left[10], 0.01f, 1.0e-4f);
    EXPECT_EQ (left[10], right[10]);
}

TEST (SidechainPump, BadKeySamplesNeverPoisonTheGain)
{
    PumpRig rig;
    std::vector<float> key ((size_t) block, 0.0f);
    key[3] = std::numeric_limits<float>::quiet_NaN();
    key[7] = std::numeric_limits<float>::infinity();

    for (int b = 0; b < 5; ++b)
        for (const float y : rig.run (1.0f, true, key.data()))
            ASSERT_TRUE (std::isfinite (y));

    const std::vector<float> silence ((size_t) block, 0.0f);
    for (int b = 0; b < 50; ++b)
        rig.run (1.0f, true, silence.data());
    EXPECT_NEAR (rig.run (1.0f, true, silence.data())[0], 1.0f, 1.0e-3f);
}

TEST (SidechainPump, GainsDoNotDependOnTheBlockSize)
{
    // The detector keeps its state between blocks (the smoothed gain, and the last key level and gain
    // it worked out): cutting the same key into other blocks must give the same gains, bit for bit.
    constexpr int length = 48000;
    std::vector<float> bursts ((size_t) length, 0.0f);
    for (int i = 0; i < length; ++i)
    {
        const float level = (i / 6000) % 2 == 0 ? 0.0f : 0.05f * (float) (1 + (i / 12000));
        bursts[(size_t) i] = level * std::sin (0.05f * (float) i);
    }
    std::vector<float> shapeReadings ((size_t) length);
    {
        LFO beat ((float) rate, beatHz, LFO::customWave);
        const auto shape = SidechainPump::makePumpShape();
        std::copy (shape.begin(), shape.end(), beat.getTable());
        for (auto& reading : shapeReadings)
            reading = 0.1f * beat.nextSample();
    }

    struct Case
    {
        const char* what;
        bool sidechain; // bursts on the sidechain, else the pump shape in the shape buffer
        float depth;
    };
    const Case cases[] = {
        { "pump shape, full depth", false, 1.0f },
        { "sidechain bursts, some depth", true, 0.6f },
        { "sidechain bursts, depth 0 (gains unheard)", true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto gainsWithBlocks = [&] (int blockSize)
        {
            SidechainPump pump;
            pump.prepare (rate, blockSize);
            pump.settle (c.depth, true);
            std::vector<float> gains;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = std::min (blockSize, length - start);
                if (!c.sidechain)
                    std::copy_n (shapeReadings.data() + start, n, pump.getShapeBuffer());
                pump.runDetector (c.sidechain ? bursts.data() + start : nullptr, n, c.depth);
                gains.insert (gains.end(), pump.getGains(), pump.getGains() + n);
            }
            gains.push_back (pump.getSmoothedGainDb());
            return gains;
        };

        const auto oneByOne = gainsWithBlocks (1);
        EXPECT_LT (*std::min_element (oneByOne.begin(), oneByOne.end() - 1), c.depth > 0.0f ? 0.5f : 1.1f);
        EXPECT_LT (oneByOne.back(), -1.0f) << "the key never ducked";
        for (int blockSize : { 7, 480, 512 })
        {
            SCOPED_TRACE (blockSize);
            EXPECT_EQ (gainsWithBlocks (blockSize), oneByOne);
        }
    }
}
