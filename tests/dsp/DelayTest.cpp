#include "common/dsp/TimeContinuousDelay.h"

#include "helpers/EffectBattery.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int blockSize = 64;
constexpr float feedback = 0.99f;

using Channels = std::vector<std::vector<float>>;

void prepare (TimeContinuousDelay& delay, double sampleRate, float amount, float time,
              int maxBlock = blockSize)
{
    delay.prepareToPlay (sampleRate, maxBlock);
    delay.setAmount (amount);
    delay.setTime (time);
}

void render (TimeContinuousDelay& delay, Channels& channels, int block = blockSize)
{
    testhelpers::processInBlocks (channels, block,
                                  [&delay] (float* const* c, int numChannels, int n)
                                  { delay.process (c, numChannels, n); });
}

// The time follower settles in single precision, so the read delay can rest a few samples from
// the exact time (at most 500 units in the last place of the time: under 3 samples at 1 s).
constexpr long echoWindow = 8;
constexpr double settledDelayTolerance = 3.0;

// Sum and centre of the samples around position `at`. Linear interpolation spreads an echo over
// two neighbours but keeps its sum.
struct Echo
{
    double sum = 0.0, centre = 0.0;
};

Echo echoAround (const std::vector<float>& x, long at, long window = echoWindow)
{
    Echo echo;
    double moment = 0.0;
    for (long i = at - window; i <= at + window; ++i)
    {
        echo.sum += x[(size_t) i];
        moment += (double) x[(size_t) i] * (double) (i - at);
    }
    echo.centre = (double) at + moment / echo.sum;
    return echo;
}

