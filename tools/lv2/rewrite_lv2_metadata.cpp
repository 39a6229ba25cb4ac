// Run after the framework has written an LV2 bundle's metadata: rewrites dsp.ttl, ui.ttl and
// manifest.ttl so that hosts and validators read what the plug-in does (see Lv2ScalePoints.h and
// Lv2BundleRewrite.h).
//
//   vireo_lv2_metadata <bundle> --uri URI --license URI [--class lv2:SomePlugin] [--sidechain-input yes]
//
// Each file is replaced in one rename, and only when it changed. Exit status 0 on success, 1 when a
// file cannot be read or written or is not laid out as the framework writes it, 2 on wrong use.
#include "lv2/Lv2BundleRewrite.h"
#include "lv2/Lv2ScalePoints.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

namespace
{
bool readFile (const std::string& path, std::string& text)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool replaceFile (const std::string& path, const std::string& text)
{
    const auto temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
        {
            std::remove (temporary.c_str());
            return false;
        }
    }
    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::remove (temporary.c_str());
        return false;
    }
    return true;
}

using Step = std::function<Lv2BundleRewrite::Result (const std::string&)>;

// Runs the steps over one file of the bundle; false (after saying why) when something failed.
bool rewrite (const std::string& path, const std::vector<Step>& steps)
{
    std::string original;
    if (!readFile (path, original))
    {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    auto text = original;
    for (const auto& step : steps)
    {
        const auto result = step (text);
        if (!result.ok)
        {
            std::cerr << path << ": " << result.error << "\n";
            return false;
        }
        text = result.text;
    }
    if (text != original && !replaceFile (path, text))
    {
        std::cerr << path << ": cannot be replaced\n";
        return false;
    }
    std::cout << path << (text != original ? ": rewritten\n" : ": unchanged\n");
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (argc < 2 || argc % 2 != 0 || options.count ("--uri") == 0 || options.count ("--license") == 0)
    {
        std::cerr << "usage: vireo_lv2_metadata <bundle> --uri URI --license URI [--class lv2:SomePlugin]"
                     " [--sidechain-input yes]\n";
        return 2;
    }

    const std::string bundle = std::string (argv[1]) + "/";
    const auto uri = options["--uri"], license = options["--license"], pluginClass = options["--class"];

    const Step scalePoints = [] (const std::string& text)
    {
        const auto r = Lv2ScalePoints::rewrite (text);
        Lv2BundleRewrite::Result result;
        result.ok = r.ok;
        result.text = r.text;
        result.error = r.error;
        return result;
    };
    const Step ports = [] (const std::string& text) { return Lv2BundleRewrite::controlPorts (text); };
    const Step description = [&] (const std::string& text)
    { return Lv2BundleRewrite::pluginDescription (text, pluginClass, license); };
    const Step window = [] (const std::string& text) { return Lv2BundleRewrite::ui (text); };
    const Step presets = [&] (const std::string& text) { return Lv2BundleRewrite::manifest (text, uri); };

    const Step sideChain = [] (const std::string& text) { return Lv2BundleRewrite::sideChainInput (text); };
    std::vector<Step> dspSteps{ scalePoints, ports, description };
    if (options["--sidechain-input"] == "yes")
        dspSteps.push_back (sideChain);

    bool ok = rewrite (bundle + "dsp.ttl", dspSteps);
    ok = rewrite (bundle + "manifest.ttl", { presets }) && ok;
    if (std::ifstream (bundle + "ui.ttl"))
        ok = rewrite (bundle + "ui.ttl", { window }) && ok;
    return ok ? 0 : 1;
}
