/*
 * Reads outside files and XML text, and refuses bad input through small helpers that store a
 * reason in the optional whyNot and return false, nothing or null. readFile opens without
 * blocking, checks the opened descriptor and reads at most one byte past the reported size.
 * readTextFile and parseFile build text decoding and parsing on top of it. parse runs
 * isWithinLimits, a byte scan that counts '<' and tracks tag depth, before juce::XmlDocument sees
 * the text. unpackBinary checks the binary envelope's header and passes its text on to parse.
 */
#include "common/BoundedXml.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", the framework's copyXmlToBinary mark
constexpr int binaryHeaderBytes = 8;                // magic and length

// Stores the reason only when the caller asked for one and always returns false, so callers can
// return its result directly.
bool refuse (juce::String* whyNot, const juce::String& reason)
{
    if (whyNot != nullptr)
        *whyNot = reason;
    return false;
}

std::optional<juce::MemoryBlock> noData (juce::String* whyNot, const juce::String& reason)
{
    refuse (whyNot, reason);
    return std::nullopt;
}

std::unique_ptr<juce::XmlElement> noElement (juce::String* whyNot, const juce::String& reason)
{
    refuse (whyNot, reason);
    return nullptr;
}

bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto length = std::strlen (prefix);
    // The remaining length is checked before memcmp, so it never reads past end.
    return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

// Position of the terminator at or after p, or null.
const char* findText (const char* p, const char* end, const char* terminator)
{
    const auto length = std::strlen (terminator);
    // Stops once fewer than terminator-length bytes remain, so a terminator that would cross end
    // is not found.
    for (; (size_t) (end - p) >= length; ++p)
        if (std::memcmp (p, terminator, length) == 0)
            return p;
    return nullptr;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    // Every early return in readFile passes through this destructor, so the opened file is closed
    // on all paths. -1 means nothing to close.
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

//==================================================================================================
std::optional<juce::MemoryBlock> BoundedXml::readFile (const juce::File& file, juce::int64 maxBytes,
                                                       juce::String* whyNot)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return noData (whyNot, "no file given");

    // Opening without blocking and checking the opened file (not the path, which may change in
    // between) keeps a pipe or a device from holding the program.
    Descriptor in;
    in.fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in.fd < 0)
    {
        // errno is saved at once, because building the reason string may change it.
        const auto error = errno;
        if (error == ENOENT)
            return noData (whyNot, "it does not exist");
        return noData (whyNot, "it cannot be opened: " + juce::String (std::strerror (error)));
    }

    struct stat info = {};
    if (::fstat (in.fd, &info) != 0)
        return noData (whyNot, "it cannot be read");
    if (S_ISDIR (info.st_mode))
        return noData (whyNot, "it is a folder");
    if (!S_ISREG (info.st_mode))
        return noData (whyNot, "it is not a regular file");
    // The size is checked before any byte is read. For example, a 2000-byte file with maxBytes
    // 1024 is refused here.
    if ((juce::int64) info.st_size > maxBytes)
        return noData (whyNot, "it is too large (" + juce::String ((juce::int64) info.st_size) +
                                   " bytes; at most " + juce::String (maxBytes) + ")");

    // One byte more than the file holds tells a file that grew after the size check.
    juce::MemoryBlock data ((size_t) info.st_size + 1);
    size_t total = 0;
    // Reads until the spare byte is filled or read returns 0 at end of file, and EINTR is retried.
    // A file that kept its size stops at total == st_size.
    while (total < data.getSize())
    {
        const auto got = ::read (in.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return noData (whyNot, "it cannot be read: " + juce::String (std::strerror (errno)));
        if (got == 0)
            break;
        total += (size_t) got;
    }
    // total can pass st_size only by filling the spare byte, so the file grew. A file that shrank
    // is kept at its shorter length.
    if ((juce::int64) total > (juce::int64) info.st_size)
        return noData (whyNot, "it changed while it was read");

    // Trims the spare byte, or any shortfall, from the block.
    data.setSize (total);
    return data;
}

std::optional<juce::String> BoundedXml::readTextFile (const juce::File& file, juce::int64 maxBytes,
                                                      juce::String* whyNot)
{
    const auto data = readFile (file, maxBytes, whyNot);
    if (!data.has_value())
        return std::nullopt;
    return juce::String::createStringFromData (data->getData(), (int) data->getSize());
}

