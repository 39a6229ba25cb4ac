// Checks a built LV2 bundle's parameter metadata against the plug-in's own parameters. Built once per
// product, linked with that product's shared code, so the truth comes from the processor that ships:
//
//   VireoLv2Metadata <bundle>/dsp.ttl          (the synthesizer)
//   VireoFXStripLv2Metadata <bundle>/dsp.ttl   (the effect strip)
//
// Every parameter is an input control port (src/lv2client/Lv2ControlPorts.cpp serves them): one per
// parameter, in host order right after the framework's own ports, named by the parameter's ID, with
// its default and range as floats, and no parameter is left as a patch property.
//
// A host shows an enumerated port's labels and sends the rdf:value of the one the user picks; the
// plug-in reads that value in the parameter's plain range. So for every discrete parameter (every
// choice and switch) the port must list each of the parameter's labels, in order, at the plain value
// that the plug-in reads back as that same label, inside the declared lv2:minimum .. lv2:maximum. A
// choice's labels are its choices and their values its indices. Every other port carries no scale
// points.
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
    int index = -1;
    double defaultValue = 0.0, minimum = 0.0, maximum = 0.0;
    bool hasRange = false, isEnumeration = false, isToggled = false, floatsOnly = true;
    std::vector<ScalePoint> points;
};

// The framework's own control ports, which belong to no parameter.
const juce::StringArray frameworkPorts{ "latency", "freeWheeling", "enabled" };

// The input control ports of a dsp.ttl, by symbol.
std::map<juce::String, Declared> readControlPorts (const std::string& ttl)
{
    std::map<juce::String, Declared> result;
    const std::regex portStart ("\t\ta lv2:InputPort , lv2:ControlPort ;\n");
    const std::regex symbol ("\n\t\tlv2:symbol \"([^\"]+)\" ;"), index ("\n\t\tlv2:index ([0-9]+) ;");
    const std::regex number ("\n\t\tlv2:(default|minimum|maximum) ([^\\s;]+) ;");
    const std::regex point ("\\[ rdfs:label \"([^\"]*)\" ; rdf:value ([^\\s;]+) \\]");

    for (std::sregex_iterator it (ttl.begin(), ttl.end(), portStart), last; it != last; ++it)
    {
        const auto start = (size_t) it->position (0);
        const auto end = ttl.find ("\n\t]", start);
        const auto port = ttl.substr (start, end == std::string::npos ? std::string::npos : end - start);

        Declared d;
        std::smatch m;
        if (!std::regex_search (port, m, symbol) || frameworkPorts.contains (m[1].str()))
            continue;
        const juce::String name (m[1].str());
        if (std::regex_search (port, m, index))
            d.index = std::stoi (m[1]);

        int found = 0;
        for (std::sregex_iterator n (port.begin(), port.end(), number), none; n != none; ++n)
        {
            const auto key = (*n)[1].str(), text = (*n)[2].str();
            (key == "default" ? d.defaultValue : key == "minimum" ? d.minimum : d.maximum) = std::stod (text);
            d.floatsOnly = d.floatsOnly && text.find ('.') != std::string::npos;
            ++found;
        }
        d.hasRange = found == 3;
        d.isEnumeration = port.find ("lv2:enumeration") != std::string::npos;
        d.isToggled = port.find ("lv2:toggled") != std::string::npos;
        for (std::sregex_iterator p (port.begin(), port.end(), point), none; p != none; ++p)
            d.points.push_back ({ juce::String::fromUTF8 ((*p)[1].str().c_str()), std::stod ((*p)[2]) });

        result[name] = d;
    }
    return result;
}

void checkParameter (const juce::RangedAudioParameter& param, const Declared& d)
{
    const auto& id = param.paramID;
    check (d.hasRange, id + ": no default and range declared");
    check (d.floatsOnly, id + ": default and range not written as floats");
    const auto& range = param.getNormalisableRange();
    check (std::abs (d.minimum - range.start) <= valueTolerance * (range.end - range.start)
               && std::abs (d.maximum - range.end) <= valueTolerance * (range.end - range.start),
           id + ": range " + juce::String (d.minimum) + " .. " + juce::String (d.maximum));
    check (std::abs (d.defaultValue - param.convertFrom0to1 (param.getDefaultValue()))
               <= valueTolerance * (range.end - range.start),
           id + ": default " + juce::String (d.defaultValue));

    const int steps = param.getNumSteps();
    const bool listed = param.isDiscrete() && steps >= 2 && steps < scalePointStepLimit;
    if (!listed)
    {
        check (d.points.empty() && !d.isEnumeration && !d.isToggled,
               id + ": a continuous parameter with scale points");
        return;
    }

    check (param.isBoolean() ? d.isToggled : d.isEnumeration,
           id + ": not declared as " + (param.isBoolean() ? "a toggle" : "an enumeration"));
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
    const auto text = file.loadFileAsString().toStdString();
    const auto declared = readControlPorts (text);
    check (text.find ("patch:writable") == std::string::npos && text.find ("a lv2:Parameter") == std::string::npos,
           "parameters are still declared as patch properties");

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // The framework's ports: the audio channels, then atom in and out, latency, free-wheeling, enabled.
    const int firstParameterPort =
        processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels() + 5;
    int enumerations = 0;
    for (auto* p : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (!check (ranged != nullptr, "a parameter without a range: " + p->getName (64)))
            continue;

        const auto found = declared.find (ranged->paramID);
        if (!check (found != declared.end(), ranged->paramID + ": no control port"))
            continue;

        check (found->second.index == firstParameterPort + p->getParameterIndex(),
               ranged->paramID + ": port index " + juce::String (found->second.index) + ", host order gives "
                   + juce::String (firstParameterPort + p->getParameterIndex()));
        checkParameter (*ranged, found->second);
        enumerations += found->second.points.empty() ? 0 : 1;
    }
    check ((int) declared.size() == processor->getParameters().size(),
           juce::String ((int) declared.size()) + " parameter ports in the document, "
               + juce::String (processor->getParameters().size()) + " parameters in the plug-in");

    std::cout << processor->getName() << ": " << declared.size() << " parameter ports, " << enumerations
              << " with labels; " << (failures == 0 ? "all checks passed" : "some checks failed") << "\n";
    return failures == 0 ? 0 : 1;
}
