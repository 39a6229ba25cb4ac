// Effect units at a setting that makes them inaudible (reverb amount 0, drive 1, both tone shelves
// at 0 dB) pass their input untouched without working; turned up again they start from silence,
// with nothing left over from before the rest.
#include "common/dsp/DriveStage.h"
#include "common/dsp/Reverb.h"
#include "common/dsp/ToneShelves.h"
#include "helpers/ToneMeasure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Case
{
    const char* name;
    // Prepares a fresh unit and returns its block processor; `audible` switches between the two
    // settings before each block.
    std::function<testhelpers::ChannelProcess (const bool& audible)> make;
};

using Channels = std::vector<std::vector<float>>;

const Case cases[] = {
    { "reverb",
      [] (const bool& audible) -> testhelpers::ChannelProcess
      {
          auto unit = std::make_shared<reverb::ReverbEffect>();
          unit->prepare (sampleRate, blockSize);
          return [unit, &audible] (float* const* c, int channels, int n)
          {
              unit->setCoefficients (0.8f, audible ? 0.5f : 0.0f);
              unit->process (c, channels, n);
          };
      } },
    { "drive",
      [] (const bool& audible) -> testhelpers::ChannelProcess
      {
          auto unit = std::make_shared<DriveStage>();
          unit->prepare (sampleRate, blockSize);
          return [unit, &audible] (float* const* c, int channels, int n)
          {
              unit->setParameters (audible ? 20.0f : DriveStage::minDrive, 0.5f);
              unit->process (c, channels, n);
          };
      } },
    { "tone shelves",
      [] (const bool& audible) -> testhelpers::ChannelProcess
      {
          auto unit = std::make_shared<ToneShelves>();
          unit->prepare (sampleRate, blockSize);
          return [unit, &audible] (float* const* c, int channels, int n)
          {
              unit->setParameters (audible ? 4.0f : 1.0f, audible ? 0.3f : 1.0f);
              unit->process (c, channels, n);
          };
      } },
};
} // namespace

TEST (NeutralSettings, PassTheInputUntouchedAndRestartWithoutAnOldTail)
{
    const int half = (int) (0.5 * sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool audible = true;
        auto process = c.make (audible);

        // Audible on noise: the unit's memory fills.
        Channels loud{ testhelpers::makeNoise (half, 0.5f, 1), testhelpers::makeNoise (half, 0.5f, 2) };
        testhelpers::processInBlocks (loud, blockSize, process);

        // Inaudible on noise: once the ramps are over (0.3 s at most) the output is the input.
        audible = false;
        const Channels input{ testhelpers::makeNoise (half, 0.5f, 3),
                              testhelpers::makeNoise (half, 0.5f, 4) };
        auto passed = input;
        testhelpers::processInBlocks (passed, blockSize, process);
        for (size_t ch = 0; ch < 2; ++ch)
            for (int i = (int) (0.3 * sampleRate); i < half; ++i)
                ASSERT_EQ (passed[ch][(size_t) i], input[ch][(size_t) i])
                    << "channel " << ch << " sample " << i;

        // Audible again on silence: nothing from before the rest comes out.
        audible = true;
        Channels silence (2, std::vector<float> ((size_t) half, 0.0f));
        testhelpers::processInBlocks (silence, blockSize, process);
        EXPECT_EQ (testhelpers::peakLevel (silence[0]), 0.0f);
        EXPECT_EQ (testhelpers::peakLevel (silence[1]), 0.0f);
    }
}
