// A small plug-in host for the FX Strip's hosting tests. It knows nothing of the plug-in's code: it
// loads the built bundles the way a digital audio workstation does and compares what they play with
// the reference renders of VireoFXStripRender (see FXStripRender.cpp for the folder's layout).
//
//   VireoFXStripHost vst3 <path of "Vireo FX Strip.vst3"> <reference folder>
//       Scans and loads the VST3 bundle, checks its identity and parameter list, plays every case
//       and checks the output; then saves the state through the VST3 interface, restores it into
//       a fresh instance and checks that one plays the same; then restores damaged and hostile
//       states through the VST3 interface and checks that none moves a parameter.
//   VireoFXStripHost lv2 <lv2file program> <shim library> <path of "Vireo FX Strip.lv2">
//                        <reference folder> <URI>
//       Checks that the bundle declares the plug-in under its URI, runs every LV2 case through the
//       lv2file command-line host (the case's settings arrive as an LV2 preset; the shim lets
//       lv2file announce its bounded block length, see BoundedBlockLengthShim.cpp) and checks the
//       written file.
//   VireoFXStripHost compare <output.wav> <reference.wav> [tolerance]
//
// Exit status 0 when every check passes, 1 when one fails, 2 on wrong use.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <optional>

#include "helpers/HostileInputs.h"
#include "helpers/TestPlayHead.h"

namespace
{
// Largest sample difference accepted between a hosted render and the reference. Both run the same
// compiled code, so they normally agree exactly; the margin covers parameter values travelling as
// normalised doubles.
constexpr float defaultTolerance = 1.0e-5f;
// A reference quieter than this (RMS) would make the comparison meaningless.
constexpr float minimumReferenceRms = 1.0e-3f;

int failures = 0;

void fail (const juce::String& message)
{
    ++failures;
    std::cerr << "FAIL: " << message << "\n";
}

void check (bool condition, const juce::String& message)
{
    if (!condition)
        fail (message);
}

struct Settings
{
    double sampleRate = 0.0;
    int blockSize = 0;
    double bpm = 0.0;
    bool viaLv2 = false;
    std::vector<std::pair<int, float>> params; // host index, normalised value
};

Settings readSettings (const juce::File& file)
{
    Settings s;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        if (tokens[0] == "rate")
            s.sampleRate = tokens[1].getDoubleValue();
        else if (tokens[0] == "block")
            s.blockSize = tokens[1].getIntValue();
        else if (tokens[0] == "tempo")
            s.bpm = tokens[1].getDoubleValue();
        else if (tokens[0] == "lv2")
            s.viaLv2 = tokens[1].getIntValue() != 0;
        else if (tokens[0] == "param")
            s.params.emplace_back (tokens[1].getIntValue(), tokens[2].getFloatValue());
    }
    return s;
}

std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return std::nullopt;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return std::nullopt;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

// Same shape and every sample within the tolerance; says where the largest difference is.
bool matches (const juce::String& what, const juce::AudioBuffer<float>& output,
              const juce::AudioBuffer<float>& reference, float tolerance)
{
    if (output.getNumChannels() != reference.getNumChannels() ||
        output.getNumSamples() != reference.getNumSamples())
    {
        fail (what + ": " + juce::String (output.getNumChannels()) + " x " +
              juce::String (output.getNumSamples()) + " samples instead of " +
              juce::String (reference.getNumChannels()) + " x " + juce::String (reference.getNumSamples()));
        return false;
    }

    float worst = 0.0f;
    int worstChannel = 0, worstSample = 0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const float difference = std::abs (output.getSample (ch, i) - reference.getSample (ch, i));
            if (!(difference <= worst)) // also catches NaN
            {
                worst = difference;
                worstChannel = ch;
                worstSample = i;
            }
        }

    const float referenceRms = reference.getRMSLevel (0, 0, reference.getNumSamples());
    std::cout << what << ": largest difference " << worst << " (channel " << worstChannel << ", sample "
              << worstSample << "), reference RMS " << referenceRms << "\n";

    check (referenceRms > minimumReferenceRms, what + ": the reference is (nearly) silent");
    const bool ok = worst <= tolerance;
    check (ok, what + ": differs from the reference by " + juce::String (worst));
    return ok;
}

//==================================================================================================

