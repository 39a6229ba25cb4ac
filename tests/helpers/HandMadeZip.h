#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace testhelpers
{
// Writes ZIP archives byte by byte, so tests can build the archives no well-behaved tool writes:
// entries named "../x", absolute names, links, and sizes that lie. Entries are stored uncompressed
// (checksums are left at 0; the framework's reader does not check them).
class HandMadeZip
{
public:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
        bool symbolicLink = false;     // marks the entry as a link (data = the link's target path)
        juce::int64 declaredSize = -1; // the unpacked size the directory claims; -1: the real size
    };

    void add (const juce::String& name, const juce::String& text, bool symbolicLink = false,
              juce::int64 declaredSize = -1)
    {
        entries.push_back ({ name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()),
                             symbolicLink, declaredSize });
    }

    void addBytes (const juce::String& name, const juce::MemoryBlock& data)
    {
        entries.push_back ({ name, data, false, -1 });
    }

    juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        std::vector<juce::uint32> offsets;
        for (const auto& e : entries)
        {
            offsets.push_back ((juce::uint32) out.getPosition());
            out.writeInt (0x04034b50);
            out.writeShort (20);
            out.writeShort (0); // flags
            out.writeShort (0); // stored
            out.writeShort (0);
            out.writeShort (0);
            out.writeInt (0); // crc
            out.writeInt ((int) e.data.getSize());
            out.writeInt ((int) size (e));
            out.writeShort ((short) e.name.getNumBytesAsUTF8());
            out.writeShort (0);
            out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
            out.write (e.data.getData(), e.data.getSize());
        }

        const auto directoryStart = (juce::uint32) out.getPosition();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            out.writeInt (0x02014b50);
            out.writeShort (0x0314); // made on Unix
            out.writeShort (20);
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeInt (0);
            out.writeInt ((int) e.data.getSize());
            out.writeInt ((int) size (e));
            out.writeShort ((short) e.name.getNumBytesAsUTF8());
            out.writeShort (0); // extra
            out.writeShort (0); // comment
            out.writeShort (0); // disk
            out.writeShort (0); // internal attributes
            out.writeInt (
                (int) (e.symbolicLink ? 0xA1FF0000u : 0x81A40000u)); // link or plain file, Unix mode
            out.writeInt ((int) offsets[i]);
            out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
        }
        const auto directorySize = (juce::uint32) out.getPosition() - directoryStart;

        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) entries.size());
        out.writeShort ((short) entries.size());
        out.writeInt ((int) directorySize);
        out.writeInt ((int) directoryStart);
        out.writeShort (0);
        return out.getMemoryBlock();
    }

    bool writeTo (const juce::File& file) const
    {
        const auto bytes = build();
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

private:
    static juce::int64 size (const Entry& e)
    {
        return e.declaredSize >= 0 ? e.declaredSize : (juce::int64) e.data.getSize();
    }

    std::vector<Entry> entries;
};
} // namespace testhelpers
