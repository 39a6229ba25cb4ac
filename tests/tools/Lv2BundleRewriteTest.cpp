// The LV2 metadata rewriter on small documents laid out the way the framework writes a bundle.
#include "lv2/Lv2BundleRewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tests check that the rewriter leaves this head of the document byte for byte unchanged.
const std::string prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix plug:  <https://example.invalid/plugin:> .\n\n";

// A parameter statement as the framework writes it (after the scale points were moved).
std::string parameter (const std::string& id, const std::string& label, const std::string& range,
                       const std::string& labels = "")
{
    // The range text arrives without its closing " ;". When labels are given they start with "\t
    // ;\n", so the maximum line is closed by a separate tab-space-semicolon line, a form the
    // rewriter must accept.
    return "plug:" + id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + label +
           "\" ;\n\trdfs:range atom:Float ;\n" + range + (labels.empty() ? " .\n\n" : labels + " .\n\n");
}

// A parameter with no scale points, so its port gets only a name, default and range.
const std::string cutoff =
    parameter ("CUT", "Cutoff", "\tlv2:default 18000 ;\n\tlv2:minimum 60 ;\n\tlv2:maximum 18000");
// Three enumeration points. The expected port adds lv2:integer next to lv2:enumeration.
const std::string mode =
    parameter ("MODE", "Mode", "\tlv2:default 1 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2",
               "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint [\n\t\trdfs:label \"a\" ;\n"
               "\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"b\" ;\n\t\trdf:value 1 ;\n\t], [\n"
               "\t\trdfs:label \"c\" ;\n\t\trdf:value 2 ;\n\t]");
// Marked both enumeration and toggled. The expected port keeps only lv2:toggled.
const std::string power =
    parameter ("POWER", "Power", "\tlv2:default 0 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1",
               "\t ;\n\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n\tlv2:scalePoint [\n"
               "\t\trdfs:label \"Off\" ;\n\t\trdf:value 0 ;\n\t], [\n\t\trdfs:label \"On\" ;\n"
               "\t\trdf:value 1 ;\n\t]");

// The plug-in statement: two audio ports, the framework's atom and control ports (indices 2 to 6)
// and the parameters as patch properties.
std::string plugin (const std::vector<std::string>& ids)
{
    // An empty mbox in the maintainer. pluginDescription must drop that line but keep the name.
    std::string s = "<https://example.invalid/plugin>\n\ta lv2:Plugin ;\n\tdoap:name \"Example\" ;\n"
                    "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name \"Someone\" ;\n"
                    "\t\tfoaf:mbox <> ;\n\t] ;\n";
    // Both patch lists name every id in the same order. With no ids, each list collapses to
    // "\tpatch:writable ;".
    for (const auto* list : { "writable", "readable" })
    {
        s += std::string ("\tpatch:") + list;
        for (size_t i = 0; i < ids.size(); ++i)
            s += (i == 0 ? "\n\t\tplug:" : " ,\n\t\tplug:") + ids[i];
        s += " ;\n";
    }
    // The last port before the options is the control port at index 6, so new ports must number
    // from 7.
    s += "\tlv2:port [\n\t\ta lv2:InputPort , lv2:AudioPort ;\n\t\tlv2:index 0 ;\n\t] , [\n"
         "\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\tlv2:index 1 ;\n\t] , [\n"
         "\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index 6 ;\n\t\tlv2:symbol \"enabled\" ;\n"
         "\t\tlv2:default 1.0 ;\n\t] ;\n\topts:supportedOption\n\t\tbufs:maxBlockLength .\n";
    return s;
}

// Each search resumes one character after the last match, so overlapping matches are counted too.
size_t count (const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (auto pos = text.find (what); pos != std::string::npos; pos = text.find (what, pos + 1))
        ++n;
    return n;
}
} // namespace

