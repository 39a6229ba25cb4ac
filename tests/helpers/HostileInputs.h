#pragma once

// Hostile files and state blobs shared by the readers' tests (in-process and through vireo-render):
// the damage a shared, old, cut or crafted file can carry. Each generator is small and fast; the
// cases that must be refused are built to cost a naive reader a crash or a hang.

#include <juce_core/juce_core.h>

#include <vector>

namespace testhelpers
{
// One hostile input: a label for failure messages, its bytes, and whether a reader must refuse it
// (false: it is readable, and what it says is limited, not trusted).
struct HostileInput
{
    juce::String label;
    juce::MemoryBlock bytes;
    bool refused = true;
};

juce::MemoryBlock bytesOf (const juce::String& text);

// Makes the file hold exactly these bytes (an empty block leaves an empty file, not none).
bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);

// The framework's binary XML envelope: "VC2!", the text length, the UTF-8 text, a zero byte.
juce::MemoryBlock binaryXmlEnvelope (const juce::String& xmlText);

// XML hazards that every reader must refuse, each wrapped by `wrap` (bytesOf for files,
// binaryXmlEnvelope for states): 40,000 nested elements (280 kB), nesting just past the depth limit,
// nested internal entities (about 150 bytes that would grow past gigabytes), an external entity,
// an element flood, the valid document cut in half and cut inside its first tag, random bytes,
// plain text and an empty input. `valid` is a complete document of the reader's kind.
std::vector<HostileInput> hostileXml (const juce::String& valid,
                                      juce::MemoryBlock (*wrap) (const juce::String&));

// The valid document with every value="..." replaced in turn by NaN, infinities, 1e30, -1e30 and
// text: readable, and every value must come out limited or unchanged.
std::vector<HostileInput> extremeValues (const juce::String& valid,
                                         juce::MemoryBlock (*wrap) (const juce::String&));

// MIDI CC map texts: lines that are not numbers, NaN, infinities, 1e30, binary, a map without
// separators, an empty map, 10 short lines and one far larger than any map.
std::vector<HostileInput> hostileCcMaps();
} // namespace testhelpers
