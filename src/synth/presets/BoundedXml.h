#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Reads files and XML text we did not write ourselves without trusting them: files are read only
// up to a size cap, and text that could make the (recursive) XML parser nest deeper than a preset
// or a host state ever needs is rejected before the parser sees it, so a hostile file cannot
// exhaust the stack. Every element starts with "<", so the number of "<" characters bounds the
// nesting depth; document type declarations (whose entities could expand into more elements) are
// never accepted.
class BoundedXml
{
public:
    static constexpr int maxMarkupOpenings = 512; // a preset holds about 56 elements, a state about 50

    // The file's text, or nothing when it is missing, a folder, unreadable or larger than maxBytes.
    static std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes);

    // The document element, or null when the text is not XML, is cut short (does not end with the
    // close of an element), declares a document type or holds more than maxMarkupOpenings "<"
    // characters. External entities are never resolved.
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};
