#include "common/dsp/SmallRoom.h"

#include "helpers/ToneMeasure.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The framework reverb set once to the same controls and settled is the definition of the room.
TEST (SmallRoomTest, MatchesTheSettledFrameworkReverbBitForBit)
{
    struct Case
    {
        const char* name;
        SmallRoom::Settings settings;
        double sampleRate;
        int blockSize;
    };
    SmallRoom::Settings speakerRoom;
    speakerRoom.roomSize = 0.001f;
    speakerRoom.damping = 1.0f;
    speakerRoom.wetLevel = 0.02f;
    speakerRoom.dryLevel = 0.5f;
    speakerRoom.width = 1.0f;
    SmallRoom::Settings bigRoom;
    bigRoom.roomSize = 0.9f;
    bigRoom.damping = 0.2f;
    bigRoom.wetLevel = 0.6f;
    bigRoom.dryLevel = 0.3f;
    bigRoom.width = 0.4f;

    // Blocks shorter and longer than the shortest delay, uneven ones, and rates that change every
    // delay length.
    const Case cases[] = {
        { "speaker room", speakerRoom, 48000.0, 512 },  { "speaker room", speakerRoom, 44100.0, 32 },
        { "speaker room", speakerRoom, 96000.0, 1000 }, { "big room", bigRoom, 48000.0, 333 },
        { "big room", bigRoom, 22050.0, 4096 },         { "big room", bigRoom, 192000.0, 1 }
    };

    const auto left = testhelpers::makeNoise (30000, 0.9f, 11);
    const auto right = testhelpers::makeNoise (30000, 0.9f, 12);

    for (const auto& c : cases)
    {
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << c.name << ", " << c.sampleRate << " Hz, blocks of "
                                               << c.blockSize << (stereo ? ", stereo" : ", mono"));
            juce::Reverb::Parameters p;
            p.roomSize = c.settings.roomSize;
            p.damping = c.settings.damping;
            p.wetLevel = c.settings.wetLevel;
            p.dryLevel = c.settings.dryLevel;
            p.width = c.settings.width;
            p.freezeMode = 0.0f;
            juce::Reverb reference;
            reference.setParameters (p);
            reference.setSampleRate (c.sampleRate);

            SmallRoom room (c.settings);
            room.prepare (c.sampleRate);

            auto expectedL = left, expectedR = right, gotL = left, gotR = right;
            for (size_t start = 0; start < left.size(); start += (size_t) c.blockSize)
            {
                const int n = (int) std::min ((size_t) c.blockSize, left.size() - start);
                if (stereo)
                {
                    reference.processStereo (expectedL.data() + start, expectedR.data() + start, n);
                    room.processStereo (gotL.data() + start, gotR.data() + start, n);
                }
                else
                {
                    reference.processMono (expectedL.data() + start, n);
                    room.processMono (gotL.data() + start, n);
                }
            }

            ASSERT_EQ (gotL, expectedL);
            ASSERT_EQ (gotR, expectedR);
        }
    }
}

TEST (SmallRoomTest, ResetEmptiesTheRoom)
{
    SmallRoom room (SmallRoom::Settings{});
    room.prepare (48000.0);
    auto loud = testhelpers::makeNoise (5000, 1.0f, 3);
    room.processMono (loud.data(), (int) loud.size());
    room.reset();

    // Only the dry part is left: silence in, silence out; an impulse comes straight through at the
    // dry gain before any delay can answer.
    std::vector<float> silence (20000, 0.0f);
    room.processMono (silence.data(), (int) silence.size());
    for (float x : silence)
        ASSERT_EQ (x, 0.0f);

    std::vector<float> click (200, 0.0f);
    click[0] = 1.0f;
    room.processMono (click.data(), (int) click.size());
    EXPECT_EQ (click[0], 0.4f * 2.0f);
    for (size_t i = 1; i < click.size(); ++i)
        ASSERT_EQ (click[i], 0.0f) << i;
}
// A host may prepare the room again at another rate after it has played (a project moved from 96 kHz
// to 44.1 kHz, a validator walking through rates). Every line then has another length: the room must
// start over exactly like a room prepared at the new rate for the first time, never reading or writing
// at the old lines' positions.
TEST (SmallRoomTest, PreparedAgainAtAnyRateItPlaysLikeANewRoom)
{
    const std::pair<double, double> rates[] = {
        { 96000.0, 44100.0 }, { 192000.0, 22050.0 }, { 44100.0, 96000.0 }, { 48000.0, 48000.0 }
    };
    const auto played = testhelpers::makeNoise (40000, 0.9f, 21);
    const auto left = testhelpers::makeNoise (20000, 0.9f, 22);
    const auto right = testhelpers::makeNoise (20000, 0.9f, 23);

    for (const auto& [before, after] : rates)
    {
        SCOPED_TRACE (::testing::Message() << before << " Hz, then " << after << " Hz");
        SmallRoom reused (SmallRoom::Settings{});
        reused.prepare (before);
        // Uneven blocks leave every line's position somewhere along its whole length.
        auto warmUp = played;
        for (size_t start = 0; start < warmUp.size(); start += 997)
            reused.processMono (warmUp.data() + start, (int) std::min ((size_t) 997, warmUp.size() - start));
        reused.prepare (after);

        SmallRoom fresh (SmallRoom::Settings{});
        fresh.prepare (after);

        auto gotL = left, gotR = right, expectedL = left, expectedR = right;
        for (size_t start = 0; start < left.size(); start += 32)
        {
            const int n = (int) std::min ((size_t) 32, left.size() - start);
            reused.processStereo (gotL.data() + start, gotR.data() + start, n);
            fresh.processStereo (expectedL.data() + start, expectedR.data() + start, n);
        }
        ASSERT_EQ (gotL, expectedL);
        ASSERT_EQ (gotR, expectedR);
    }
}
} // namespace
