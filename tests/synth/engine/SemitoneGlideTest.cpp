#include "synth/engine/SemitoneGlide.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (SemitoneGlide, RunsGiveTheSameFrequenciesAsSampleBySample)
{
    // Glides up and down, no glide, and a start that is not a pitch: runs of 50 samples must give
    // every per-sample frequency exactly and leave the glide where stepping leaves it.
    struct Case
    {
        double start, target, seconds;
    };
    for (const Case c : { Case{ 110.0, 440.0, 0.01 }, Case{ 880.0, 220.0, 0.005 }, Case{ 220.0, 330.0, 0.0 },
                          Case{ 0.0, 330.0, 0.02 }, Case{ 440.0, 440.0, 0.02 } })
    {
        SemitoneGlide run, stepped;
        for (auto* glide : { &run, &stepped })
        {
            glide->prepare (48000.0);
            glide->jumpTo (c.start);
        }

        std::vector<double> frequencies (50);
        for (int block = 0; block < 40; ++block)
        {
            run.processRun (c.target, c.start, c.seconds, frequencies.data(), (int) frequencies.size());
            for (size_t i = 0; i < frequencies.size(); ++i)
                ASSERT_EQ (frequencies[i], stepped.nextSample (c.target, c.start, c.seconds))
                    << c.start << " -> " << c.target << ", block " << block << " sample " << i;
            ASSERT_EQ (run.getFrequency(), stepped.getFrequency());
        }
    }
}
} // namespace
