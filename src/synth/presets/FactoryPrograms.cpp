/*
 * Serves the built-in program list to hosts from a fixed table of pack and preset names. It turns
 * an index into a display name or into a file under a preset root, and a file back into an index.
 */
#include "synth/presets/FactoryPrograms.h"

#include "common/Global.h"

namespace FactoryPrograms
{
namespace
{
struct Program
{
    const char* pack;
    const char* preset; // file name without ".tovu"
};

// Generated at configure time from factory/presets (see CMakeLists.txt).
constexpr Program programs[] = {
#include "synth/presets/FactoryProgramList.inc"
};

constexpr int numPrograms = (int) (sizeof (programs) / sizeof (programs[0]));

bool valid (int index)
{
    // An index outside the table, or an entry with an empty preset name, is invalid: name gives
    // "Default" and file an empty File.
    return juce::isPositiveAndBelow (index, numPrograms) && programs[index].preset[0] != '\0';
}
} // namespace

int count()
{
    return numPrograms;
}

juce::String name (int index)
{
    if (!valid (index))
        return "Default";
    const juce::String pack (programs[index].pack);
    // "01 BRASS + STRINGS" shows as "BRASS + STRINGS".
    const auto shownPack = pack.fromFirstOccurrenceOf (" ", false, false).trim();
    return (shownPack.isNotEmpty() ? shownPack : pack) + " / " + programs[index].preset;
}

juce::File presetRoot()
{
    return juce::File (Global::presetPathBase);
}

juce::File file (int index, const juce::File& presetRoot)
{
    if (!valid (index))
        return {};
    return presetRoot.getChildFile (programs[index].pack)
        .getChildFile (juce::String (programs[index].preset) + ".tovu");
}

int indexOf (const juce::File& presetFile, const juce::File& presetRoot)
{
    // A linear scan over the built paths, so presetFile is found only under the same presetRoot.
    for (int i = 0; i < numPrograms; ++i)
        if (valid (i) && file (i, presetRoot) == presetFile)
            return i;
    return -1;
}
} // namespace FactoryPrograms
