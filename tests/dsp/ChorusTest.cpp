#include "common/dsp/StChorusV3Global.h"

#include "helpers/EffectBattery.h"
#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 64;

using Widening = StChorusV3Global::Widening;
using Channels = std::vector<std::vector<float>>;

void render (StChorusV3Global& chorus, Channels& channels)
{
    testhelpers::processInBlocks (channels, blockSize,
                                  [&chorus] (float* const* c, int numChannels, int n)
                                  { chorus.process (c, numChannels, n); });
}

// Delay, in samples, of the strongest output sample after position `from` (the voice's response
// to an impulse there).
int responseDelay (const std::vector<float>& out, int from, int window)
{
    int best = from;
    for (int i = from; i < from + window; ++i)
        if (std::abs (out[(size_t) i]) > std::abs (out[(size_t) best]))
            best = i;
    return best - from;
}

TEST (StChorusV3Test, VoiceBufferHoldsFourteenMilliseconds)
{
    const struct
    {
        float sampleRate;
        int expectedSize;
    } cases[] = { { 44100.0f, 616 }, { 48000.0f, 672 }, { 96000.0f, 1344 }, { 22050.0f, 308 } };

    for (const auto& c : cases)
        EXPECT_EQ (StChorusV3 (c.sampleRate, 1.0f, 0.0f).getBufferSize(), c.expectedSize) << c.sampleRate;
}

TEST (StChorusV3Test, DelaySweepsBetweenPointSevenAndFourPointNineMilliseconds)
{
    // Voice 1: starts at the top of its sweep and falls; one triangle cycle lasts 1 / 0.936 s.
    const float rate = StChorusV3Global::fastRateHz;
    const double increment = 4.0 * rate / sampleRate;
    StChorusV3 voice ((float) sampleRate, 1.0f, (float) increment);
    const double cycle = sampleRate / rate;

    // The triangle after i samples: down from +1 to -1 over half a cycle, then back up.
    auto lfoAt = [&] (double i)
    {
        const double u = std::fmod (increment * i, 4.0);
        return u <= 2.0 ? 1.0 - u : u - 3.0;
    };
    // 0.3 x lfo + 0.4 of the 7 ms modulation time, taken when the impulse is read back out.
    auto delayFor = [&] (double emittedAt)
    {
        double n = 100.0;
        for (int iteration = 0; iteration < 8; ++iteration)
            n = (0.3 * lfoAt (emittedAt + n) + 0.4) * 7.0 * sampleRate * 0.001;
        return n;
    };

    const double probes[] = { 0.0, 0.25, 0.5, 0.75, 1.0 }; // positions in the LFO cycle
    const int length = (int) (cycle * 1.05);
    std::vector<float> in ((size_t) length, 0.0f), out ((size_t) length, 0.0f);
    for (const double p : probes)
        in[(size_t) std::lround (p * cycle)] = 1.0f;
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = voice.process (in[(size_t) i]);

    for (const double p : probes)
    {
        const long at = std::lround (p * cycle);
        EXPECT_NEAR (responseDelay (out, (int) at, 300), delayFor ((double) at), 1.0)
            << "at cycle position " << p;
    }
    // Near the extremes of the sweep: 4.9 ms and 0.7 ms.
    EXPECT_GT (delayFor (0.0), 210.0);
    EXPECT_LT (delayFor ((double) std::lround (0.5 * cycle)), 32.0);
}

TEST (StChorusV3GlobalTest, LevelZeroIsBitExactPassThrough)
{
    for (const auto widening : { Widening::plain, Widening::chaos })
    {
        for (const int numChannels : { 1, 2 })
        {
            StChorusV3Global chorus ((float) sampleRate, widening);
            chorus.setLevel (0.0f);
            chorus.setChaos (1.0f);

            Channels channels;
            for (int ch = 0; ch < numChannels; ++ch)
                channels.push_back (testhelpers::makeNoise (20000, 0.9f, 7 + ch));
            const Channels input = channels;

            render (chorus, channels);
            EXPECT_EQ (channels, input) << numChannels << " channel(s)";
            EXPECT_FALSE (chorus.hasRun());
        }
    }
}