// The sixteen host parameter names in host order; the wrapper's own bypass comes after them.
const juce::StringArray expectedParameterNames{
    "Cutoff",       "Resonance",         "Dark Shelf", "Bright Shelf", "Drive Amount", "Drive Mode",
    "Delay Level",  "Delay Time Synced", "Delay Time", "Delay Sync",   "Reverb Level", "Reverb Decay",
    "Chorus Level", "Speaker",           "Mix",        "Output Volume"
};

juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const Settings& settings,
                               const juce::AudioBuffer<float>& input)
{
    std::optional<TestPlayHead> playHead;
    if (settings.bpm > 0.0)
        plugin.setPlayHead (&playHead.emplace (settings.bpm));

    plugin.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (2, settings.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += settings.blockSize)
    {
        const int length = juce::jmin (settings.blockSize, input.getNumSamples() - start);
        block.setSize (2, length, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);
        midi.clear();
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return output;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                        const juce::PluginDescription& description,
                                                        const Settings& settings)
{
    juce::String error;
    auto plugin =
        format.createInstanceFromDescription (description, settings.sampleRate, settings.blockSize, error);
    if (plugin == nullptr)
        fail ("cannot create the plug-in: " + error);
    return plugin;
}

void checkIdentity (const juce::PluginDescription& d, juce::AudioPluginInstance& plugin)
{
    check (d.name == "Vireo FX Strip", "plug-in name is \"" + d.name + "\"");
    check (d.manufacturerName == "TOVU Audio", "vendor is \"" + d.manufacturerName + "\"");
    check (!d.isInstrument, "registered as an instrument");
    check (d.numInputChannels == 2 && d.numOutputChannels == 2,
           "channels " + juce::String (d.numInputChannels) + " in, " + juce::String (d.numOutputChannels) +
               " out");
    check (!plugin.acceptsMidi() && !plugin.producesMidi(), "takes or makes MIDI");
    check (plugin.getTailLengthSeconds() == 0.0, "tail is not 0 s");
    // Named programs, the first of them the defaults.
    check (plugin.getNumPrograms() > 1 && plugin.getProgramName (0) == "Default",
           "programs: " + juce::String (plugin.getNumPrograms()) + ", the first \"" +
               plugin.getProgramName (0) + "\"");

    const auto& params = plugin.getParameters();
    std::cout << "parameters:";
    for (auto* p : params)
        std::cout << " [" << p->getName (64) << "]";
    std::cout << "\n";

    // The VST3 wrapper adds its bypass and, with more than one program, its program switch.
    const int extra = params.size() - expectedParameterNames.size();
    check (extra == 1 || extra == 2, "expected 16 parameters, the bypass and the program switch, found " +
                                         juce::String (params.size()));
    for (int i = 0; i < juce::jmin (params.size(), expectedParameterNames.size()); ++i)
        check (params[i]->getName (64) == expectedParameterNames[i],
               "parameter " + juce::String (i) + " is \"" + params[i]->getName (64) + "\"");
    for (int i = expectedParameterNames.size(); i < params.size(); ++i)
        check (params[i]->getName (64).containsIgnoreCase ("bypass") ||
                   params[i]->getName (64).containsIgnoreCase ("program"),
               "parameter " + juce::String (i) + " is \"" + params[i]->getName (64) + "\"");

    // A choice shows its words; the drive mode defaults to "circuit".
    if (params.size() > 5)
        check (params[5]->getCurrentValueAsText() == "circuit",
               "drive mode reads \"" + params[5]->getCurrentValueAsText() + "\"");
}

// The plug-in's state as a host hands it over through the VST3 interface: the framework's host keeps
// the component's state base64-coded inside its own XML envelope.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (head, block);
    return block;
}

