#include "synth/ParameterList.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterList, LearnListPutsFilterFirst)
{
    EXPECT_EQ (iParametri[0], "FILTERFREQ");
    EXPECT_EQ (iParametri[1], "FILTERRES");
    EXPECT_EQ (iParametri[2], "OSC1WAVETYPE");
}
