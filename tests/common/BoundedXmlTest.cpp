// The one reader of outside XML: limits that hold whatever the text says, files that cannot block,
// and a reason for every refusal.
#include "common/BoundedXml.h"

#include "helpers/HostileInputs.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Builds a root `<r>` holding depth − 1 copies of `openTag`, each nested in the one before, then
// depth − 1 closing `</a>` tags, so the deepest element sits at `depth` when the root counts as
// one; for example, nested (3) gives `<r><a><a></a></a></r>`.
juce::String nested (int depth, const juce::String& openTag = "<a>")
{
    return "<r>" + juce::String::repeatedString (openTag, depth - 1) +
           juce::String::repeatedString ("</a>", depth - 1) + "</r>";
}

// A root plus elements − 1 empty `<a/>` children gives exactly `elements` elements, all at depth
// two, so only the element count can trip a limit.
juce::String flat (int elements)
{
    return "<r>" + juce::String::repeatedString ("<a/>", elements - 1) + "</r>";
}

TEST (BoundedXml, LimitsHoldAtTheirEdges)
{
    struct Case
    {
        const char* label;
        juce::String text;
        bool accepted;
        // A fragment that must appear in the refusal message; accepted cases leave it empty and it
        // is not checked.
        const char* reason;
    };
    // The two quoted-attribute cases still close with `</a>`, so they are nested too deeply only
    // if the scanner skips `/>` and `>` inside quotes; the comment, CDATA and
    // processing-instruction case must pass even though its nine `<a>` tags would count as depth
    // if read as markup.
    const Case cases[] = {
        { "depth at the limit", nested (BoundedXml::maxDepth), true, "" },
        { "one level deeper", nested (BoundedXml::maxDepth + 1), false, "nested too deeply" },
        { "quoted '/>' does not hide an open element", nested (BoundedXml::maxDepth + 1, "<a x=\"/>\">"),
          false, "nested too deeply" },
        { "quoted '>' does not end a tag", nested (BoundedXml::maxDepth + 1, "<a x='>'>"), false,
          "nested too deeply" },
        { "comments and character data nest nothing",
          "<r><!-- <a><a><a><a><a><a><a><a><a> --><![CDATA[<a><a><a><a><a><a><a><a>]]><?pi <a> ?></r>", true,
          "" },
        { "elements at the limit", flat (BoundedXml::maxElements - 10), true, "" },
        { "one element too many", flat (BoundedXml::maxElements + 1), false, "too many elements" },
        { "document type", "<!DOCTYPE r><r/>", false, "document type" },
        { "unterminated comment", "<r><!-- ", false, "cut short" },
        { "ends inside the first tag", "<r a=\"1\"", false, "cut short" },
        { "unclosed element", "<r><a></r>", false, "not XML" },
        { "white space only", " \r\n ", false, "empty" },
    };

    for (const auto& c : cases)
    {
        juce::String whyNot;
        // A null result means refusal, and `whyNot` then carries the reason.
        const auto element = BoundedXml::parse (c.text, &whyNot);
        EXPECT_EQ (element != nullptr, c.accepted) << c.label << ": " << whyNot;
        if (!c.accepted)
        {
            // The check is for a substring, so the wording around each reason can change without
            // breaking the case.
            EXPECT_TRUE (whyNot.contains (c.reason)) << c.label << ": " << whyNot;
        }
    }
}

// Every hostile variant of a known-good document must be refused, and none may be refused
// silently.
TEST (BoundedXml, HostileDocumentsAreRefusedWithAReason)
{
    const juce::String valid =
        "<?xml version=\"1.0\"?>\r\n<Doc>\r\n<PARAM id=\"a\" value=\"0.5\"/>\r\n</Doc>";
    // Making sure the base document parses means each refusal below comes from the hostile change
    // rather than from the base text.
    ASSERT_NE (BoundedXml::parse (valid), nullptr);

    for (const auto& input : testhelpers::hostileXml (valid, testhelpers::bytesOf))
    {
        juce::String whyNot;
        const auto text =
            juce::String::createStringFromData (input.bytes.getData(), (int) input.bytes.getSize());
        EXPECT_EQ (BoundedXml::parse (text, &whyNot), nullptr) << input.label;
        EXPECT_TRUE (whyNot.isNotEmpty()) << input.label;
    }
}

TEST (BoundedXml, OnlyRegularFilesOfBoundedSizeAreRead)
{
    testhelpers::TempFolder temp;
    const auto regular = temp / "small.tovu";
    ASSERT_TRUE (regular.replaceWithText ("<r/>"));
    const auto large = temp / "large.tovu";
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString (" ", 2000)));
    const auto pipe = temp / "pipe.tovu";
    // A named pipe blocks an opener until a writer appears, so `readTextFile` has to reject it by
    // its type before opening it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = temp / "link.tovu";
    // A symbolic link to a regular file is followed and read like the file itself.
    ASSERT_TRUE (regular.createSymbolicLink (link, true));

    struct Case
    {
        juce::File file;
        bool read;
        const char* reason;
    };
    const Case cases[] = {
        { regular, true, "" },
        { link, true, "" },
        { temp / "missing.tovu", false, "does not exist" },
        { temp.get(), false, "is a folder" },
        { pipe, false, "not a regular file" }, // must not wait for a writer
        { large, false, "too large" },
        { juce::File(), false, "no file" },
    };
    for (const auto& c : cases)
    {
        juce::String whyNot;
        const auto text = BoundedXml::readTextFile (c.file, 1000, &whyNot);
        EXPECT_EQ (text.has_value(), c.read) << c.file.getFullPathName() << ": " << whyNot;
        if (!c.read)
        {
            EXPECT_TRUE (whyNot.contains (c.reason)) << c.file.getFullPathName() << ": " << whyNot;
        }
    }
    // `value_or` gives "?" on refusal, so this checks both that the read succeeded and that it
    // returned the exact text.
    EXPECT_EQ (BoundedXml::readTextFile (regular, 1000).value_or ("?"), "<r/>");
}

TEST (BoundedXml, BinaryEnvelopeIsCheckedBeforeItsText)
{
    const juce::String text = "<Parameters a=\"1\"/>";
    const auto valid = testhelpers::binaryXmlEnvelope (text);
    // Overwrites the second 32-bit header word, stored little-endian, which holds the text's
    // length, so each case below alters only that field.
    const auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock block (valid);
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };
    juce::MemoryBlock wrongMagic (valid);
    // Changing the first byte breaks the magic while the length and text stay valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        int maxBytes;
        bool accepted;
    };
    // A limit of 10 is below the envelope's own size, and the header-only case keeps just the 8
    // header bytes with no text.
    const Case cases[] = {
        { "valid", valid, 1000, true },
        { "larger than allowed", valid, 10, false },
        { "wrong magic", wrongMagic, 1000, false },
        { "length beyond the data", withLength ((juce::uint32) text.length() + 5), 1000, false },
        { "huge length", withLength (0xFFFFFFF0u), 1000, false },
        { "zero length", withLength (0), 1000, false },
        { "header only", juce::MemoryBlock (valid.getData(), 8), 1000, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BoundedXml::unpackBinary (c.bytes.getData(), (int) c.bytes.getSize(), c.maxBytes) !=
                       nullptr,
                   c.accepted)
            << c.label;
    // Null data must be refused even when the size claims 100 bytes.
    EXPECT_EQ (BoundedXml::unpackBinary (nullptr, 100, 1000), nullptr);
}
} // namespace
