/*
 * Reads Scala tuning text into a description and a list of degree pitches in cents. readTextFile
 * loads a file after size, NUL and UTF-8 checks. parse then walks the lines: lines starting with
 * '!' are skipped, the first other line is the description, the next non-blank line gives the
 * degree count, and each following line gives one pitch until that many are read. readPitch turns
 * a line's first token into cents, reading it as cents when it has a dot and as a whole-number
 * ratio otherwise. The scale is written only after every check passes, so a failed parse leaves it
 * as it was.
 */
#include "synth/engine/ScalaScale.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Reads a positive whole number of at most maxRatioTerm from the start of text; returns the number of
// characters read (0 when there is no number or it is too large).
int readWholeNumber (const juce::String& text, int start, juce::uint64& value)
{
    value = 0;
    int i = start;
    while (i < text.length() && juce::CharacterFunctions::isDigit (text[i]))
    {
        // The limit is checked after each digit, so with a limit of 1000 the text "12345" returns
        // 0 at its fourth digit.
        value = value * 10 + (juce::uint64) (text[i] - '0');
        if (value > ScalaScale::maxRatioTerm)
            return 0;
        ++i;
    }
    return i - start;
}

// A value ends at the end of the text, at whitespace or at '!', so "3/2!fifth" reads as 3/2.
bool endsValue (const juce::String& text, int position)
{
    return position >= text.length() || juce::CharacterFunctions::isWhitespace (text[position]) ||
           text[position] == '!';
}

// One pitch line: cents or a ratio, then anything (ignored). Returns an empty string when the line is
// a pitch (cents receives it), else the reason.
juce::String readPitch (const juce::String& line, double& cents)
{
    const auto text = line.trimStart();
    if (text.isEmpty())
        return "an empty line where a pitch belongs";

    // The token runs up to the first end, so "701.955 fifth" gives "701.955".
    int end = 0;
    while (end < text.length() && !endsValue (text, end))
        ++end;
    const auto token = text.substring (0, end);

    if (token.containsChar ('.'))
    {
        if (!token.containsOnly ("0123456789.+-") || !token.containsAnyOf ("0123456789"))
            return "\"" + token + "\" is not a number of cents";
        const auto utf8 = token.toStdString();
        char* stop = nullptr;
        // Letters and exponents were rejected above, and strtod must consume the whole token, so
        // "1.2.3" or "+." fails here.
        const double value = std::strtod (utf8.c_str(), &stop);
        if (stop == nullptr || *stop != '\0' || !std::isfinite (value))
            return "\"" + token + "\" is not a number of cents";
        cents = value;
        return {};
    }

    // readWholeNumber reads only digits, so the sign has to be caught here to give its own
    // message.
    if (token.startsWithChar ('-'))
        return "the ratio " + token + " is negative";

    juce::uint64 numerator = 0, denominator = 1;
    const int numeratorLength = readWholeNumber (token, 0, numerator);
    if (numeratorLength == 0)
        return "\"" + token + "\" is not a ratio (or its terms are too large)";
    int position = numeratorLength;
    // For "3/2" the numerator has length 1, '/' sits at position 1 and the denominator has length
    // 1, and 1 + 1 + 1 equals the token length 3. A bare "5" keeps the denominator 1.
    if (position < token.length())
    {
        if (token[position] != '/')
            return "\"" + token + "\" is not a ratio";
        const int denominatorLength = readWholeNumber (token, position + 1, denominator);
        if (denominatorLength == 0 || position + 1 + denominatorLength != token.length())
            return "\"" + token + "\" is not a ratio (or its terms are too large)";
    }
    if (numerator == 0 || denominator == 0)
        return "the ratio " + token + " is zero or divides by zero";

    // For 3/2 this gives 1200 x log2 (1.5), about 701.955 cents.
    cents = 1200.0 * std::log2 ((double) numerator / (double) denominator);
    return {};
}
} // namespace

