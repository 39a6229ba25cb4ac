/*
 * Moves the scale points of lv2:Parameter statements from normalised positions (0 to 1) to plain
 * positions within the parameter's range, editing only the affected lines. A first pass keeps each
 * line with its own break and groups indented lines under the preceding unindented subject line.
 * For each group it records the parameter marker, minimum, maximum, and every rdf:value line with
 * its index and number. A second pass leaves evenly spaced plain points alone, rewrites evenly
 * spaced normalised points in place, and refuses anything else. Joining the lines reproduces every
 * untouched byte.
 */
#include "lv2/Lv2ScalePoints.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace
{
// Largest difference, relative to the span of the range, between a written scale point and the
// position it is taken for. The framework prints six significant digits ("0.333333").
constexpr double positionTolerance = 1.0e-5;

// Scale point value lines must be exactly this prefix, a number and " ;"; "\t\trdf:value 0.5;" is
// refused.
const std::string valuePrefix = "\t\trdf:value ";
const std::string valueSuffix = " ;";

std::vector<std::string> splitLines (const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        const auto end = text.find ('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back (text.substr (start));
            break;
        }
        lines.push_back (text.substr (start, end - start + 1)); // keeps the line break
        start = end + 1;
    }
    return lines;
}

std::string withoutLineBreak (const std::string& line)
{
    auto end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr (0, end);
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

std::optional<double> parseNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // Unlike a plain strtod check, this also rejects results that are not finite.
    if (end != text.c_str() + text.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

// The number after "<key> " on a line such as "\tlv2:minimum 0 ;" or "\tlv2:maximum 4\t ;".
std::optional<double> numberAfter (const std::string& line, const std::string& key)
{
    const auto text = withoutLineBreak (line);
    if (!startsWith (text, key))
        return std::nullopt;
    auto rest = text.substr (key.size());
    // The number ends at the first space, tab or semicolon, so "\tlv2:maximum 4\t ;" yields 4.
    const auto end = rest.find_first_of (" \t;");
    return parseNumber (rest.substr (0, end));
}

// One statement of the document: a subject line ("plug:OSC1WAVETYPE") and the indented lines after
// it, up to the next blank or unindented line.
struct Statement
{
    std::string subject;
    bool isParameter = false;
    std::optional<double> minimum, maximum;
    std::vector<size_t> valueLines; // indices of the scale points' rdf:value lines, in order
    std::vector<double> values;
};

bool near (double a, double b, double span)
{
    // Allowed error is 1e-5 times the span, but never less than 1e-5: a span of 100 allows 0.001,
    // a span of 0.5 allows 0.00001.
    return std::abs (a - b) <= positionTolerance * std::max (span, 1.0);
}
} // namespace

std::string Lv2ScalePoints::formatNumber (double value)
{
    char buffer[64];
    // Whole values below 1e15 in magnitude print as integers (4.0 gives "4"); others use nine
    // significant digits (1/3 gives "0.333333333").
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        std::snprintf (buffer, sizeof (buffer), "%lld", (long long) value);
    else
        std::snprintf (buffer, sizeof (buffer), "%.9g", value);
    return buffer;
}

Lv2ScalePoints::Result Lv2ScalePoints::rewrite (const std::string& ttl)
{
    Result result;
    auto lines = splitLines (ttl);

    std::vector<Statement> statements;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto text = withoutLineBreak (lines[i]);
        // Blank lines and "@" directive lines are skipped without closing the current statement.
        if (text.empty() || text[0] == '@')
            continue;

        if (text[0] != '\t' && text[0] != ' ')
        {
            statements.push_back ({});
            statements.back().subject = text;
            continue;
        }
        // Indented lines before any subject line belong to no statement and are ignored.
        if (statements.empty())
            continue;

        auto& s = statements.back();
        if (text == "\ta lv2:Parameter ;")
            s.isParameter = true;
        else if (auto minimum = numberAfter (text, "\tlv2:minimum "))
            s.minimum = minimum;
        else if (auto maximum = numberAfter (text, "\tlv2:maximum "))
            s.maximum = maximum;
        else if (startsWith (text, valuePrefix))
        {
            const auto number = text.substr (valuePrefix.size(), text.size() - valuePrefix.size());
            const auto end = number.rfind (valueSuffix);
            const auto value = end == std::string::npos ? std::nullopt : parseNumber (number.substr (0, end));
            if (!value || end + valueSuffix.size() != number.size())
            {
                result.error = s.subject + ": cannot read the scale point \"" + text + "\"";
                return result;
            }
            s.valueLines.push_back (i);
            s.values.push_back (*value);
        }
    }

    for (const auto& s : statements)
    {
        if (!s.isParameter || s.values.empty())
            continue;
        // At least two points are needed, because last is the divisor for the even spacing.
        if (!s.minimum || !s.maximum || !(*s.minimum < *s.maximum) || s.values.size() < 2)
        {
            result.error = s.subject + ": scale points without a usable range";
            return result;
        }

        // Trace with minimum 0, maximum 4 and points 0, 0.25, 0.5, 0.75, 1. The plain targets 0,
        // 1, 2, 3, 4 miss, but i/4 matches every point, so the lines become 0, 1, 2, 3, 4.
        const double minimum = *s.minimum, maximum = *s.maximum, span = maximum - minimum;
        const auto last = (double) (s.values.size() - 1);
        bool onPlain = true, onNormalised = true;
        for (size_t i = 0; i < s.values.size(); ++i)
        {
            onPlain = onPlain && near (s.values[i], minimum + span * (double) i / last, span);
            onNormalised = onNormalised && near (s.values[i], (double) i / last, span);
        }

        // A 0 to 1 range fits both checks; plain is tested first, so such points stay untouched.
        if (onPlain)
            continue;
        if (!onNormalised)
        {
            result.error =
                s.subject + ": scale points are neither at the normalised nor at the plain positions";
            return result;
        }

        for (size_t i = 0; i < s.valueLines.size(); ++i)
        {
            auto& line = lines[s.valueLines[i]];
            // The line's original break, including any "\r", is kept after the new value.
            const auto lineBreak = line.substr (withoutLineBreak (line).size());
            line = valuePrefix + formatNumber (minimum + span * (double) i / last) + valueSuffix + lineBreak;
        }
        // moved counts the statements rewritten, not the individual points.
        ++result.moved;
    }

    for (const auto& line : lines)
        result.text += line;
    result.ok = true;
    return result;
}