//==================================================================================================
bool BoundedXml::isWithinLimits (const char* utf8, size_t numBytes, juce::String* whyNot)
{
    const char* const end = utf8 + numBytes;

    // A hard bound first, independent of how the text below is read: every element starts with "<".
    int openings = 0;
    // This count includes '<' inside comments, CDATA and attribute values, so it can only
    // over-count. For example, 513 '<' in one comment are still refused.
    for (const char* p = utf8; p != end; ++p)
        if (*p == '<' && ++openings > maxElements)
            return refuse (whyNot,
                           "it holds too many elements (more than " + juce::String (maxElements) + ")");

    int depth = 0;
    for (const char* p = utf8; p != end;)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        // Comments, character data and processing instructions nest nothing.
        const std::pair<const char*, const char*> skipped[] = { { "<!--", "-->" },
                                                                { "<![CDATA[", "]]>" },
                                                                { "<?", "?>" } };
        bool wasSkipped = false;
        // Each skipped construct jumps past its closing text, and "<?" also covers the XML
        // declaration. A construct without its closing text is refused as cut short.
        for (const auto& [opening, closing] : skipped)
        {
            if (!startsWith (p, end, opening))
                continue;
            const char* close = findText (p + std::strlen (opening), end, closing);
            if (close == nullptr)
                return refuse (whyNot, "it is cut short");
            p = close + std::strlen (closing);
            wasSkipped = true;
            break;
        }
        if (wasSkipped)
            continue;

        // Document types (and the entities they define) are never accepted.
        if (startsWith (p, end, "<!"))
            return refuse (whyNot, "it declares a document type or entities");

        // The end of the tag, outside quoted attribute values.
        const bool closingTag = p + 1 != end && p[1] == '/';
        const char* q = p + 1;
        char quote = 0;
        // A '>' inside a quoted attribute value does not end the tag. A value opened by one quote
        // character closes only at the same character.
        for (; q != end; ++q)
        {
            if (quote != 0)
            {
                if (*q == quote)
                    quote = 0;
            }
            else if (*q == '"' || *q == '\'')
            {
                quote = *q;
            }
            else if (*q == '>')
            {
                break;
            }
        }
        if (q == end)
            return refuse (whyNot, "it is cut short");

        // Closing tags lower depth but never below zero, so surplus closing tags cannot bank
        // depth, and a tag ending in "/>" leaves depth unchanged. With maxDepth 8, the ninth start
        // tag that is still open is refused.
        if (closingTag)
            depth = juce::jmax (0, depth - 1);
        else if (q[-1] != '/' && ++depth > maxDepth)
            return refuse (whyNot,
                           "it is nested too deeply (more than " + juce::String (maxDepth) + " levels)");
        p = q + 1;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text, juce::String* whyNot)
{
    // Text that is empty or only whitespace is refused before any scan.
    if (text.trim().isEmpty())
        return noElement (whyNot, "it is empty");

    const char* bytes = text.toRawUTF8();
    // The String's raw UTF-8 ends with a zero byte, so strlen gives the byte count that is
    // scanned.
    if (!isWithinLimits (bytes, std::strlen (bytes), whyNot))
        return nullptr;

    // The parser accepts a document that ends inside its first start tag (a file cut short right at
    // the start); a complete document ends with the close of its element.
    if (!text.trimEnd().endsWithChar ('>'))
        return noElement (whyNot, "it is cut short");

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    if (element == nullptr)
    {
        // On failure the parser's last error, when there is one, is added to the reason. The null
        // element is then returned as it is.
        const auto error = document.getLastParseError();
        refuse (whyNot, "it is not XML" + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));
    }
    return element;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parseFile (const juce::File& file, juce::int64 maxBytes,
                                                         juce::String* whyNot)
{
    const auto text = readTextFile (file, maxBytes, whyNot);
    if (!text.has_value())
        return nullptr;
    return parse (*text, whyNot);
}

std::unique_ptr<juce::XmlElement> BoundedXml::unpackBinary (const void* data, int sizeInBytes, int maxBytes,
                                                            juce::String* whyNot)
{
    // A blob must be longer than the 8-byte header to hold any text.
    if (data == nullptr || sizeInBytes <= binaryHeaderBytes)
        return noElement (whyNot, "it is empty");
    if (sizeInBytes > maxBytes)
        return noElement (whyNot, "it is too large");
    // littleEndianInt reads the first four bytes as little-endian, whatever the machine's byte
    // order.
    if (juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return noElement (whyNot, "it is not an XML state");

    // The stored length counts the text without its terminating zero.
    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // The length must be at least 1 and fit in the bytes after the header. For example, a 20-byte
    // blob allows at most 12 bytes of text.
    if (textLength == 0 || textLength > (juce::uint32) (sizeInBytes - binaryHeaderBytes))
        return noElement (whyNot, "it is cut short");

    const auto* text = static_cast<const char*> (data) + binaryHeaderBytes;
    // fromUTF8 takes exactly textLength bytes, so it never relies on the terminating zero.
    return parse (juce::String::fromUTF8 (text, (int) textLength), whyNot);
}