// Damaged and hostile states restored through the VST3 interface change no parameter, and the
// plug-in then plays finite sound.
void checkHostileStates (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                         const Settings& settings, const std::optional<juce::AudioBuffer<float>>& input)
{
    auto plugin = instantiate (format, description, settings);
    if (plugin == nullptr || !input)
    {
        fail ("hostile states: no instance or no input");
        return;
    }
    const auto& params = plugin->getParameters();
    for (int i = 0; i < juce::jmin (16, params.size()); ++i)
        params[i]->setValueNotifyingHost (0.25f + 0.03f * (float) i);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto head = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock component;
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr ||
        !component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()) ||
        component.getSize() <= 9)
    {
        fail ("hostile states: the plug-in's own state is not where the host keeps it");
        return;
    }
    const auto textLength =
        (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
    const auto valid = juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8,
                                               juce::jmin (textLength, (int) component.getSize() - 8));

    auto inputs = testhelpers::hostileXml (valid, testhelpers::binaryXmlEnvelope);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::binaryXmlEnvelope))
        inputs.push_back (extreme);

    // The valid state first, so that the host's view and the plug-in agree; parameter changes reach
    // the host's side through the message loop.
    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); };
    const auto validBlock = hostStateAround (component);
    plugin->setStateInformation (validBlock.getData(), (int) validBlock.getSize());
    settle();
    std::vector<float> before;
    for (auto* param : params)
        before.push_back (param->getValue());

    for (const auto& hostile : inputs)
    {
        const auto block = hostStateAround (hostile.bytes);
        plugin->setStateInformation (block.getData(), (int) block.getSize());
    }
    settle();
    for (int i = 0; i < juce::jmin (16, params.size()); ++i)
        check (std::abs (params[i]->getValue() - before[(size_t) i]) < 1.0e-6f,
               "a hostile state moved parameter " + juce::String (i) + " from " +
                   juce::String (before[(size_t) i]) + " to " + juce::String (params[i]->getValue()));

    const auto output = play (*plugin, settings, *input);
    bool finite = true;
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            finite = finite && std::isfinite (output.getSample (ch, i));
    check (finite, "after the hostile states the output holds samples that are not numbers");
    std::cout << "hostile states (VST3): " << inputs.size() << " refused or kept, output finite\n";
}

int checkVst3 (const juce::File& bundle, const juce::File& folder)
{
    if (!bundle.exists())
    {
        fail ("no bundle at " + bundle.getFullPathName() + " (build VireoFXStrip_VST3)");
        return 1;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    if (descriptions.size() != 1)
    {
        fail ("the bundle describes " + juce::String (descriptions.size()) + " plug-ins");
        return 1;
    }
    const auto& description = *descriptions[0];

    const auto cases = folder.findChildFiles (juce::File::findFiles, false, "*.settings");
    check (!cases.isEmpty(), "no cases in " + folder.getFullPathName() + " (run VireoFXStripRender)");

    bool identityChecked = false;
    for (const auto& file : cases)
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto settings = readSettings (file);
        const auto input = readWav (folder.getChildFile (name + "-input.wav"));
        const auto reference = readWav (folder.getChildFile (name + "-reference.wav"));
        if (!input || !reference)
        {
            fail (name + ": missing input or reference");
            continue;
        }

        auto first = instantiate (format, description, settings);
        if (first == nullptr)
            return 1;
        if (!identityChecked)
        {
            checkIdentity (description, *first);
            identityChecked = true;
        }

        const auto& params = first->getParameters();
        for (const auto& [index, value] : settings.params)
        {
            if (!juce::isPositiveAndBelow (index, params.size()))
            {
                fail (name + ": no parameter " + juce::String (index));
                continue;
            }
            params[index]->beginChangeGesture();
            params[index]->setValueNotifyingHost (value);
            params[index]->endChangeGesture();
        }
        matches (name + " (VST3)", play (*first, settings, *input), *reference, defaultTolerance);

        // Save through the VST3 interface, restore into a fresh instance: same values, same sound.
        juce::MemoryBlock state;
        first->getStateInformation (state);
        auto second = instantiate (format, description, settings);
        if (second == nullptr)
            return 1;
        second->setStateInformation (state.getData(), (int) state.getSize());

        const auto& restored = second->getParameters();
        for (int i = 0; i < juce::jmin (params.size(), restored.size()); ++i)
            check (std::abs (restored[i]->getValue() - params[i]->getValue()) < 1.0e-6f,
                   name + ": parameter " + juce::String (i) + " restored as " +
                       juce::String (restored[i]->getValue()) + " instead of " +
                       juce::String (params[i]->getValue()));
        matches (name + " (VST3, restored state)", play (*second, settings, *input), *reference,
                 defaultTolerance);
    }

    if (!cases.isEmpty())
        checkHostileStates (
            format, description, readSettings (cases.getFirst()),
            readWav (folder.getChildFile (cases.getFirst().getFileNameWithoutExtension() + "-input.wav")));
    return failures == 0 ? 0 : 1;
}

