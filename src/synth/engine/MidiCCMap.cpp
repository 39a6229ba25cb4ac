#include "synth/engine/MidiCCMap.h"

#include "common/AtomicFileWriter.h"
#include "common/BoundedXml.h"

#include <cmath>
#include <limits>

MidiCCMap::MidiCCMap() noexcept
{
    fill (unassigned);
}

int MidiCCMap::get (int index) const noexcept
{
    if (index < 0 || index >= size)
        return unassigned;

    return entries[(size_t) index].load (std::memory_order_relaxed);
}

void MidiCCMap::set (int index, int controller) noexcept
{
    if (index >= 0 && index < size)
        entries[(size_t) index].store (controller, std::memory_order_relaxed);
}

void MidiCCMap::fill (int value) noexcept
{
    for (auto& entry : entries)
        entry.store (value, std::memory_order_relaxed);
}

void MidiCCMap::fromText (const juce::String& text)
{
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < size; ++i)
    {
        // Missing lines and lines without the separator read as 0 (controller 0), as the file
        // format has always done; only a missing file leaves entries unassigned.
        const juce::String line = i < lines.size() ? lines[i] : juce::String();
        // A value that is not a finite number ("nan", "inf") reads like one that does not parse.
        auto value = line.fromFirstOccurrenceOf (" : ", false, false).removeCharacters (";").getDoubleValue();
        if (!std::isfinite (value))
            value = 0.0;
        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(),
                                           (double) std::numeric_limits<int>::max(), value);
        set (i, (int) limited);
    }
}

juce::String MidiCCMap::toText() const
{
    juce::String text;
    text.preallocateBytes ((size_t) size * 16);

    for (int i = 0; i < size; ++i)
        text << i << " : " << get (i) << ";\r\n";

    return text;
}

bool MidiCCMap::readFile (const juce::File& file)
{
    // Only a regular file of a sensible size: a pipe would block the start of the program and a huge
    // file would cost seconds and gigabytes for 127 short lines.
    const auto text = BoundedXml::readTextFile (file, maxFileBytes);
    if (!text.has_value())
        return false;

    fromText (*text);
    return true;
}

bool MidiCCMap::writeFile (const juce::File& file) const
{
    if (!file.getParentDirectory().createDirectory())
        return false;

    // Written beside the target and renamed over it: the map on disk is always either the old one or
    // the complete new one.
    return AtomicFileWriter::replaceWithText (file, toText());
}
