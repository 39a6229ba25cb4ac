/*
 * Rewrites the Turtle documents of an LV2 bundle by matching their exact text layout: tab indents,
 * " ;\n" line ends, and statements separated by blank lines. controlPorts splits the document into
 * statements and parses each lv2:Parameter statement into a Parameter. It then drops those
 * statements and the patch lists, and writes the parameters as control-port text inside the
 * existing port list. The other entry points make targeted string edits: the plug-in type and
 * licence, sidechain marking, UI list filtering, and a manifest property definition. Each returns
 * a Result made by fail (reason set, ok false, text empty) or done.
 */
#include "lv2/Lv2BundleRewrite.h"

#include "lv2/Lv2ScalePoints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

namespace Lv2BundleRewrite
{
namespace
{
Result fail (const std::string& why)
{
    Result r;
    r.error = why;
    return r;
}

Result done (std::string text)
{
    Result r;
    r.ok = true;
    r.text = std::move (text);
    return r;
}

// Accepts text only when strtod consumes all of it, so "0.5" parses but "0.5x" and "" give
// nullopt.
std::optional<double> parseNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

// The statements of a document: blocks of lines separated by blank lines (the framework ends every
// statement with " .\n\n").
std::vector<std::string> splitBlocks (const std::string& text)
{
    // Each block keeps its trailing "\n\n" and the last block may lack one, so "a\n\nb" gives
    // "a\n\n" and "b". Joining the blocks in order rebuilds the text exactly, which controlPorts
    // relies on when it rebuilds the document.
    std::vector<std::string> blocks;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        auto end = text.find ("\n\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        blocks.push_back (text.substr (start, end - start));
        start = end;
    }
    return blocks;
}

struct ScalePoint
{
    std::string label;
    double value = 0.0;
};

struct Parameter
{
    std::string symbol, label, group;
    double defaultValue = 0.0, minimum = 0.0, maximum = 0.0;
    bool toggled = false, enumeration = false;
    std::vector<ScalePoint> points;
};

bool isSymbol (const std::string& s)
{
    // Matched against the whole string: a letter or underscore, then letters, digits or
    // underscores, so "gain_2" passes and "2gain" fails.
    static const std::regex symbol ("[A-Za-z_][A-Za-z0-9_]*");
    return std::regex_match (s, symbol);
}

// Reads one lv2:Parameter statement as the framework writes it (after Lv2ScalePoints).
std::optional<Parameter> readParameter (const std::string& block, std::string& error)
{
    // A block that does not begin with the subject line is not a parameter: it returns nullopt
    // with error left empty, and the caller keeps the block. A parameter that cannot be read
    // returns nullopt with error set, and the caller refuses the whole document.
    static const std::regex subject ("^plug:([^\\s]+)\n\ta lv2:Parameter ;\n");
    // The captured label keeps its escapes exactly as written, so portText can copy it back into a
    // quoted string unchanged.
    static const std::regex label ("\n\trdfs:label \"((?:[^\"\\\\]|\\\\.)*)\" ;");
    static const std::regex group ("\n\tpg:group plug:([^\\s]+) ;");
    static const std::regex number ("\n\tlv2:(default|minimum|maximum) ([^\\s;]+)");
    static const std::regex properties ("\n\tlv2:portProperty ([^;]*);");
    static const std::regex point (
        "\\[\n\t\trdfs:label \"((?:[^\"\\\\]|\\\\.)*)\" ;\n\t\trdf:value ([^\\s;]+) ;\n\t\\]");

    std::smatch m;
    if (!std::regex_search (block, m, subject))
        return std::nullopt;

    Parameter p;
    p.symbol = m[1];
    const auto where = "plug:" + p.symbol + ": ";
    if (!isSymbol (p.symbol))
    {
        error = where + "the ID is not a valid port symbol";
        return std::nullopt;
    }
    if (!std::regex_search (block, m, label))
    {
        error = where + "no label";
        return std::nullopt;
    }
    p.label = m[1];
    if (std::regex_search (block, m, group))
        p.group = m[1];

    // Counts every default/minimum/maximum match, so a repeated key also makes the count differ
    // from 3. Example: default 0.5, minimum 0, maximum 1 passes; minimum 1 with maximum 1, or
    // default 2 with maximum 1, is refused.
    int found = 0;
    for (std::sregex_iterator it (block.begin(), block.end(), number), last; it != last; ++it)
    {
        const auto value = parseNumber ((*it)[2]);
        if (!value)
        {
            error = where + "cannot read lv2:" + std::string ((*it)[1]);
            return std::nullopt;
        }
        const std::string key = (*it)[1];
        (key == "default" ? p.defaultValue : key == "minimum" ? p.minimum : p.maximum) = *value;
        ++found;
    }
    if (found != 3 || !(p.minimum < p.maximum) || p.defaultValue < p.minimum || p.defaultValue > p.maximum)
    {
        error = where + "no usable default and range";
        return std::nullopt;
    }

    // Only the first portProperty line is read, and its list is searched as plain text for the two
    // properties.
    if (std::regex_search (block, m, properties))
    {
        const std::string list = m[1];
        p.toggled = list.find ("lv2:toggled") != std::string::npos;
        p.enumeration = list.find ("lv2:enumeration") != std::string::npos;
    }
    // Scale points are collected in the order they are written; a statement without any gets an
    // empty list.
    for (std::sregex_iterator it (block.begin(), block.end(), point), last; it != last; ++it)
    {
        const auto value = parseNumber ((*it)[2]);
        if (!value)
        {
            error = where + "cannot read a scale point";
            return std::nullopt;
        }
        p.points.push_back ({ (*it)[1], *value });
    }
    return p;
}

bool isWhole (double v)
{
    // True when the value survives a round trip through long long: 3.0 is whole, 2.5 is not.
    return v == (double) (long long) v;
}

std::string portText (const Parameter& p, int index)
{
    // Each port begins with "\t] , [\n", which closes the previous port node and opens a new one.
    // Inserted just before the port list's final "\t] ;", the existing closing bracket then ends
    // the last generated port.
    std::string s = "\t] , [\n"
                    "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                    "\t\tlv2:index " +
                    std::to_string (index) + " ;\n\t\tlv2:symbol \"" + p.symbol + "\" ;\n\t\tlv2:name \"" +
                    p.label + "\" ;\n";
    if (!p.group.empty())
        s += "\t\tpg:group plug:" + p.group + " ;\n";
    s += "\t\tlv2:default " + floatLiteral (p.defaultValue) + " ;\n\t\tlv2:minimum " +
         floatLiteral (p.minimum) + " ;\n\t\tlv2:maximum " + floatLiteral (p.maximum) + " ;\n";
    // toggled takes precedence over enumeration. lv2:integer is added only when both range ends
    // are whole: 0..4 gets it, 0..1.5 does not.
    if (p.toggled)
        s += "\t\tlv2:portProperty lv2:toggled ;\n";
    else if (p.enumeration)
        s += std::string ("\t\tlv2:portProperty lv2:enumeration") +
             (isWhole (p.minimum) && isWhole (p.maximum) ? " , lv2:integer" : "") + " ;\n";
    if (!p.points.empty())
    {
        s += "\t\tlv2:scalePoint ";
        for (size_t i = 0; i < p.points.size(); ++i)
            s += (i != 0 ? " , " : "") + std::string ("[ rdfs:label \"") + p.points[i].label +
                 "\" ; rdf:value " + floatLiteral (p.points[i].value) + " ]";
        s += " ;\n";
    }
    return s;
}

// Removes a predicate's list ("\tpatch:writable\n\t\tplug:A ,\n\t\tplug:B ;\n") from a statement.
std::string withoutList (std::string text, const std::string& predicate)
{
    // Removes from the predicate's head line through the first " ;\n" after it, inclusive, and
    // only the first occurrence. A missing list leaves the text unchanged, so a second run is a
    // no-op.
    const auto start = text.find ("\t" + predicate + "\n");
    if (start == std::string::npos)
        return text;
    const auto end = text.find (" ;\n", start);
    if (end == std::string::npos)
        return text;
    return text.erase (start, end + 3 - start);
}

// Rewrites the items of a predicate's list ("\tlv2:extensionData\n\t\tA ,\n\t\tB ;\n"), dropping the
// named ones; a list left empty goes with its predicate.
std::string filterList (const std::string& text, const std::string& predicate,
                        const std::vector<std::string>& drop)
{
    const auto head = "\t" + predicate + "\n";
    const auto start = text.find (head);
    if (start == std::string::npos)
        return text;
    const auto end = text.find (" ;\n", start);
    if (end == std::string::npos)
        return text;

    std::vector<std::string> items;
    // Reads one item per line between the head and the list's terminating " ;", stripping leading
    // tabs and a trailing " ,". Example: "\t\tA ,\n\t\tB ;\n" with drop {A} keeps only "B",
    // written back as "\t\tB ;\n".
    std::string::size_type pos = start + head.size();
    while (pos < end)
    {
        auto lineEnd = text.find ('\n', pos);
        if (lineEnd == std::string::npos || lineEnd > end)
            lineEnd = end;
        auto item = text.substr (pos, lineEnd - pos);
        item.erase (0, item.find_first_not_of ('\t'));
        if (item.size() >= 2 && item.compare (item.size() - 2, 2, " ,") == 0)
            item.resize (item.size() - 2);
        if (std::find (drop.begin(), drop.end(), item) == drop.end())
            items.push_back (item);
        // The last item's line end is clamped to end, so this step moves pos past end and stops
        // the loop.
        pos = lineEnd + 1;
    }

    // When every item is dropped, list stays empty and the predicate line disappears together with
    // its items.
    std::string list;
    if (!items.empty())
    {
        list = head;
        for (size_t i = 0; i < items.size(); ++i)
            list += "\t\t" + items[i] + (i + 1 < items.size() ? " ,\n" : " ;\n");
    }
    return text.substr (0, start) + list + text.substr (end + 3);
}

std::string replaceAll (std::string text, const std::string& from, const std::string& to)
{
    // The next search starts after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (auto pos = text.find (from); pos != std::string::npos; pos = text.find (from, pos + to.size()))
        text.replace (pos, from.size(), to);
    return text;
}
} // namespace

std::string floatLiteral (double value)
{
    // formatNumber gives integer text for whole values and %.9g otherwise. Only exponent forms are
    // redone with %.15f and trailing zeros trimmed, keeping one digit after the point: 1e-05
    // becomes "0.000010000000000", then "0.00001".
    auto text = Lv2ScalePoints::formatNumber (value);
    if (text.find_first_of ("eE") != std::string::npos)
    {
        // Small and large numbers in plain decimals ("0.00001", not "1e-05").
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.15f", value);
        text = buffer;
        while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.')
            text.pop_back();
    }
    // A result with no point, exponent or 'n' (as in nan or inf) gets ".0", so 18000 becomes
    // "18000.0".
    if (text.find_first_of (".eEn") == std::string::npos)
        text += ".0";
    return text;
}

Result controlPorts (const std::string& dsp)
{
    static const std::regex indexLine ("\n\t\tlv2:index ([0-9]+) ;");
    const std::string portsEnd = "\t] ;\n\topts:supportedOption";

    std::vector<Parameter> parameters;
    std::string kept;
    // Non-parameter blocks go to kept in their original order. An error in any single parameter
    // refuses the whole document.
    for (const auto& block : splitBlocks (dsp))
    {
        std::string error;
        if (auto p = readParameter (block, error))
            parameters.push_back (*p);
        else if (!error.empty())
            return fail (error);
        else
            kept += block;
    }
    // On already-rewritten output no parameter statements remain, so the document comes back
    // unchanged.
    if (parameters.empty())
        return done (dsp); // nothing (left) to turn into ports

    // New ports continue after the highest lv2:index still present: existing ports 0 to 3 make the
    // first parameter port 4. No index at all leaves 0, which is refused below.
    int nextIndex = 0;
    for (std::sregex_iterator it (kept.begin(), kept.end(), indexLine), last; it != last; ++it)
        nextIndex = std::max (nextIndex, std::stoi ((*it)[1]) + 1);

    kept = withoutList (withoutList (kept, "patch:writable"), "patch:readable");

    // The last occurrence of the port list's closing bracket followed by opts:supportedOption
    // marks where the new ports go.
    const auto end = kept.rfind (portsEnd);
    if (end == std::string::npos || nextIndex == 0)
        return fail ("the plug-in's port list is not where the framework writes it");

    std::string ports;
    for (const auto& p : parameters)
        ports += portText (p, nextIndex++);
    kept.insert (end, ports);
    return done (kept);
}

Result pluginDescription (const std::string& dsp, const std::string& pluginClass, const std::string& license)
{
    // Finds the type line followed by doap:name. The optional ", doap:Project" group lets a second
    // run match its own output and write the same text again.
    static const std::regex typeLine ("\n\ta (lv2:[A-Za-z]+)( , doap:Project)? ;\n\tdoap:name ");
    std::smatch m;
    if (!std::regex_search (dsp, m, typeLine))
        return fail ("no plug-in statement with a type and a name");

    const auto type = pluginClass.empty() ? std::string (m[1]) : pluginClass;
    std::string text =
        m.prefix().str() + "\n\ta " + type + " , doap:Project ;\n\tdoap:name " + m.suffix().str();

    // The licence line goes right after the doap:name line, and only when no doap:license exists.
    // The name line is always present here because it was just written above.
    const auto licenseLine = "\tdoap:license <" + license + "> ;\n";
    if (text.find ("\tdoap:license ") == std::string::npos)
    {
        const auto name = text.find ("\n\tdoap:name ");
        const auto lineEnd = text.find ('\n', name + 1);
        text.insert (lineEnd + 1, licenseLine);
    }
    text = replaceAll (text, "\t\tfoaf:mbox <> ;\n", "");
    return done (text);
}

Result sideChainInput (const std::string& dsp)
{
    const std::string inputPort = "\t\ta lv2:InputPort , lv2:AudioPort ;\n";
    const std::string property = "\t\tlv2:portProperty lv2:isSideChain ;\n";
    if (dsp.find (inputPort) == std::string::npos)
        return fail ("no audio input to mark as a sidechain");

    // For each audio input port, the property goes just before the next "\t]", which closes that
    // port's node. It is skipped if the node already has it, which keeps a repeated run unchanged.
    auto text = replaceAll (dsp, "\tpg:mainInput plug:input_group_1 ;\n", "");
    for (auto pos = text.find (inputPort); pos != std::string::npos; pos = text.find (inputPort, pos + 1))
    {
        const auto end = text.find ("\t]", pos);
        if (end == std::string::npos)
            return fail ("an audio input port without an end");
        if (text.substr (pos, end - pos).find (property) == std::string::npos)
            text.insert (end, property);
    }
    return done (text);
}

Result ui (const std::string& uiDocument)
{
    // The extension-data list is required; an optional-feature list is filtered only if present.
    if (uiDocument.find ("\tlv2:extensionData\n") == std::string::npos)
        return fail ("no extension data in the UI description");
    auto text = filterList (uiDocument, "lv2:extensionData", { "ui:noUserResize" });
    text = filterList (text, "lv2:optionalFeature", { "ui:resize", "opts:interface" });
    return done (text);
}

Result manifest (const std::string& manifestDocument, const std::string& pluginUri)
{
    const auto key = "<" + pluginUri + ":Program>";
    const auto definition = key +
                            "\n"
                            "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                            "\trdfs:label \"program\" ;\n"
                            "\trdfs:comment \"The number of a program in the plug-in's program list.\" ;\n"
                            "\trdfs:range xsd:int .\n";
    // An existing identical definition, preceded by a line break, leaves the manifest unchanged.
    // The rdfs: and xsd: prefixes are required because the definition uses both.
    if (manifestDocument.find ("\n" + definition) != std::string::npos)
        return done (manifestDocument);
    if (manifestDocument.find ("@prefix rdfs:") == std::string::npos ||
        manifestDocument.find ("@prefix xsd:") == std::string::npos)
        return fail ("the manifest has no rdfs: or xsd: prefix");

    auto text = manifestDocument;
    // Strips trailing line breaks until exactly one remains; the added "\n" then leaves a single
    // blank line before the definition.
    while (text.size() >= 2 && text.compare (text.size() - 2, 2, "\n\n") == 0)
        text.pop_back();
    return done (text + "\n" + definition);
}
} // namespace Lv2BundleRewrite