//==================================================================================================
int checkLv2 (const juce::String& lv2file, const juce::File& shim, const juce::File& bundle,
              const juce::File& folder, const juce::String& uri)
{
    if (!bundle.getChildFile ("manifest.ttl").existsAsFile())
    {
        fail ("no LV2 bundle at " + bundle.getFullPathName() + " (build VireoFXStrip_LV2)");
        return 1;
    }

    // Debian's framework build names an LV2 plug-in after the product (a URI with spaces that no
    // host accepts) unless the shared code is compiled with JucePlugin_LV2URI defined.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    if (!manifest.contains ("<" + uri + ">"))
    {
        fail ("the bundle's manifest does not declare the plug-in as <" + uri + ">:\n" + manifest);
        return 1;
    }

    const auto presets = folder.getChildFile ("lv2-presets");
    check (presets.getChildFile ("vireo-fx-strip-test-presets.lv2").isDirectory(),
           "no preset bundle in " + presets.getFullPathName() + " (run VireoFXStripRender)");
    check (shim.existsAsFile(), "no shim at " + shim.getFullPathName());

    // lv2file finds plug-ins through LV2_PATH, a list of folders holding bundles. Both variables
    // reach lv2file only: the child inherits them, this process is already loaded.
    const auto lv2Path = bundle.getParentDirectory().getFullPathName() + ":" + presets.getFullPathName();
    ::setenv ("LV2_PATH", lv2Path.toRawUTF8(), 1);
    ::setenv ("LD_PRELOAD", shim.getFullPathName().toRawUTF8(), 1);

    int casesRun = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.settings"))
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto settings = readSettings (file);
        if (!settings.viaLv2)
            continue;
        ++casesRun;

        const auto output = folder.getChildFile (name + "-lv2.wav");
        output.deleteFile();

        juce::ChildProcess process;
        const juce::StringArray command{ lv2file, "--ignore-clipping",
                                         "-b",    juce::String (settings.blockSize),
                                         "-P",    name,
                                         "-i",    folder.getChildFile (name + "-input.wav").getFullPathName(),
                                         "-o",    output.getFullPathName(),
                                         uri };
        std::cout << command.joinIntoString (" ") << "\n";
        if (!process.start (command))
        {
            fail ("cannot start " + lv2file);
            return 1;
        }
        const auto log = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        if (process.getExitCode() != 0 || !output.existsAsFile())
        {
            fail (name + ": lv2file exited with " + juce::String (process.getExitCode()) + ":\n" + log);
            continue;
        }

        const auto rendered = readWav (output);
        const auto reference = readWav (folder.getChildFile (name + "-reference.wav"));
        if (!rendered || !reference)
        {
            fail (name + ": cannot read the output or the reference");
            continue;
        }
        matches (name + " (LV2 through lv2file)", *rendered, *reference, defaultTolerance);
    }

    check (casesRun > 0, "no LV2 cases in " + folder.getFullPathName());
    return failures == 0 ? 0 : 1;
}

int compareFiles (const juce::File& output, const juce::File& reference, float tolerance)
{
    const auto a = readWav (output);
    const auto b = readWav (reference);
    if (!a || !b)
    {
        fail ("cannot read " + (a ? reference : output).getFullPathName());
        return 1;
    }
    return matches (output.getFileName(), *a, *b, tolerance) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args[0] == "vst3" && args.size() == 3)
        return checkVst3 (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]));
    if (args[0] == "lv2" && args.size() == 6)
        return checkLv2 (args[1], cwd.getChildFile (args[2]), cwd.getChildFile (args[3]),
                         cwd.getChildFile (args[4]), args[5]);
    if (args[0] == "compare" && (args.size() == 3 || args.size() == 4))
        return compareFiles (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]),
                             args.size() == 4 ? args[3].getFloatValue() : defaultTolerance);

    std::cerr
        << "usage: VireoFXStripHost vst3 <bundle.vst3> <reference folder>\n"
           "       VireoFXStripHost lv2 <lv2file> <shim.so> <bundle.lv2> <reference folder> <plug-in URI>\n"
           "       VireoFXStripHost compare <output.wav> <reference.wav> [tolerance]\n";
    return 2;
}