TEST (Lv2BundleRewrite, ParametersBecomeControlPortsAfterTheFrameworksPorts)
{
    const auto before = prefixes + cutoff + mode + power + plugin ({ "CUT", "MODE", "POWER" });
    const auto result = Lv2BundleRewrite::controlPorts (before);
    ASSERT_TRUE (result.ok) << result.error;
    const auto& text = result.text;

    EXPECT_EQ (count (text, "lv2:Parameter"), 0u);
    EXPECT_EQ (count (text, "patch:"), 0u);
    // Numbers gain ".0", each scale point shrinks to one line, and ports follow the patch list
    // order with indices 7, 8 and 9. The list then closes with " ;" before opts:supportedOption.
    const std::string expectedPorts =
        "\t] , [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index 7 ;\n\t\tlv2:symbol \"CUT\" ;\n"
        "\t\tlv2:name \"Cutoff\" ;\n\t\tlv2:default 18000.0 ;\n\t\tlv2:minimum 60.0 ;\n"
        "\t\tlv2:maximum 18000.0 ;\n"
        "\t] , [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index 8 ;\n\t\tlv2:symbol \"MODE\" ;\n"
        "\t\tlv2:name \"Mode\" ;\n\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 2.0 ;\n"
        "\t\tlv2:portProperty lv2:enumeration , lv2:integer ;\n"
        "\t\tlv2:scalePoint [ rdfs:label \"a\" ; rdf:value 0.0 ] , [ rdfs:label \"b\" ; rdf:value 1.0 ] , "
        "[ rdfs:label \"c\" ; rdf:value 2.0 ] ;\n"
        "\t] , [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index 9 ;\n\t\tlv2:symbol \"POWER\" ;\n"
        "\t\tlv2:name \"Power\" ;\n\t\tlv2:default 0.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
        "\t\tlv2:portProperty lv2:toggled ;\n"
        "\t\tlv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0.0 ] , [ rdfs:label \"On\" ; rdf:value 1.0 ] "
        ";\n"
        "\t] ;\n\topts:supportedOption";
    // Anchoring on the enabled port's default line means the new ports must follow index 6
    // directly.
    EXPECT_NE (text.find ("\t\tlv2:default 1.0 ;\n" + expectedPorts), std::string::npos) << text;

    // Everything else stays as it was, and a second run changes nothing.
    EXPECT_EQ (text.substr (0, prefixes.size()), prefixes);
    // The output has no parameters left, so a second run must pass it through unchanged.
    const auto twice = Lv2BundleRewrite::controlPorts (text);
    ASSERT_TRUE (twice.ok) << twice.error;
    EXPECT_EQ (twice.text, text);
}

TEST (Lv2BundleRewrite, RefusesParametersItCannotTurnIntoPorts)
{
    // The ID "2X" starts with a digit and is no valid port symbol. Default 3 lies outside 0..1.
    // The last case has a parameter but a plugin with no lv2:port list.
    const std::vector<std::pair<std::string, std::string>> cases{
        { "ID that is no port symbol",
          prefixes + parameter ("2X", "x", "\tlv2:default 0 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1") +
              plugin ({}) },
        { "no maximum", prefixes + parameter ("X", "x", "\tlv2:default 0 ;\n\tlv2:minimum 0") + plugin ({}) },
        { "default outside the range",
          prefixes + parameter ("X", "x", "\tlv2:default 3 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1") +
              plugin ({}) },
        { "no port list", prefixes + cutoff + "<https://example.invalid/plugin>\n\ta lv2:Plugin .\n" },
    };
    for (const auto& [what, document] : cases)
        EXPECT_FALSE (Lv2BundleRewrite::controlPorts (document).ok) << what;
}

TEST (Lv2BundleRewrite, DescribesThePluginAsAProjectWithClassAndLicence)
{
    const std::string license = "https://spdx.org/licenses/GPL-3.0-only";
    const auto before = prefixes + plugin ({});

    // The given class replaces lv2:Plugin and doap:Project is added beside it. The licence line is
    // expected directly after doap:name.
    const auto result = Lv2BundleRewrite::pluginDescription (before, "lv2:SimulatorPlugin", license);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_NE (result.text.find ("\n\ta lv2:SimulatorPlugin , doap:Project ;\n\tdoap:name \"Example\" ;\n"
                                 "\tdoap:license <" +
                                 license + "> ;\n"),
               std::string::npos)
        << result.text;
    // The mbox line goes while the maintainer's name stays, exactly once.
    EXPECT_EQ (count (result.text, "foaf:mbox"), 0u);
    EXPECT_EQ (count (result.text, "foaf:name \"Someone\""), 1u);

    const auto twice = Lv2BundleRewrite::pluginDescription (result.text, "lv2:SimulatorPlugin", license);
    ASSERT_TRUE (twice.ok);
    EXPECT_EQ (twice.text, result.text);

    // No class given: the framework's stays.
    const auto kept = Lv2BundleRewrite::pluginDescription (before, "", license);
    ASSERT_TRUE (kept.ok);
    EXPECT_NE (kept.text.find ("\ta lv2:Plugin , doap:Project ;"), std::string::npos);

    // A document with no plugin statement is refused.
    EXPECT_FALSE (Lv2BundleRewrite::pluginDescription (prefixes, "", license).ok);
}

