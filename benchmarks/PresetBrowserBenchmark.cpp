// How quickly the preset browser works with a large library: 5,000 presets in 60 packs, built once
// in a temporary data folder with colour tags on every preset.
//
//   build/benchmarks/VireoBenchmarks --benchmark_filter=Browser
//
// Browser_Open            the pack list, the tag upkeep and the rows of every pack (opening the
//                         browser with all packs selected)
// Browser_SearchKeystroke the packs holding a match and the rows for them, for one typed text
// Browser_ColourFilter    the same for a colour tag
// Browser_NextPreset      finding the next preset among all rows and loading it into the processor
#include "common/Global.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetLibrary.h"
#include "synth/presets/PresetWriter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int numPacks = 60;
constexpr int numPresets = 5000;

struct Library
{
    Library()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("vireo-browser-benchmark", "", false))
        , folders (root.getChildFile ("presets/Vireo"), root.getChildFile ("settings/Vireo"))
        , library (folders)
    {
        folders.getPresetRoot().createDirectory();
        folders.getSettingsFolder().createDirectory();
        const auto text = PresetWriter::createText (processor.getParameters(), processor.getPresetSettings());
        folders.getInitPreset().replaceWithText (text);

        const char* words[] = { "Pad",   "Bass", "Lead",  "Pluck", "Keys",
                                "Drone", "Arp",  "Brass", "Glass", "Sub" };
        const char* tags[] = { "g", "w", "y", "o", "r" };
        juce::Random random (1);
        for (int i = 0; i < numPresets; ++i)
        {
            const int pack = i % numPacks;
            const auto packName = pack < 8 ? Global::stockPacks[pack] : "User Pack " + juce::String (pack);
            const auto name = juce::String (words[random.nextInt (10)]) + " " + words[random.nextInt (10)] +
                              " " + juce::String (i);
            const auto file = folders.getPackFolder (packName).getChildFile (name + ".tovu");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
            folders.writeTag (file, tags[random.nextInt (5)]);
        }
        packs = library.findPacks();
        rows = library.listRows (packs, {});
    }

    ~Library() { root.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI gui;
    TestSynthAudioProcessor processor;
    juce::File root;
    DataFolders folders;
    PresetLibrary library;
    juce::Array<juce::File> packs;
    PresetLibrary::Rows rows;
};

Library& library()
{
    static Library instance;
    return instance;
}

void browserOpen (benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state)
    {
        const auto packs = lib.library.findPacks();
        lib.library.ensureTags();
        benchmark::DoNotOptimize (lib.library.listRows (packs, {}));
    }
    state.counters["rows"] = (double) lib.rows.size();
    state.counters["presets"] = (double) PresetLibrary::presetsOf (lib.rows).size();
}

void browserSearch (benchmark::State& state)
{
    auto& lib = library();
    const juce::String texts[] = { "p", "pa", "pad", "pad 4", "pad 49" }; // one keystroke each
    int keystroke = 0;
    for (auto _ : state)
    {
        const PresetLibrary::Query query{ texts[keystroke++ % 5], {} };
        benchmark::DoNotOptimize (lib.library.listRows (lib.library.findPacksMatching (query), query));
    }
}

void browserColourFilter (benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state)
    {
        const PresetLibrary::Query query{ {}, "y" };
        benchmark::DoNotOptimize (lib.library.listRows (lib.library.findPacksMatching (query), query));
    }
}

void browserNextPreset (benchmark::State& state)
{
    auto& lib = library();
    auto current = lib.rows.back().file;
    for (auto _ : state)
    {
        current = PresetLibrary::nextPreset (lib.rows, current);
        lib.processor.loadState (current);
    }
}
} // namespace

BENCHMARK (browserOpen)->Name ("Browser_Open")->Unit (benchmark::kMillisecond);
BENCHMARK (browserSearch)->Name ("Browser_SearchKeystroke")->Unit (benchmark::kMillisecond);
BENCHMARK (browserColourFilter)->Name ("Browser_ColourFilter")->Unit (benchmark::kMillisecond);
BENCHMARK (browserNextPreset)->Name ("Browser_NextPreset")->Unit (benchmark::kMillisecond);
