// Checks a built LV2 bundle's parameter metadata against the plug-in's own parameters. Built once per
// product, linked with that product's shared code, so the truth comes from the processor that ships:
//
//   VireoLv2Metadata <bundle>/dsp.ttl          (the synthesizer)
//   VireoFXStripLv2Metadata <bundle>/dsp.ttl   (the effect strip)
//
// A host shows an enumerated parameter's labels and sends the rdf:value of the one the user picks;
// the framework's LV2 wrapper reads that value in the parameter's plain range. So for every
// discrete parameter (every choice and switch) the document must list each of the parameter's
// labels, in order, at the plain value that the plug-in reads back as that same label, inside the
// declared lv2:minimum .. lv2:maximum. A choice's labels are its choices and their values its
// indices. Every other parameter must carry no scale points.
//
// Exit status 0 when every check passes, 1 when one fails, 2 on wrong use.
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

// createPluginFilter(), which every product's shared code defines, is declared by the framework.

namespace
{
// The framework writes numbers with six significant digits.
constexpr double valueTolerance = 1.0e-5;
// The framework lists scale points only for parameters with fewer steps than this.
constexpr int scalePointStepLimit = 1000;

int failures = 0;

// Counts and reports a failed condition; returns the condition.
bool check (bool condition, const juce::String& message)
{
    if (!condition)
    {
        ++failures;
        std::cerr << "FAIL: " << message << "\n";
    }
    return condition;
}

struct ScalePoint
{
    juce::String label;
    double value = 0.0;
};

struct Declared
{
    double minimum = 0.0, maximum = 0.0;
    bool hasRange = false, isEnumeration = false;
    std::vector<ScalePoint> points;
};

// The lv2:Parameter statements of a dsp.ttl, by parameter ID.
std::map<juce::String, Declared> readParameters (const std::string& ttl)
{
    std::map<juce::String, Declared> result;
    const std::regex statementStart ("(^|\n)plug:([^\\s]+)\n\ta lv2:Parameter ;");
    const std::regex minimum ("\n\tlv2:minimum ([^\\s;]+)"), maximum ("\n\tlv2:maximum ([^\\s;]+)");
    const std::regex point ("\n\t\trdfs:label \"([^\"]*)\" ;\n\t\trdf:value ([^\\s;]+) ;");

    for (std::sregex_iterator it (ttl.begin(), ttl.end(), statementStart), last; it != last; ++it)
    {
        const auto start = (size_t) it->position (0);
        const auto end = ttl.find (" .\n", start);
        const auto statement = ttl.substr (start, end == std::string::npos ? std::string::npos : end - start);

        Declared d;
        std::smatch m;
        if (std::regex_search (statement, m, minimum))
        {
            d.minimum = std::stod (m[1]);
            if (std::regex_search (statement, m, maximum))
            {
                d.maximum = std::stod (m[1]);
                d.hasRange = true;
            }
        }
        d.isEnumeration = statement.find ("lv2:enumeration") != std::string::npos;
        for (std::sregex_iterator p (statement.begin(), statement.end(), point), none; p != none; ++p)
            d.points.push_back ({ juce::String::fromUTF8 ((*p)[1].str().c_str()), std::stod ((*p)[2]) });

        result[juce::String ((*it)[2].str())] = d;
    }
    return result;
}

void checkParameter (const juce::RangedAudioParameter& param, const Declared& d)
{
    const auto& id = param.paramID;
    check (d.hasRange, id + ": no range declared");

    const int steps = param.getNumSteps();
    const bool listed = param.isDiscrete() && steps >= 2 && steps < scalePointStepLimit;
    if (!listed)
    {
        check (d.points.empty() && !d.isEnumeration, id + ": a continuous parameter with scale points");
        return;
    }

    check (d.isEnumeration, id + ": not declared as an enumeration");
    if (!check ((int) d.points.size() == steps, id + ": " + juce::String ((int) d.points.size()) +
                                                    " scale points for " + juce::String (steps) + " steps"))
        return;

    auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&param);
    for (int i = 0; i < steps; ++i)
    {
        const auto& sp = d.points[(size_t) i];
        const float normalised = (float) i / (float) (steps - 1);
        const auto label = param.getText (normalised, 1024);
        const double sent = param.convertFrom0to1 (normalised);
        const auto where = id + " \"" + sp.label + "\" at " + juce::String (sp.value) + ": ";

        check (sp.label == label, where + "label " + juce::String (i) + " should be \"" + label + "\"");
        check (std::abs (sp.value - sent) <= valueTolerance,
               where + "the plug-in reads \"" + label + "\" from " + juce::String (sent));
        check (d.minimum <= sp.value && sp.value <= d.maximum,
               where + "outside " + juce::String (d.minimum) + " .. " + juce::String (d.maximum));

        // The wrapper's reading of a value a host sends: normalise within the parameter's range.
        const auto read = param.getText (param.convertTo0to1 ((float) sp.value), 1024);
        check (read == sp.label, where + "the plug-in reads it as \"" + read + "\"");

        if (choice != nullptr)
        {
            check (sp.label == choice->choices[i],
                   where + "choice " + juce::String (i) + " is \"" + choice->choices[i] + "\"");
            check (std::abs (sp.value - i) <= valueTolerance,
                   where + "should be at its index " + juce::String (i));
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <bundle>/dsp.ttl\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (!file.existsAsFile())
    {
        std::cerr << "FAIL: no file " << file.getFullPathName() << "\n";
        return 1;
    }
    const auto declared = readParameters (file.loadFileAsString().toStdString());

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    int enumerations = 0;
    for (auto* p : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (!check (ranged != nullptr, "a parameter without a range: " + p->getName (64)))
            continue;

        const auto found = declared.find (ranged->paramID);
        if (!check (found != declared.end(), ranged->paramID + ": not in the document"))
            continue;

        checkParameter (*ranged, found->second);
        enumerations += found->second.isEnumeration ? 1 : 0;
    }
    check ((int) declared.size() == processor->getParameters().size(),
           juce::String ((int) declared.size()) + " parameters in the document, " +
               juce::String (processor->getParameters().size()) + " in the plug-in");

    std::cout << processor->getName() << ": " << declared.size() << " parameters, " << enumerations
              << " with labels; " << (failures == 0 ? "all checks passed" : "some checks failed") << "\n";
    return failures == 0 ? 0 : 1;
}