TEST (Lv2BundleRewrite, AudioInputBecomesASidechain)
{
    // The plugin's main input group must go; its main output group stays.
    const std::string inputs = "\tpg:mainInput plug:input_group_1 ;\n\tpg:mainOutput plug:output_group_1 ;\n";
    const auto before = prefixes + inputs + plugin ({});
    const auto result = Lv2BundleRewrite::sideChainInput (before);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (count (result.text, "pg:mainInput"), 0u);
    EXPECT_EQ (count (result.text, "pg:mainOutput"), 1u);
    // The port at index 0, the audio input, gains lv2:isSideChain; the audio output at index 1
    // does not.
    EXPECT_NE (result.text.find ("\t\ta lv2:InputPort , lv2:AudioPort ;\n\t\tlv2:index 0 ;\n"
                                 "\t\tlv2:portProperty lv2:isSideChain ;\n\t] , [\n\t\ta lv2:OutputPort"),
               std::string::npos)
        << result.text;
    EXPECT_EQ (count (result.text, "lv2:isSideChain"), 1u) << "only the input is a sidechain";
    EXPECT_EQ (Lv2BundleRewrite::sideChainInput (result.text).text, result.text);
    // A document with no plugin statement is refused.
    EXPECT_FALSE (Lv2BundleRewrite::sideChainInput (prefixes).ok);
}

TEST (Lv2BundleRewrite, WindowDeclaresOnlyWhatLv2UiAllows)
{
    // The framework's ui.ttl.
    const std::string before =
        "<https://example.invalid/plugin:UI>\n"
        "\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n"
        "\t\tui:noUserResize ,\n\t\tui:resize ;\n\n"
        "\tlv2:requiredFeature\n\t\tui:idleInterface ,\n\t\turid:map ,\n\t\tui:parent ,\n"
        "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n\n"
        "\tlv2:optionalFeature\n\t\tui:resize ,\n\t\topts:interface ,\n"
        "\t\topts:options ;\n\n"
        "\topts:supportedOption\n\t\tui:scaleFactor ,\n\t\tparam:sampleRate .\n";
    // Only ui:noUserResize leaves extensionData, and ui:resize there stays. optionalFeature loses
    // ui:resize and opts:interface, keeping opts:options. Everything else matches the input byte
    // for byte.
    const std::string expected =
        "<https://example.invalid/plugin:UI>\n"
        "\tlv2:extensionData\n\t\tui:idleInterface ,\n\t\topts:interface ,\n\t\tui:resize ;\n\n"
        "\tlv2:requiredFeature\n\t\tui:idleInterface ,\n\t\turid:map ,\n\t\tui:parent ,\n"
        "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n\n"
        "\tlv2:optionalFeature\n\t\topts:options ;\n\n"
        "\topts:supportedOption\n\t\tui:scaleFactor ,\n\t\tparam:sampleRate .\n";
    const auto result = Lv2BundleRewrite::ui (before);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.text, expected);
    EXPECT_EQ (Lv2BundleRewrite::ui (expected).text, expected);
}

TEST (Lv2BundleRewrite, ManifestDefinesTheProgramKeyOnce)
{
    const std::string before =
        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n"
        "<https://example.invalid/plugin:preset1>\n\ta pset:Preset ;\n"
        "\tstate:state [ <https://example.invalid/plugin:Program> \"0\"^^xsd:int ; ] .\n\n";
    const auto result = Lv2BundleRewrite::manifest (before, "https://example.invalid/plugin");
    ASSERT_TRUE (result.ok) << result.error;
    // Exactly one statement defines the Program key, with rdfs:range xsd:int, added to a manifest
    // whose presets only use the key.
    EXPECT_EQ (count (result.text, "<https://example.invalid/plugin:Program>\n\ta "), 1u);
    EXPECT_NE (result.text.find ("\trdfs:range xsd:int .\n"), std::string::npos);
    EXPECT_EQ (Lv2BundleRewrite::manifest (result.text, "https://example.invalid/plugin").text, result.text);
    // A manifest with no presets using the key is refused.
    EXPECT_FALSE (Lv2BundleRewrite::manifest ("<x> a <y> .\n", "https://example.invalid/plugin").ok);
}

TEST (Lv2BundleRewrite, NumbersAreWrittenAsFloats)
{
    // Every literal carries a decimal point and none uses an exponent, so 1.0e-5 becomes
    // "0.00001", not "1e-05".
    const std::vector<std::pair<double, std::string>> cases{
        { 0.0, "0.0" },   { 18000.0, "18000.0" }, { -192.0, "-192.0" },
        { 0.26, "0.26" }, { 0.05, "0.05" },       { 1.0e-5, "0.00001" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (Lv2BundleRewrite::floatLiteral (value), text) << value;
}