float maxStep (const std::vector<float>& x, int from, int to)
{
    float step = 0.0f;
    for (int i = from + 1; i < to; ++i)
        step = std::max (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
    return step;
}

TEST (TimeContinuousDelayTest, DelayTimeRule)
{
    const struct
    {
        bool synced;
        float syncedLength;
        float freeSeconds;
        float bpm;
        float expected;
    } cases[] = {
        { false, 3.0f, 0.3f, 120.0f, 0.3f },      // free time ignores the tempo
        { true, 1.0f, 0.3f, 120.0f, 0.125f },     // 1/16
        { true, 2.0f, 0.3f, 60.0f, 0.41666666f }, // 1/8t: 5/12 of a beat
        { true, 3.0f, 0.3f, 120.0f, 0.25f },      // 1/8
        { true, 4.0f, 0.3f, 60.0f, 0.75f },       // 1/8D
        { true, 5.0f, 0.3f, 60.0f, 0.8333333f },  // 1/4t: 5/6 of a beat
        { true, 6.0f, 0.3f, 300.0f, 0.2f },       // 1/4
        { true, 7.0f, 0.3f, 60.0f, 1.5f },        // 1/4D
        { true, 8.0f, 0.3f, 20.0f, 6.0f },        // 1/2 at the slowest tempo: the whole memory
        { true, 9.0f, 0.3f, 60.0f, 1.0f },        // outside 1..8: one beat
        { true, 0.0f, 0.3f, 60.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (TimeContinuousDelay::timeFor (c.synced, c.syncedLength, c.freeSeconds, c.bpm),
                         c.expected)
            << "length " << c.syncedLength << " at " << c.bpm << " bpm";

    EXPECT_TRUE (std::isfinite (TimeContinuousDelay::timeFor (true, 6.0f, 0.3f, 0.0f)));
}

TEST (TimeContinuousDelayTest, AmountZeroPassesInputUnchanged)
{
    for (const int numChannels : { 1, 2 })
    {
        TimeContinuousDelay delay;
        prepare (delay, 44100.0, 0.0f, 0.3f);

        Channels channels;
        for (int ch = 0; ch < numChannels; ++ch)
            channels.push_back (testhelpers::makeNoise (44100, 0.9f, 21 + ch));
        const Channels input = channels;

        render (delay, channels);
        EXPECT_EQ (channels, input) << numChannels << " channel(s)";
    }
}

struct EchoCase
{
    const char* name;
    double sampleRate;
    int numChannels;
    bool synced;
    float syncedLength;
    float freeSeconds;
    float bpm;
};

class DelayEchoTest : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P (DelayEchoTest, ImpulseComesBackAfterTheSetTime)
{
    const auto& c = GetParam();
    constexpr float amount = 0.4f;
    const float time = TimeContinuousDelay::timeFor (c.synced, c.syncedLength, c.freeSeconds, c.bpm);
    const long delaySamples = std::lround (time * c.sampleRate);

    TimeContinuousDelay delay;
    prepare (delay, c.sampleRate, amount, time);

    // One second of silence first: the time follower starts at six seconds and needs a moment to
    // settle on shorter times.
    const long warmUp = (long) c.sampleRate;
    const bool secondEchoFits = time < 3.0f;
    const long length = warmUp + (secondEchoFits ? 2 : 1) * delaySamples + 1000;
    Channels channels ((size_t) c.numChannels, std::vector<float> ((size_t) length, 0.0f));
    for (auto& ch : channels)
        ch[(size_t) warmUp] = 1.0f;
    render (delay, channels);

    // Stereo: the level scales both the way in and the way out (3 x amount^2), repeats fall by
    // feedback x amount. One channel: the echo comes out at 1.2 x amount, repeats fall by feedback.
    const bool stereo = c.numChannels == 2;
    const double firstEcho = stereo ? 3.0 * amount * amount : 1.2 * amount;
    const double repeatRatio = stereo ? feedback * amount : feedback;

    for (const auto& out : channels)
    {
        for (long i = warmUp + 1; i < warmUp + delaySamples - echoWindow; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << "early output at " << i - warmUp;

        const auto first = echoAround (out, warmUp + delaySamples);
        EXPECT_NEAR (first.sum, firstEcho, 1.0e-4);
        EXPECT_NEAR (first.centre, (double) (warmUp + delaySamples), settledDelayTolerance);

        if (secondEchoFits)
        {
            const auto second = echoAround (out, warmUp + 2 * delaySamples, 2 * echoWindow);
            EXPECT_NEAR (second.sum, firstEcho * repeatRatio, 1.0e-4);
            // The recirculated signal re-enters the ring one sample after it was read.
            EXPECT_NEAR (second.centre, (double) (warmUp + 2 * delaySamples + 1),
                         2.0 * settledDelayTolerance);
        }
    }
    EXPECT_NEAR (delay.getDelaySamples(), (double) delaySamples, settledDelayTolerance);
}

INSTANTIATE_TEST_SUITE_P (
    TimeContinuousDelayTest, DelayEchoTest,
    ::testing::Values (EchoCase{ "Free250msStereo", 44100.0, 2, false, 1.0f, 0.25f, 120.0f },
                       EchoCase{ "Free1sMonoAt48k", 48000.0, 1, false, 1.0f, 1.0f, 120.0f },
                       EchoCase{ "EighthAt120Bpm", 44100.0, 2, true, 3.0f, 0.05f, 120.0f },
                       EchoCase{ "EighthTripletAt100BpmMono", 44100.0, 1, true, 2.0f, 0.05f, 100.0f },
                       EchoCase{ "HalfAt20BpmIsTheWholeBuffer", 44100.0, 2, true, 8.0f, 0.05f, 20.0f },
                       EchoCase{ "HalfAt20BpmMonoAt48k", 48000.0, 1, true, 8.0f, 0.05f, 20.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (TimeContinuousDelayTest, FullSixSecondsUsesTheWholeBuffer)
{
    TimeContinuousDelay delay;
    prepare (delay, 44100.0, 0.4f, TimeContinuousDelay::timeFor (true, 8.0f, 0.0f, 20.0f));
    Channels channels (2, std::vector<float> (blockSize, 0.0f));
    render (delay, channels);
    EXPECT_EQ (delay.getDelaySamples(), 6.0f * 44100.0f);
    EXPECT_GE (delay.getBufferSize(), 6 * 44100);
}

TEST (TimeContinuousDelayTest, TimeChangeGlidesWithoutClicks)
{
    constexpr double sr = 44100.0;
    TimeContinuousDelay delay;
    prepare (delay, sr, 0.4f, 0.25f);

    const int second = (int) sr;
    const auto sine = testhelpers::makeSine (50.0, sr, 3 * second, 0.5f);
    Channels channels{ sine, sine };

    std::vector<float> delayAtBlockEnd;
    for (int start = 0; start < 3 * second; start += blockSize)
    {
        if (start == (3 * second / 2) / blockSize * blockSize)
            delay.setTime (0.5f);
        float* p[] = { channels[0].data() + start, channels[1].data() + start };
        delay.process (p, 2, std::min (blockSize, 3 * second - start));
        delayAtBlockEnd.push_back (delay.getDelaySamples());
    }

    const int change = (3 * second / 2) / blockSize * blockSize;
    const float steadyStep = maxStep (channels[0], second / 2, change);
    const float glideStep = maxStep (channels[0], change, 3 * second);
    // The echoes bend in pitch while the time moves; a jump of the read position would step by a
    // good part of the echo's amplitude (about 50 times the steady step here).
    EXPECT_LT (glideStep, 5.0f * steadyStep);

    const auto delayAt = [&] (double secondsAfterChange)
    { return delayAtBlockEnd[(size_t) ((change + secondsAfterChange * sr) / blockSize)]; };
    EXPECT_GT (delayAt (0.03), 0.25f * sr + 100.0f) << "the time did not move";
    EXPECT_LT (delayAt (0.03), 0.5f * sr - 1000.0f) << "the time jumped";
    EXPECT_NEAR (delayAt (0.5), 0.5f * sr, 1.5f);
}

TEST (TimeContinuousDelayTest, ClearBuffersFadesToDryClearsAndFadesBack)
{
    constexpr double sr = 44100.0;
    const int second = (int) sr;

    for (const bool inputContinues : { true, false })
    {
        SCOPED_TRACE (inputContinues ? "input continues" : "input stops at the clear");
        TimeContinuousDelay delay;
        prepare (delay, sr, 0.4f, 0.25f);

        const auto sine = testhelpers::makeSine (220.0, sr, 4 * second, 0.5f);
        Channels channels{ sine, sine };
        if (!inputContinues)
            for (auto& ch : channels)
                std::fill (ch.begin() + second, ch.end(), 0.0f);
        const Channels input = channels;

        for (int start = 0; start < 4 * second; start += blockSize)
        {
            if (start == second / blockSize * blockSize)
                delay.clearBuffers();
            float* p[] = { channels[0].data() + start, channels[1].data() + start };
            delay.process (p, 2, std::min (blockSize, 4 * second - start));
        }

        const int call = second / blockSize * blockSize;
        auto largestDifference = [&] (double fromSeconds, double toSeconds)
        {
            float diff = 0.0f;
            for (int i = call + (int) (fromSeconds * sr); i < call + (int) (toSeconds * sr); ++i)
                diff = std::max (diff, std::abs (channels[0][(size_t) i] - input[0][(size_t) i]));
            return diff;
        };

        // Largest departure from the dry input beyond the given fraction of the input's own level.
        auto largestDeparture = [&] (double fromSeconds, double toSeconds, float fraction)
        {
            float worst = 0.0f;
            for (int i = call + (int) (fromSeconds * sr); i < call + (int) (toSeconds * sr); ++i)
            {
                const float x = input[0][(size_t) i];
                worst = std::max (worst, std::abs (channels[0][(size_t) i] - x) - fraction * std::abs (x));
            }
            return worst;
        };

        EXPECT_GT (largestDifference (-0.5, 0.0), 0.1f) << "no echoes before the clear";

        if (inputContinues)
        {
            // Dry within the level's 0.03 s ramp; the cleared path resumes after the 0.33 s fade
            // and only the new input comes back, one delay time later. While the cross-fade runs
            // the wet gain is read once more per block than the dry gain, so the sum of the two
            // dips by up to 1.5 %; nothing else may differ from the input.
            EXPECT_LT (largestDeparture (0.05, 0.55, 0.016f), 1.0e-6f);
            EXPECT_GT (largestDifference (1.0, 3.0), 0.1f) << "the echoes did not return";
        }
        else
        {
            // Nothing of the old echoes may ever come back.
            EXPECT_EQ (largestDifference (0.05, 3.0), 0.0f);
        }
    }
}

TEST (TimeContinuousDelayTest, GoingIdleLeavesTheInputAloneAndResumes)
{
    constexpr double sr = 44100.0;
    const int second = (int) sr;

    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (std::to_string (numChannels) + " channel(s)");
        TimeContinuousDelay delay;
        prepare (delay, sr, 0.4f, 0.25f);

        const auto sine = testhelpers::makeSine (220.0, sr, 3 * second, 0.5f);
        Channels channels ((size_t) numChannels, sine);
        const int off = second / blockSize * blockSize;
        const int on = 2 * second / blockSize * blockSize;

        for (int start = 0; start < 3 * second; start += blockSize)
        {
            if (start == off)
                delay.setAmount (0.0f);
            if (start == on)
                delay.setAmount (0.4f);
            std::vector<float*> p;
            for (auto& ch : channels)
                p.push_back (ch.data() + start);
            delay.process (p.data(), numChannels, std::min (blockSize, 3 * second - start));
        }

        auto largestDifference = [&] (int from, int to)
        {
            float diff = 0.0f;
            for (int i = from; i < to; ++i)
                diff = std::max (diff, std::abs (channels[0][(size_t) i] - sine[(size_t) i]));
            return diff;
        };

        // Past the level's 0.03 s ramp the idle delay returns its input untouched ...
        EXPECT_EQ (largestDifference (off + (int) (0.05 * sr), on), 0.0f);
        // ... and the echoes are back once the level returns.
        EXPECT_GT (largestDifference (on + (int) (0.3 * sr), 3 * second), 0.05f);
    }
}

TEST (TimeContinuousDelayTest, ResetSilencesTheMemory)
{
    TimeContinuousDelay delay;
    prepare (delay, 44100.0, 0.4f, 0.1f);
    Channels loud{ testhelpers::makeNoise (44100, 0.8f, 5), testhelpers::makeNoise (44100, 0.8f, 6) };
    render (delay, loud);

    delay.reset();
    Channels silence (2, std::vector<float> (44100, 0.0f));
    render (delay, silence);
    EXPECT_EQ (testhelpers::peakLevel (silence[0]), 0.0f);
    EXPECT_EQ (testhelpers::peakLevel (silence[1]), 0.0f);
}

TEST (TimeContinuousDelayTest, BlocksLongerThanPreparedMatchPreparedBlocks)
{
    TimeContinuousDelay shortBlocks, longBlocks;
    prepare (shortBlocks, 44100.0, 0.3f, 0.05f, 256);
    prepare (longBlocks, 44100.0, 0.3f, 0.05f, 256);

    Channels a{ testhelpers::makeNoise (16384, 0.5f, 8), testhelpers::makeNoise (16384, 0.5f, 9) };
    Channels b = a;
    render (shortBlocks, a, 256);
    render (longBlocks, b, 4096);
    EXPECT_EQ (a, b);
}

TEST (TimeContinuousDelayTest, EchoIsTheSameWhateverTheBlockSize)
{
    // With a steady level the echo is worked out sample by sample or, when a block's reads cannot
    // reach its own writes, read first and written afterwards. The time starts at six seconds (reads
    // wrapping round the ring's end; the first block holds the set time, so starting at the follower's
    // own six seconds keeps that block alike for every size), then moves on block boundaries common to
    // all sizes down to delays shorter than some of the blocks below, so each block size takes both
    // ways at different moments; the result must not differ by a single bit.
    constexpr double sr = 48000.0;
    constexpr int length = 2 * 48000;
    struct TimeChange
    {
        int at;
        float seconds;
    };
    const TimeChange changes[] = { { 0, 6.0f }, { 16384, 0.004f }, { 32768, 0.03f }, { 65536, 0.002f } };
    const Channels input{ testhelpers::makeNoise (length, 0.5f, 21),
                          testhelpers::makeNoise (length, 0.5f, 22) };

    const auto renderWithBlocks = [&] (int block)
    {
        TimeContinuousDelay delay;
        prepare (delay, sr, 0.5f, changes[0].seconds, block);
        Channels channels = input;
        for (int start = 0; start < length; start += block)
        {
            for (const auto& change : changes)
                if (change.at == start)
                    delay.setTime (change.seconds);
            float* p[] = { channels[0].data() + start, channels[1].data() + start };
            delay.process (p, 2, std::min (block, length - start));
        }
        return channels;
    };

    const auto oneByOne = renderWithBlocks (1);
    EXPECT_GT (testhelpers::peakLevel (oneByOne[0]), 1.0f) << "no echo to compare";
    for (int block : { 4, 32, 128, 512 })
    {
        SCOPED_TRACE (block);
        const auto blocked = renderWithBlocks (block);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto firstDifference =
                std::mismatch (blocked[ch].begin(), blocked[ch].end(), oneByOne[ch].begin()).first;
            EXPECT_EQ (firstDifference, blocked[ch].end())
                << "channel " << ch << " differs from sample " << (firstDifference - blocked[ch].begin());
        }
    }
}

TEST (TimeContinuousDelayTest, WellBehaved)
{
    TimeContinuousDelay delay;
    testhelpers::EffectUnderTest unit;
    unit.name = "delay";
    unit.prepare = [&delay] (double sr, int block, int) { prepare (delay, sr, 0.4f, 0.3f, block); };
    unit.process = [&delay] (float* const* c, int numChannels, int n) { delay.process (c, numChannels, n); };
    unit.reset = [&delay] { delay.reset(); };
    // One channel recirculates at 0.99 whatever the level, so noise piles up over two seconds.
    unit.outputBound = 20.0f;
    testhelpers::expectWellBehavedEffect (unit);
}
} // namespace