TEST (StChorusV3GlobalTest, LevelChangeCompletesInAboutSixtyMilliseconds)
{
    // The wet signal does not depend on the level, so two choruses fed the same input differ only
    // while their levels differ. The 0.12 s ramp is consumed two steps per frame plus two per block.
    const auto input = testhelpers::makeNoise (3 * 44100, 0.5f, 3);
    const int change = 689 * blockSize; // about one second, on a block boundary

    StChorusV3Global ramping ((float) sampleRate), steady ((float) sampleRate);
    ramping.setLevel (0.5f);
    steady.setLevel (1.0f);

    Channels a{ input, input }, b{ input, input };
    const int total = (int) input.size();
    for (int start = 0; start < total; start += blockSize)
    {
        if (start == change)
            ramping.setLevel (1.0f);
        const int n = std::min (blockSize, total - start);
        float* pa[] = { a[0].data() + start, a[1].data() + start };
        float* pb[] = { b[0].data() + start, b[1].data() + start };
        ramping.process (pa, 2, n);
        steady.process (pb, 2, n);
    }

    const int rampSteps = (int) std::floor (0.12 * sampleRate);
    const int framesToSettle = rampSteps * blockSize / (2 * blockSize + 2);

    auto differs = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
            if (a[0][(size_t) i] != b[0][(size_t) i] || a[1][(size_t) i] != b[1][(size_t) i])
                return true;
        return false;
    };

    EXPECT_TRUE (differs (change + framesToSettle - 2 * blockSize, change + framesToSettle - blockSize));
    EXPECT_FALSE (differs (change + framesToSettle + blockSize, total));
}

TEST (StChorusV3Test, FourVoicesTogetherMatchOneByOne)
{
    // processFour is the per-sample process() of four voices in the lanes of one vector: it must
    // give the same samples and leave the voices where process() would (checked by a second
    // call). In the first set one voice sweeps fast enough to turn at both ends several times (its
    // reads move faster than processFour's stretches allow); in the second every voice sweeps at
    // chorus speeds, one turning at the top within the first stretch and one starting exactly on
    // it. At 2 kHz the rings are shorter than the stretches processFour works in.
    struct Start
    {
        float lfo, increment;
    };
    for (const float rate : { 44100.0f, 2000.0f })
        for (const bool fastVoice : { true, false })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz" << (fastVoice ? ", one fast voice" : ""));
            const float slow = 4.0f * 0.61f / rate;
            const float fast = 4.0f * 0.936f / rate;
            const std::array<Start, 4> starts =
                fastVoice ? std::array<Start, 4>{ { { 1.0f, slow },
                                                    { -1.0f, 3.0f * slow },
                                                    { -0.3f, 0.02f },
                                                    { 0.5f, slow } } }
                          : std::array<Start, 4>{
                                { { 0.995f, fast }, { -0.999f, fast }, { 1.0f, slow }, { 0.2f, slow } }
                            };
            const auto makeVoices = [&starts, rate]
            {
                return std::array<StChorusV3, 4>{ StChorusV3 (rate, starts[0].lfo, starts[0].increment),
                                                  StChorusV3 (rate, starts[1].lfo, starts[1].increment),
                                                  StChorusV3 (rate, starts[2].lfo, starts[2].increment),
                                                  StChorusV3 (rate, starts[3].lfo, starts[3].increment) };
            };
            auto together = makeVoices();
            auto alone = makeVoices();

            std::vector<std::vector<float>> inputs;
            for (long long seed = 11; seed < 15; ++seed)
                inputs.push_back (testhelpers::makeNoise (700, 0.6f, seed));
            juce::HeapBlock<float, true> frames (4 * 700);
            for (const auto& [start, length] :
                 { std::pair<size_t, int>{ 0, 450 }, std::pair<size_t, int>{ 450, 250 } })
                StChorusV3::processFour (together,
                                         { inputs[0].data() + start, inputs[1].data() + start,
                                           inputs[2].data() + start, inputs[3].data() + start },
                                         frames.get() + 4 * start, length);

            for (size_t i = 0; i < 700; ++i)
                for (size_t v = 0; v < 4; ++v)
                    ASSERT_EQ (frames[4 * i + v], alone[v].process (inputs[v][i]))
                        << "voice " << v << ", sample " << i;
        }
}

TEST (StChorusV3GlobalTest, BlocksMatchFrameByFrame)
{
    // With the level settled and one channel (no widening), a block is processFrame() frame by
    // frame; blocks longer than the internal stretch cross its boundaries.
    for (const auto widening : { Widening::plain, Widening::chaos })
    {
        StChorusV3Global byBlock ((float) sampleRate, widening), byFrame ((float) sampleRate, widening);
        for (auto* c : { &byBlock, &byFrame })
        {
            c->setLevel (0.8f);
            c->settle();
        }

        auto blockSamples = testhelpers::makeNoise (1000, 0.6f, 13);
        auto frameSamples = blockSamples;
        for (const auto& [start, length] :
             { std::pair<size_t, int>{ 0, 300 }, std::pair<size_t, int>{ 300, 700 } })
        {
            float* channel[] = { blockSamples.data() + start };
            byBlock.process (channel, 1, length);
        }
        for (auto& sample : frameSamples)
            byFrame.processFrame (&sample, &sample);

        for (size_t i = 0; i < blockSamples.size(); ++i)
            ASSERT_EQ (blockSamples[i], frameSamples[i]) << "sample " << i;
    }
}

