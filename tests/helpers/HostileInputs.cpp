/*
 * Builds labelled sets of malformed input for loader tests, each entry holding a label, the bytes
 * and a flag. hostileXml and extremeValues both start from a valid document. The first derives its
 * root tag and produces deep nesting, entity tricks, floods, truncations, random and empty text.
 * The second swaps every numeric attribute value for one extreme value. Both turn text into bytes
 * through the caller's wrap function, such as bytesOf or binaryXmlEnvelope, while hostileCcMaps
 * builds its own byte lists; writeBytes stores any of these as a file.
 */
#include "helpers/HostileInputs.h"

namespace testhelpers
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Deleting first matters for empty input: create() would leave an existing file's old contents
    // in place.
    file.deleteFile();
    if (bytes.isEmpty())
        return file.create().wasOk();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock binaryXmlEnvelope (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    // The block holds a fixed marker, then the UTF-8 length, the text, and a zero byte that the
    // length does not count; "<a/>" gives 4 + 4 + 4 + 1 = 13 bytes.
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::vector<HostileInput> hostileXml (const juce::String& valid,
                                      juce::MemoryBlock (*wrap) (const juce::String&))
{
    // A leading XML declaration is skipped: for <?xml version="1.0"?> <PRESET a="1">, root becomes
    // <PRESET a="1"> and rootTag becomes PRESET, so every input uses the valid document's own root
    // element.
    const auto root = valid.fromFirstOccurrenceOf ("<", false, false).startsWith ("?xml")
                          ? valid.fromFirstOccurrenceOf ("?>", false, false).trimStart()
                          : valid;
    const auto rootTag = root.fromFirstOccurrenceOf ("<", false, false).initialSectionNotContaining (" >/");

    std::vector<HostileInput> inputs;
    const auto add = [&] (const juce::String& label, const juce::String& text) {
        inputs.push_back ({ label, wrap (text), true });
    };

    add ("40,000 nested elements", "<" + rootTag + ">" + juce::String::repeatedString ("<a>", 40000) +
                                       juce::String::repeatedString ("</a>", 40000) + "</" + rootTag + ">");
    add ("nested one level too deep", "<" + rootTag + ">" + juce::String::repeatedString ("<a>", 8) +
                                          juce::String::repeatedString ("</a>", 8) + "</" + rootTag + ">");
    // Each entity repeats the previous one eight times, so d expands to 10 × 8 × 8 × 8 = 5120
    // characters, used both in the attribute and in the content.
    add ("nested internal entities",
         "<?xml version=\"1.0\"?><!DOCTYPE " + rootTag +
             " [<!ENTITY a \"xxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
             "\"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]><" +
             rootTag + " id=\"&d;\">&d;</" + rootTag + ">");
    add ("lower-case document type",
         "<!doctype " + rootTag + " [<!entity a \"b\">]><" + rootTag + ">&a;</" + rootTag + ">");
    add ("external entity", "<?xml version=\"1.0\"?><!DOCTYPE " + rootTag + " SYSTEM \"/etc/passwd\"><" +
                                rootTag + ">&x;</" + rootTag + ">");
    add ("element flood", "<" + rootTag + ">" +
                              juce::String::repeatedString ("<PARAM id=\"x\" value=\"0\"/>", 5000) + "</" +
                              rootTag + ">");
    add ("cut in half", valid.substring (0, valid.length() / 2));
    // With rootTag PRESET this keeps 10 characters, for example <PRESET a= from the root above.
    add ("cut inside the first tag", root.substring (0, juce::jmin (root.length(), rootTag.length() + 4)));
    add ("random bytes",
         []
         {
             // The fixed seed makes the same 4096 bytes come out on every run.
             juce::MemoryBlock b (4096);
             juce::Random (3).fillBitsRandomly (b.getData(), b.getSize());
             return juce::String::createStringFromData (b.getData(), (int) b.getSize());
         }());
    add ("empty", {});
    add ("plain text", "Filter Cutoff = 0.5");

    return inputs;
}

std::vector<HostileInput> extremeValues (const juce::String& valid,
                                         juce::MemoryBlock (*wrap) (const juce::String&))
{
    std::vector<HostileInput> inputs;
    for (const char* extreme : { "nan", "inf", "-inf", "1e30", "-1e30", "1e400", "garbage", "" })
    {
        // Every number in the document (attribute values that start like one) becomes the extreme.
        juce::String text;
        auto rest = valid;
        // Worked case: in <P id="x" value="0.5"/>, "x" is kept, "0.5" becomes the extreme and the
        // tail "/> is copied, because rest resumes right after the value text it just read.
        while (rest.contains ("=\""))
        {
            text << rest.upToFirstOccurrenceOf ("=\"", true, false);
            rest = rest.fromFirstOccurrenceOf ("=\"", false, false);
            const auto value = rest.upToFirstOccurrenceOf ("\"", false, false);
            const bool numeric = value.isNotEmpty() && value.containsOnly ("0123456789.-+e");
            text << (numeric ? juce::String (extreme) : value);
            rest = rest.fromFirstOccurrenceOf (value, false, false);
        }
        text << rest;
        inputs.push_back (
            { "every value " + juce::String (*extreme != 0 ? extreme : "empty"), wrap (text), false });
    }
    return inputs;
}

std::vector<HostileInput> hostileCcMaps()
{
    std::vector<HostileInput> inputs;
    const auto map = [] (const char* value)
    {
        juce::String text;
        // Produces lines for numbers 0 to 126, each "i : value;" ended by CR LF.
        for (int i = 0; i < 127; ++i)
            text << i << " : " << value << ";\r\n";
        return text;
    };
    const auto add = [&] (const char* label, const juce::String& text, bool refused) {
        inputs.push_back ({ label, bytesOf (text), refused });
    };

    add ("NaN on every line", map ("nan"), false);
    add ("infinity on every line", map ("inf"), false);
    add ("1e30 on every line", map ("1e30"), false);
    add ("-1e30 on every line", map ("-1e30"), false);
    add ("words instead of numbers", map ("seven"), false);
    add ("no separators", juce::String::repeatedString ("12;\r\n", 127), false);
    add ("ten short lines", map ("3").substring (0, 70), false);
    add ("empty", {}, false);
    juce::MemoryBlock binary (2048);
    juce::Random (9).fillBitsRandomly (binary.getData(), binary.getSize());
    inputs.push_back ({ "random bytes", binary, false });

    juce::MemoryBlock huge;
    huge.setSize (1 << 20, true); // 1 MB of zero bytes: far larger than any map
    // This is the only input in this list passed with the third field true, the field the add
    // lambda names refused.
    inputs.push_back ({ "1 MB", huge, true });
    return inputs;
}
} // namespace testhelpers
