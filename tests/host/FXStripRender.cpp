// Renders the reference outputs for the plug-in hosting tests: a handful of settings, each run
// through VireoFXStripAudioProcessor in this process, exactly as the shipped bundles run it. For
// every case it writes into the output folder:
//   <case>-input.wav      the stereo test signal (32-bit float)
//   <case>-reference.wav  the processor's output for it (32-bit float)
//   <case>.settings       what a host must reproduce, one item a line:
//                           rate <Hz>, block <samples>, tempo <bpm, 0 = none>, lv2 <0|1>,
//                           param <host index> <normalised value>
// and, in its folder "lv2-presets", one LV2 preset bundle, "vireo-fx-strip-test-presets.lv2", holding
// each LV2 case's saved state as a preset labelled with the case's name (the plug-in's parameters
// are no LV2 control ports, so a command-line LV2 host reaches them through a preset).
//
//   VireoFXStripRender <output folder> <LV2 URI of the plug-in>
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <vector>

#include "helpers/TestPlayHead.h"

namespace
{
struct Case
{
    const char* name;
    double sampleRate;
    int blockSize;
    double bpm;  // host tempo; 0 = the host reports none
    bool viaLv2; // also checked through an LV2 host (which reports no tempo)
    std::vector<std::pair<const char*, float>> settings; // plain values
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        { "defaults", 48000.0, 256, 0.0, true, {} },
        { "coloured",
          48000.0,
          256,
          0.0,
          true,
          { { "DRIVEAMT", 8.0f },
            { "DRIVEMODE", 1.0f },
            { "CUTOFF", 2500.0f },
            { "RESONANCE", 0.6f },
            { "DARK", 2.5f },
            { "BRIGHT", 0.4f },
            { "DELAYAMT", 0.25f },
            { "DELAYLENGTH", 0.3f },
            { "REVAMT", 0.5f },
            { "REVLENGTH", 0.7f },
            { "CHORUS", 0.6f },
            { "MIX", 0.85f },
            { "VOL", -4.0f } } },
        { "synced",
          44100.0,
          512,
          97.0,
          false,
          { { "DELAYSYNC", 1.0f },
            { "DELAYLENGTHS", 5.0f },
            { "DELAYAMT", 0.3f },
            { "DRIVEMODE", 0.0f },
            { "DRIVEAMT", 4.0f },
            { "CHORUS", 0.3f },
            { "REVAMT", 0.2f } } },
        { "whistle",
          48000.0,
          128,
          0.0,
          true,
          { { "RESONANCE", 1.0f }, { "CUTOFF", 3000.0f }, { "MIX", 0.5f }, { "VOL", -6.0f } } },
    };
    return all;
}

// Length of every test signal, in seconds.
constexpr double signalSeconds = 2.0;

// Two different tones per side, a slow tremolo and a few noise bursts: enough movement for the
// drive, filters, echo and reverb to show, and peaks well below full scale.
juce::AudioBuffer<float> makeInput (double sampleRate)
{
    const int numSamples = (int) (signalSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (1234);
    const double twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double tremolo = 0.75 + 0.25 * std::sin (twoPi * 1.5 * t);
        const bool burst = std::fmod (t, 0.5) < 0.04;
        const double noiseL = burst ? 0.3 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
        const double noiseR = burst ? 0.3 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
        buffer.setSample (
            0, i,
            (float) (tremolo * (0.2 * std::sin (twoPi * 220.0 * t) + 0.05 * std::sin (twoPi * 3100.0 * t)) +
                     noiseL));
        buffer.setSample (
            1, i,
            (float) (tremolo * (0.2 * std::sin (twoPi * 330.0 * t) + 0.05 * std::sin (twoPi * 1250.0 * t)) +
                     noiseR));
    }
    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Runs one case; returns the saved state of the processor after its settings were made.
bool renderCase (const Case& c, const juce::File& folder, juce::MemoryBlock& state)
{
    VireoFXStripAudioProcessor proc;
    juce::StringArray settings;
    settings.add ("rate " + juce::String (c.sampleRate));
    settings.add ("block " + juce::String (c.blockSize));
    settings.add ("tempo " + juce::String (c.bpm));
    settings.add (juce::String ("lv2 ") + (c.viaLv2 ? "1" : "0"));

    const auto& params = proc.getParameters();
    for (const auto& [id, plain] : c.settings)
    {
        auto* param = proc.apvts.getParameter (id);
        if (param == nullptr)
        {
            std::cerr << "unknown parameter " << id << "\n";
            return false;
        }
        const float normalised = param->convertTo0to1 (plain);
        param->setValueNotifyingHost (normalised);
        settings.add ("param " + juce::String (params.indexOf (param)) + " " + juce::String (normalised, 9));
    }
    proc.getStateInformation (state);

    std::optional<TestPlayHead> playHead;
    if (c.bpm > 0.0)
        proc.setPlayHead (&playHead.emplace (c.bpm));

    proc.setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
    proc.prepareToPlay (c.sampleRate, c.blockSize);

    const auto input = makeInput (c.sampleRate);
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (2, c.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += c.blockSize)
    {
        const int length = juce::jmin (c.blockSize, input.getNumSamples() - start);
        block.setSize (2, length, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, length);
        proc.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }
    proc.releaseResources();
    proc.setPlayHead (nullptr);

    const juce::String name (c.name);
    return writeWav (folder.getChildFile (name + "-input.wav"), input, c.sampleRate) &&
           writeWav (folder.getChildFile (name + "-reference.wav"), output, c.sampleRate) &&
           folder.getChildFile (name + ".settings").replaceWithText (settings.joinIntoString ("\n") + "\n");
}

// An LV2 preset bundle with one preset per case; the state travels the way the framework's LV2
// wrapper stores it: the processor's state in base 64 under "<plug-in URI>:StateString".
bool writePresetBundle (const juce::File& folder, const juce::String& pluginUri,
                        const std::vector<std::pair<juce::String, juce::MemoryBlock>>& states)
{
    const auto bundle = folder.getChildFile ("lv2-presets").getChildFile ("vireo-fx-strip-test-presets.lv2");
    bundle.deleteRecursively();
    if (!bundle.createDirectory())
        return false;

    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

    for (const auto& [name, state] : states)
        ttl << "<" << pluginUri << ":test-preset-" << name << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label \"" << name << "\" ;\n"
            << "\tstate:state [ <" << pluginUri << ":StateString> \"" << state.toBase64Encoding()
            << "\" ] .\n\n";

    return bundle.getChildFile ("manifest.ttl").replaceWithText (ttl);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: VireoFXStripRender <output folder> <LV2 URI of the plug-in>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::vector<std::pair<juce::String, juce::MemoryBlock>> lv2States;
    for (const auto& c : cases())
    {
        juce::MemoryBlock state;
        if (!renderCase (c, folder, state))
        {
            std::cerr << "rendering " << c.name << " failed\n";
            return 1;
        }
        if (c.viaLv2)
            lv2States.emplace_back (c.name, state);
        std::cout << "rendered " << c.name << "\n";
    }

    if (!writePresetBundle (folder, argv[2], lv2States))
    {
        std::cerr << "cannot write the LV2 presets\n";
        return 1;
    }
    return 0;
}
