// The LV2 metadata fixer on documents laid out the way the framework writes a bundle's dsp.ttl.
#include "lv2/Lv2ScalePoints.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
// One parameter statement as the framework writes it; labels "L0", "L1" ... at the given values.
std::string parameter (const std::string& id, const std::string& minimum, const std::string& maximum,
                       const std::vector<std::string>& values)
{
    // The default is set to the minimum. When scale points exist, the maximum line is closed by a
    // separate "\t ;" line before lv2:portProperty.
    std::string s = "plug:" + id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + id +
                    "\" ;\n\tpg:group plug:main ;\n\trdfs:range atom:Float ;\n\tlv2:default " + minimum +
                    " ;\n\tlv2:minimum " + minimum + " ;\n\tlv2:maximum " + maximum;
    if (values.empty())
        return s + " .\n\n";

    s += "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
    for (size_t i = 0; i < values.size(); ++i)
        s += (i != 0 ? ", " : "") + std::string ("[\n\t\trdfs:label \"L") + std::to_string (i) +
             "\" ;\n\t\trdf:value " + values[i] + " ;\n\t]";
    return s + " .\n\n";
}

const std::string prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix plug:  <https://example.invalid/plugin:> .\n\n";

// A control port block of the kind the framework writes after the parameters: indented ranges
// that belong to no lv2:Parameter.
const std::string ports = "plug:\n\tlv2:port [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                          "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n\t] .\n";

// The rdf:value numbers of one parameter's scale points, in order.
std::vector<std::string> valuesOf (const std::string& ttl, const std::string& id)
{
    // The statement runs from "plug:ID" plus a newline up to the first " .\n". Only lines indented
    // by two tabs count, which is how scale points are indented.
    const auto start = ttl.find ("plug:" + id + "\n");
    const auto end = ttl.find (" .\n", start);
    const auto statement = ttl.substr (start, end - start);

    std::vector<std::string> values;
    const std::regex value ("\t\trdf:value ([^ ]+) ;");
    for (std::sregex_iterator it (statement.begin(), statement.end(), value), last; it != last; ++it)
        values.push_back ((*it)[1]);
    return values;
}
} // namespace

TEST (Lv2ScalePoints, MovesNormalisedLabelsOntoThePlainRangeAndLeavesEverythingElse)
{
    struct Case
    {
        std::string minimum, maximum;
        std::vector<std::string> written, expected;
    };
    // Points are mapped as minimum + value × (maximum − minimum). For example, 0.25 on 0..4 gives
    // 1, and 0.5 on 0.5..2 gives 0.5 + 0.5 × 1.5 = 1.25. Values already equal to the plain steps,
    // or on a 0..1 range where both readings agree, stay unchanged.
    const std::vector<Case> cases{
        { "0", "4", { "0", "0.25", "0.5", "0.75", "1" }, { "0", "1", "2", "3", "4" } }, // five waves
        { "0", "3", { "0", "0.333333", "0.666667", "1" }, { "0", "1", "2", "3" } },     // four octaves
        { "-2", "2", { "0", "0.5", "1" }, { "-2", "0", "2" } },                         // centred range
        { "0", "1", { "0", "1" }, { "0", "1" } },                               // a switch: right already
        { "0", "1", { "0", "0.5", "1" }, { "0", "0.5", "1" } },                 // three-way on 0..1
        { "0", "4", { "0", "1", "2", "3", "4" }, { "0", "1", "2", "3", "4" } }, // already moved
        { "0.5", "2", { "0", "0.5", "1" }, { "0.5", "1.25", "2" } },            // fractional steps
    };

    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE ("case " + std::to_string (c));
        const auto& k = cases[c];
        const auto before = prefixes + parameter ("CUT", "60", "18000", {}) +
                            parameter ("CHOICE", k.minimum, k.maximum, k.written) + ports;

        const auto once = Lv2ScalePoints::rewrite (before);
        ASSERT_TRUE (once.ok) << once.error;
        EXPECT_EQ (valuesOf (once.text, "CHOICE"), k.expected);
        // moved counts parameters whose values changed, not single points, so it is 0 or 1 here.
        EXPECT_EQ (once.moved, k.written == k.expected ? 0 : 1);

        // Only the rdf:value lines may differ.
        const auto expectedText = prefixes + parameter ("CUT", "60", "18000", {}) +
                                  parameter ("CHOICE", k.minimum, k.maximum, k.expected) + ports;
        // The whole text is compared, so CUT, which has no scale points, and the ports block must
        // both pass untouched. The ports block has indented ranges that belong to no parameter.
        EXPECT_EQ (once.text, expectedText);

        // A second run over its own output changes nothing.
        const auto twice = Lv2ScalePoints::rewrite (once.text);
        ASSERT_TRUE (twice.ok) << twice.error;
        EXPECT_EQ (twice.text, once.text);
        EXPECT_EQ (twice.moved, 0);
    }
}

TEST (Lv2ScalePoints, EveryParameterOfADocumentIsHandledOnItsOwn)
{
    const auto before = prefixes + parameter ("WAVE", "0", "4", { "0", "0.25", "0.5", "0.75", "1" }) +
                        parameter ("MODE", "0", "1", { "0", "1" }) +
                        parameter ("OCT", "0", "3", { "0", "0.333333", "0.666667", "1" }) + ports;
    const auto result = Lv2ScalePoints::rewrite (before);
    ASSERT_TRUE (result.ok) << result.error;
    // Only WAVE and OCT change; MODE's 0 and 1 already equal its plain range.
    EXPECT_EQ (result.moved, 2);
    EXPECT_EQ (valuesOf (result.text, "WAVE"), (std::vector<std::string>{ "0", "1", "2", "3", "4" }));
    EXPECT_EQ (valuesOf (result.text, "MODE"), (std::vector<std::string>{ "0", "1" }));
    EXPECT_EQ (valuesOf (result.text, "OCT"), (std::vector<std::string>{ "0", "1", "2", "3" }));
}

TEST (Lv2ScalePoints, RefusesLayoutsItDoesNotUnderstand)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        { "neither normalised nor plain", parameter ("X", "0", "4", { "0", "2", "3", "4", "1" }) },
        { "unreadable value", parameter ("X", "0", "4", { "0", "0.25", "half", "0.75", "1" }) },
        { "empty range", parameter ("X", "2", "2", { "0", "1" }) },
        { "one point only", parameter ("X", "0", "4", { "0" }) },
        { "no maximum", "plug:X\n\ta lv2:Parameter ;\n\tlv2:minimum 0 ;\n\tlv2:scalePoint [\n"
                        "\t\trdfs:label \"a\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"b\" ;\n"
                        "\t\trdf:value 1 ;\n\t] .\n" },
    };
    for (const auto& [what, statement] : cases)
    {
        const auto result = Lv2ScalePoints::rewrite (prefixes + statement);
        EXPECT_FALSE (result.ok) << what;
        // Every refusal names the statement it failed on, here plug:X.
        EXPECT_NE (result.error.find ("plug:X"), std::string::npos) << what << ": " << result.error;
    }
}

TEST (Lv2ScalePoints, NumbersAreWrittenPlainly)
{
    // Unlike the float literals of the bundle rewriter, trailing zeros and the decimal point are
    // dropped and up to nine decimals are kept: 1/3 gives "0.333333333".
    const std::vector<std::pair<double, std::string>> cases{
        { 0.0, "0" },   { 3.0, "3" },     { -2.0, "-2" },
        { 0.5, "0.5" }, { 1.25, "1.25" }, { 1.0 / 3.0, "0.333333333" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (Lv2ScalePoints::formatNumber (value), text) << value;
}