TEST (StChorusV3GlobalTest, OneChannelGetsBothVoicePairsAndNoWidening)
{
    // Widening keeps L + R, so a mono buffer must come out as the stereo sum minus one dry copy.
    for (const auto widening : { Widening::plain, Widening::chaos })
    {
        StChorusV3Global mono ((float) sampleRate, widening), stereo ((float) sampleRate, widening);
        for (auto* c : { &mono, &stereo })
            c->setLevel (1.0f);

        const auto input = testhelpers::makeSine (330.0, sampleRate, 30000, 0.7f);
        Channels one{ input }, two{ input, input };
        render (mono, one);
        render (stereo, two);

        double wetEnergy = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            const float expected = two[0][i] + two[1][i] - input[i];
            ASSERT_NEAR (one[0][i], expected, 2.0e-6f) << "sample " << i;
            wetEnergy += (double) (one[0][i] - input[i]) * (one[0][i] - input[i]);
        }
        EXPECT_GT (wetEnergy / (double) input.size(), 0.01) << "the chorus added nothing";
        EXPECT_TRUE (mono.hasRun());
    }
}

TEST (StChorusV3GlobalTest, WetLevelAtFullLevel)
{
    // At 1 kHz each voice passes a sine at 0.896 (its tone low-pass) and the wet chain at 0.963
    // (its low-pass; the DC blockers and high-pass are transparent there). The four voices sweep
    // independently, so over ten seconds their powers add: a mono buffer carries a wet sine of
    // rms 0.396 x sqrt (2) x 0.896 x 0.963 x amplitude.
    constexpr float amplitude = 0.5f;
    const auto input = testhelpers::makeSine (1000.0, sampleRate, 10 * 44100, amplitude);

    StChorusV3Global chorus ((float) sampleRate);
    chorus.setLevel (1.0f);
    Channels one{ input };
    render (chorus, one);

    std::vector<float> wet (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        wet[i] = one[0][i] - input[i];
    const double expected = 0.396 * std::sqrt (2.0) * 0.896 * 0.963 * amplitude;
    EXPECT_NEAR (testhelpers::rms (wet.data() + 44100, (int) wet.size() - 44100), expected, 0.15 * expected);
}

TEST (StChorusV3GlobalTest, WideningSideGainAndChaos)
{
    // Three choruses share one input and level 1: plain widening, chaos widening at 0 and at 1.
    StChorusV3Global plain ((float) sampleRate, Widening::plain);
    StChorusV3Global calm ((float) sampleRate, Widening::chaos);
    StChorusV3Global wild ((float) sampleRate, Widening::chaos);
    for (auto* c : { &plain, &calm, &wild })
        c->setLevel (1.0f);
    wild.setChaos (1.0f);

    const auto left = testhelpers::makeNoise (30000, 0.5f, 11);
    const auto right = testhelpers::makeNoise (30000, 0.5f, 12);
    Channels p{ left, right }, c{ left, right }, w{ left, right };
    render (plain, p);
    render (calm, c);
    render (wild, w);

    // Past both ramps (level 0.12 s and chaos 0.08 s, two steps per frame).
    for (size_t i = 4000; i < left.size(); ++i)
    {
        // Chaos 0 is the plain widening.
        ASSERT_NEAR (c[0][i], p[0][i], 1.0e-6f);
        ASSERT_NEAR (c[1][i], p[1][i], 1.0e-6f);

        // Chaos 1 removes the mid entirely: left and right are opposite.
        ASSERT_EQ (w[0][i], -w[1][i]);

        // Plain: L - R = 1.5 x (L' - R'); chaos 1: L = 0.75 x (L' - R') x (k + 1), k = 2 .. 2.125.
        const float plainSide = p[0][i] - p[1][i];
        if (std::abs (plainSide) > 0.01f)
        {
            const float k = 2.0f * w[0][i] / plainSide - 1.0f;
            ASSERT_GE (k, 2.0f - 1.0e-3f) << "sample " << i;
            ASSERT_LE (k, 2.125f + 1.0e-3f) << "sample " << i;
        }
    }
}

TEST (StChorusV3GlobalTest, WellBehaved)
{
    for (const auto widening : { Widening::plain, Widening::chaos })
    {
        std::unique_ptr<StChorusV3Global> chorus;
        testhelpers::EffectUnderTest unit;
        unit.name = widening == Widening::plain ? "chorus (plain widening)" : "chorus (chaos widening)";
        unit.prepare = [&chorus, widening] (double sr, int, int)
        {
            chorus = std::make_unique<StChorusV3Global> ((float) sr, widening);
            chorus->setLevel (1.0f);
            chorus->setChaos (1.0f);
        };
        unit.process = [&chorus] (float* const* c, int numChannels, int n)
        { chorus->process (c, numChannels, n); };
        testhelpers::expectWellBehavedEffect (unit);
    }
}
} // namespace
