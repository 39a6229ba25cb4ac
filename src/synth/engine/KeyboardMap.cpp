/*
 * Reads Scala keyboard-map text into a scratch KeyboardMap, which is moved into the caller's map
 * only after every check passes, so any failure leaves that map as it was. Blank lines and lines
 * starting with '!' are skipped. The first seven values fill the header; the sixth is the
 * reference frequency, parsed as a double. Later lines supply mapping entries until map-size of
 * them are read. Key ranges are checked after the loop. checkFits is a separate test against a
 * scale's degree count.
 */
#include "synth/engine/KeyboardMap.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The first token of a line (up to white space or '!').
juce::String firstToken (const juce::String& line)
{
    const auto text = line.trimStart();
    int end = 0;
    // Stops at white space or '!', so "5 ! size" yields "5". An indented '!' line yields an empty
    // token.
    while (end < text.length() && !juce::CharacterFunctions::isWhitespace (text[end]) && text[end] != '!')
        ++end;
    return text.substring (0, end);
}

bool readInteger (const juce::String& token, int& value)
{
    // Only digits are accepted, so signs and negative numbers fail. At most six digits keeps
    // getIntValue at 999999 or below.
    if (token.isEmpty() || token.length() > 6 || !token.containsOnly ("0123456789"))
        return false;
    value = token.getIntValue();
    return true;
}
} // namespace

juce::Result KeyboardMap::parse (const juce::String& text, KeyboardMap& map)
{
    // The size limit is checked before the text is split into lines, which bounds the work spent
    // on a huge input.
    if (text.getNumBytesAsUTF8() > (size_t) maxFileBytes)
        return juce::Result::fail ("the keyboard map is too large (over " +
                                   juce::String (maxFileBytes / 1024) + " kB)");
    if (text.containsChar (0))
        return juce::Result::fail ("the keyboard map is not text");

    juce::StringArray lines;
    lines.addLines (text);

    static const char* const headerNames[] = { "map size",
                                               "first key",
                                               "last key",
                                               "middle key",
                                               "reference key",
                                               "reference frequency",
                                               "formal octave degree" };
    constexpr int numHeaderValues = 7;

    KeyboardMap result;
    int header[numHeaderValues] = {};
    int valuesRead = 0;

    for (int i = 0; i < lines.size(); ++i)
    {
        // Only a '!' in the first column marks a comment. An indented '!' line reaches firstToken,
        // gets an empty token and fails as a missing value.
        if (lines[i].startsWithChar ('!') || lines[i].trim().isEmpty())
            continue;
        const auto token = firstToken (lines[i]);
        const auto where = "line " + juce::String (i + 1) + ": ";

        if (valuesRead < numHeaderValues)
        {
            // Header index 5 is the reference frequency. header[5] stays 0, and the value goes
            // into result.referenceHz instead.
            if (valuesRead == 5)
            {
                const auto utf8 = token.toStdString();
                char* stop = nullptr;
                const double hz = token.isEmpty() ? 0.0 : std::strtod (utf8.c_str(), &stop);
                // strtod must consume the whole token: "440Hz" stops at 'H' and fails, while
                // "440.0" passes.
                if (token.isEmpty() || stop == nullptr || *stop != '\0' || !std::isfinite (hz))
                    return juce::Result::fail (where + "the reference frequency is not a number");
                if (hz < minReferenceHz || hz > maxReferenceHz)
                    return juce::Result::fail (where +
                                               "the reference frequency must lie between 1 Hz and 25 kHz");
                result.referenceHz = hz;
            }
            else if (!readInteger (token, header[valuesRead]))
            {
                return juce::Result::fail (where + "the " + headerNames[valuesRead] +
                                           " is missing or not a whole number");
            }
            ++valuesRead;
            // The map size is checked as soon as it is read, so an oversized map fails before any
            // entries are collected.
            if (valuesRead == 1 && header[0] > maxMapSize)
                return juce::Result::fail ("the map repeats every " + juce::String (header[0]) +
                                           " keys; at most " + juce::String (maxMapSize) + " are allowed");
            continue;
        }

        // With a map size of 0, the first line after the header ends the loop, so that map keeps
        // no entries.
        if ((int) result.mapping.size() == header[0])
            break; // text after the last entry is not part of the map

        int degree = unmapped;
        if (token.equalsIgnoreCase ("x"))
            degree = unmapped;
        else if (!readInteger (token, degree))
            return juce::Result::fail (where + "a mapping entry must be a scale degree or x");
        // Entries are neither range-checked nor compared with the map size here; checkFits tests
        // them against the scale later.
        result.mapping.push_back (degree);
    }

    if (valuesRead < numHeaderValues)
        return juce::Result::fail ("not a keyboard map: the " + juce::String (headerNames[valuesRead]) +
                                   " is missing");

    // Only keys 1..4 are checked. readInteger already rules out negative values, so an upper bound
    // is the only test needed.
    for (int k : { 1, 2, 3, 4 })
        if (header[k] > 127)
            return juce::Result::fail (juce::String ("the ") + headerNames[k] + " must be a MIDI key 0..127");
    if (header[1] > header[2])
        return juce::Result::fail ("the first key lies above the last key");

    result.mapSize = header[0];
    result.firstNote = header[1];
    result.lastNote = header[2];
    result.middleNote = header[3];
    result.referenceNote = header[4];
    result.formalOctaveDegree = header[6];
    // Entries the file leaves out are silent keys.
    result.mapping.resize ((size_t) result.mapSize, unmapped);

    map = std::move (result);
    return juce::Result::ok();
}

juce::Result KeyboardMap::checkFits (int scaleSize) const
{
    // Uses '>' so a degree equal to scaleSize passes, and so does a formal octave of 0 (meaning
    // the last degree).
    if (formalOctaveDegree > scaleSize)
        return juce::Result::fail ("the keyboard map's formal octave is degree " +
                                   juce::String (formalOctaveDegree) + ", past the scale's " +
                                   juce::String (scaleSize) + " degrees");
    for (size_t i = 0; i < mapping.size(); ++i)
        if (mapping[i] > scaleSize)
            return juce::Result::fail ("keyboard map entry " + juce::String ((int) i) + " points to degree " +
                                       juce::String (mapping[i]) + ", past the scale's " +
                                       juce::String (scaleSize) + " degrees");
    return juce::Result::ok();
}
