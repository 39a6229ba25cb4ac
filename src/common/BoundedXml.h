#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The one way both products read XML that came from outside (preset files, host states, settings
// files): files are read only when they are regular files and only up to a size cap, and the text
// is checked before the framework's recursive parser sees it, so that a hostile document can
// neither exhaust the stack nor make the parser expand entities:
//  - at most maxElements elements (every "<" counts, so the bound holds whatever the text says);
//  - at most maxDepth nested elements;
//  - no document type declaration (and so no entity definitions, internal or external);
//  - a complete document (a text cut short is refused, not parsed as far as it goes).
// Every reader takes an optional `whyNot` that receives a short reason when the input is refused.
class BoundedXml
{
public:
    static constexpr int maxElements = 512; // a preset holds about 56 elements, a state about 50
    static constexpr int maxDepth = 8;      // our documents nest two levels deep

    // The bytes of a regular file of at most maxBytes, or nothing when the file is missing, a
    // folder, a device or pipe (whose reading could block), unreadable or larger. Never blocks on
    // a pipe.
    static std::optional<juce::MemoryBlock> readFile (const juce::File& file, juce::int64 maxBytes,
                                                      juce::String* whyNot = nullptr);

    // The text of a regular file of at most maxBytes, or nothing when the file is missing, a folder,
    // a device or pipe (whose reading could block), unreadable or larger. Never blocks on a pipe.
    static std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes,
                                                     juce::String* whyNot = nullptr);

    // The document element, or null when the text is not within the limits above or is not XML.
    // External entities are never resolved.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* whyNot = nullptr);

    // readTextFile, then parse.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxBytes,
                                                        juce::String* whyNot = nullptr);

    // The element packed in the framework's binary XML envelope (4-byte magic "VC2!", 4-byte
    // little-endian text length, UTF-8 text, terminating zero), or null when the blob is larger
    // than maxBytes, the magic or the length is wrong (a blob shorter than the length it announces
    // has been cut) or the text is refused by parse.
    static std::unique_ptr<juce::XmlElement> unpackBinary (const void* data, int sizeInBytes, int maxBytes,
                                                           juce::String* whyNot = nullptr);

    // True when the text stays within the element, depth and declaration limits (it may still fail
    // to parse). Sets whyNot otherwise.
    static bool isWithinLimits (const char* utf8, size_t numBytes, juce::String* whyNot = nullptr);
};