juce::Result ScalaScale::readTextFile (const juce::File& file, int maxBytes, const juce::String& whatItIs,
                                       juce::String& text)
{
    const auto name = file.getFileName();
    if (!file.existsAsFile())
        return juce::Result::fail ("the " + whatItIs + " file " + name + " does not exist");
    if (file.getSize() > maxBytes)
        return juce::Result::fail (name + " is too large for a " + whatItIs + " (over " +
                                   juce::String (maxBytes / 1024) + " kB)");

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return juce::Result::fail (name + " cannot be read");
    // The bytes actually loaded are checked as well, since the reported size and the loaded size
    // can differ.
    if (bytes.getSize() > (size_t) maxBytes)
        return juce::Result::fail (name + " is too large for a " + whatItIs);

    const auto* data = static_cast<const char*> (bytes.getData());
    // An embedded NUL would end the text early when it is read as a string, so such files are
    // refused.
    for (size_t i = 0; i < bytes.getSize(); ++i)
        if (data[i] == '\0')
            return juce::Result::fail (name + " is not a text file");
    if (!juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return juce::Result::fail (name + " is not a text file (not UTF-8)");

    text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    return juce::Result::ok();
}

juce::Result ScalaScale::parse (const juce::String& text, ScalaScale& scale)
{
    // parse may be given text that did not come through readTextFile, so it repeats the size and
    // NUL checks.
    if (text.getNumBytesAsUTF8() > (size_t) maxFileBytes)
        return juce::Result::fail ("the scale is too large (over " + juce::String (maxFileBytes / 1024) +
                                   " kB)");
    if (text.containsChar (0))
        return juce::Result::fail ("the scale is not text");

    juce::StringArray lines;
    lines.addLines (text);

    juce::String newDescription;
    int count = -1;
    std::vector<double> newCents;
    bool haveDescription = false;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // Comment lines are skipped before the description too, but an empty first line still
        // becomes an empty description.
        if (line.startsWithChar ('!'))
            continue;

        if (!haveDescription)
        {
            newDescription = line.trim();
            haveDescription = true;
            continue;
        }

        // Blank lines carry nothing (files often end in one or two).
        if (line.trim().isEmpty())
            continue;

        if (count < 0)
        {
            const auto t = line.trim();
            int end = 0;
            while (end < t.length() && juce::CharacterFunctions::isDigit (t[end]))
                ++end;
            if (end == 0 || !endsValue (t, end))
                return juce::Result::fail ("line " + juce::String (i + 1) +
                                           ": the number of degrees is missing or not a whole number");
            // A count with more than six digits is refused before getIntValue reads it, so an
            // over-long number never reaches the comparison.
            if (end > 6 || t.substring (0, end).getIntValue() > maxDegrees)
                return juce::Result::fail ("the scale has more than " + juce::String (maxDegrees) +
                                           " degrees");
            count = t.substring (0, end).getIntValue();
            if (count == 0)
                return juce::Result::fail ("the scale has no degrees");
            newCents.reserve ((size_t) count);
            continue;
        }

        // Lines after the promised number of degrees are ignored.
        if ((int) newCents.size() == count)
            break; // text after the last degree is not part of the scale

        double cents = 0.0;
        const auto problem = readPitch (line, cents);
        if (problem.isNotEmpty())
            return juce::Result::fail ("line " + juce::String (i + 1) + ": " + problem);
        if (std::abs (cents) > maxAbsCents)
            return juce::Result::fail ("line " + juce::String (i + 1) +
                                       ": a degree more than ten octaves away");
        newCents.push_back (cents);
    }

    if (!haveDescription || count < 0)
        return juce::Result::fail ("not a scale: the description or the number of degrees is missing");
    if ((int) newCents.size() < count)
        return juce::Result::fail ("the scale promises " + juce::String (count) + " degrees but lists " +
                                   juce::String ((int) newCents.size()));
    // count is at least 1 and the loop stopped only at count entries, so back() has an element.
    // The last degree is the repeat interval and must lie above 0 cents.
    if (!(newCents.back() > 0.0))
        return juce::Result::fail ("the last degree (the interval the scale repeats at) must lie above 1/1");

    scale.description = newDescription;
    scale.cents = std::move (newCents);
    return juce::Result::ok();
}
