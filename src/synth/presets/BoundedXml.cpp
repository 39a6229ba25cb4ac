#include "synth/presets/BoundedXml.h"

#include <cstring>

std::optional<juce::String> BoundedXml::readTextFile (const juce::File& file, juce::int64 maxBytes)
{
    if (!file.existsAsFile() || file.getSize() > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return std::nullopt;

    juce::MemoryBlock data;
    // One byte more than allowed tells a file that grew after the size check.
    const auto bytesRead = in.readIntoMemoryBlock (data, (ssize_t) (maxBytes + 1));
    if ((juce::int64) bytesRead > maxBytes)
        return std::nullopt;

    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;

    // The markup characters are ASCII, so the UTF-8 bytes can be counted directly.
    const char* bytes = text.toRawUTF8();
    int openings = 0;
    for (const char* p = bytes; *p != 0; ++p)
        if (*p == '<' && ++openings > maxMarkupOpenings)
            return nullptr;
    if (std::strstr (bytes, "<!DOCTYPE") != nullptr || std::strstr (bytes, "<!ENTITY") != nullptr)
        return nullptr;

    // The parser accepts a document that ends inside its first start tag (a file cut short
    // right at the start); a complete document ends with the close of its element.
    if (!text.trimEnd().endsWithChar ('>'))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
