#pragma once

#include "common/Global.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace testhelpers
{
// Every preset of the eight stock packs below `presetRoot`, pack by pack in the packs' order and
// sorted by name within a pack.
inline std::vector<juce::File> factoryPresetFiles (const juce::File& presetRoot)
{
    std::vector<juce::File> files;
    for (int i = 0; i < 8; ++i)
    {
        auto pack = presetRoot.getChildFile (Global::stockPacks[i])
                        .findChildFiles (juce::File::findFiles, false, "*.tovu");
        pack.sort();
        files.insert (files.end(), pack.begin(), pack.end());
    }
    return files;
}
} // namespace testhelpers
