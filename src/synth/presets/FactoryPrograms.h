#pragma once

#include <juce_core/juce_core.h>

// The synthesizer's program list for hosts (VST3 programs, LV2 presets): its factory presets, pack by
// pack in the packs' order and by name within a pack. The list is fixed when the product is built
// (from factory/presets); the presets themselves are read from the data folder where
// tools/install-factory.sh lays them, so a program whose file is missing changes nothing.
namespace FactoryPrograms
{
// Number of programs (at least 1).
int count();

// "BRASS + STRINGS / Analog Brass Tovu": the pack without its number, then the preset.
juce::String name (int index);

// The data folder's preset root (presets/Vireo), where the factory packs are laid down.
juce::File presetRoot();

// The preset file of a program under a preset root.
juce::File file (int index, const juce::File& presetRoot);

// The program whose file presetFile is, or -1.
int indexOf (const juce::File& presetFile, const juce::File& presetRoot);
} // namespace FactoryPrograms
