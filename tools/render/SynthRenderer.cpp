#include "render/SynthRenderer.h"

#include "render/InputFiles.h"
#include "render/InterruptFlag.h"
#include "render/LevelMeter.h"
#include "render/MidiScore.h"
#include "render/ProgressReporter.h"
#include "render/RenderPlayHead.h"
#include "render/ToolConsole.h"
#include "render/WavFileOutput.h"

#include "common/BoundedXml.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/HostState.h"
#include "synth/presets/PresetReader.h"

#include <cmath>

namespace
{
constexpr int outputChannels = 2; // the instrument's "Output" bus is stereo

juce::int64 toSamples (double seconds, double sampleRate)
{
    return (juce::int64) std::llround (seconds * sampleRate);
}

// The file is a synthesizer preset: the instrument's own bounded reader takes it (a regular file, not
// too large, plain XML within the reader's limits, PARAM entries in it). The preset loader
// itself is silent about files it cannot use, so this is the place to say why.
juce::Result checkPreset (const juce::File& file)
{
    if (auto readable = InputFiles::checkReadable (file, "preset"); readable.failed())
        return readable;

    const auto path = file.getFullPathName();
    juce::String whyNot;
    const auto entries = PresetReader::readEntries (file, &whyNot);
    if (!entries.has_value())
        return juce::Result::fail (path + " is not a Vireo preset (" + whyNot + ")");
    return juce::Result::ok();
}

// The bytes of a saved synthesizer state, read through the instrument's bounded reader.
juce::Result readState (const juce::File& file, juce::MemoryBlock& data)
{
    if (auto readable = InputFiles::checkReadable (file, "state file"); readable.failed())
        return readable;

    const auto path = file.getFullPathName();
    juce::String whyNot;
    auto bytes = BoundedXml::readFile (file, HostState::maxStateBytes, &whyNot);
    if (!bytes.has_value())
        return juce::Result::fail (path + " is not a Vireo state (" + whyNot + ")");
    if (HostState::unpack (bytes->getData(), (int) bytes->getSize(), &whyNot) == nullptr)
        return juce::Result::fail (path + " is not a Vireo state (" + whyNot + ")");
    data = std::move (*bytes);
    return juce::Result::ok();
}
} // namespace

SynthRenderer::SynthRenderer (const RenderOptions& opts)
    : options (opts)
{
}

int SynthRenderer::run()
{
    // Everything that can be wrong with the inputs is found before the instrument starts.
    MidiScore score;
    if (options.midi != juce::File())
    {
        if (auto readable = InputFiles::checkReadable (options.midi, "MIDI file"); readable.failed())
            return ToolConsole::fail (readable.getErrorMessage(), ToolConsole::exitFailure);
        if (auto loaded = MidiScore::loadFile (options.midi, score); loaded.failed())
            return ToolConsole::fail (loaded.getErrorMessage(), ToolConsole::exitFailure);
    }
    else
    {
        NotePhrase phrase;
        if (auto parsed = NotePhrase::parse (options.notes, phrase); parsed.failed())
            return ToolConsole::fail (parsed.getErrorMessage(), ToolConsole::exitUsage);
        score = MidiScore::fromPhrase (phrase, options.noteLength, options.velocity, options.tempo);
    }

    if (options.preset != juce::File())
        if (auto preset = checkPreset (options.preset); preset.failed())
            return ToolConsole::fail (preset.getErrorMessage(), ToolConsole::exitFailure);

    juce::MemoryBlock state;
    if (options.state != juce::File())
        if (auto read = readState (options.state, state); read.failed())
            return ToolConsole::fail (read.getErrorMessage(), ToolConsole::exitFailure);

    const double sampleRate = options.sampleRate;
    const int blockSize = options.blockSize;
    const juce::int64 totalSamples = toSamples (score.endSeconds + options.tailSeconds(), sampleRate);

    WavFileOutput output (options.output);
    if (auto opened = output.open (sampleRate, outputChannels, options.bitDepth); opened.failed())
        return ToolConsole::fail (opened.getErrorMessage(), ToolConsole::exitFailure);

    // The instrument, set up the way a host sets it up before playing.
    TestSynthAudioProcessor processor;
    RenderPlayHead playHead (score.tempoMap, sampleRate);
    // A saved state comes first, as a host restores its project before playing (it replaces the
    // start-up preset).
    if (state.getSize() > 0)
        processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.setNonRealtime (true);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The first preparation loads the instrument's start-up preset; the user's comes after it.
    if (options.preset != juce::File())
    {
        // The check above makes this rare (the file changed in between), but a preset that did not
        // load must never be rendered as the start-up sound.
        juce::String whyNot;
        if (!processor.loadState (options.preset, &whyNot))
            return ToolConsole::fail (options.preset.getFullPathName() + " could not be loaded (" + whyNot +
                                          ")",
                                      ToolConsole::exitFailure);
    }

    // A tuning given on the command line replaces the one a state may have brought.
    if (options.scale != juce::File() || options.keymap != juce::File())
    {
        processor.tuning.setStandardTuning();
        if (options.scale != juce::File())
            if (auto loaded = processor.tuning.loadScaleFile (options.scale); loaded.failed())
                return ToolConsole::fail (loaded.getErrorMessage(), ToolConsole::exitFailure);
        if (options.keymap != juce::File())
            if (auto loaded = processor.tuning.loadKeyboardMapFile (options.keymap); loaded.failed())
                return ToolConsole::fail (loaded.getErrorMessage(), ToolConsole::exitFailure);
    }

    if (options.seed.has_value())
        processor.setRandomSeed (*options.seed);

    // The start-up output dip covers sound switches while playing; a render starts with the sound.
    processor.fadeRequested = false;

    const int bufferChannels = juce::jmax (outputChannels, processor.getTotalNumInputChannels(),
                                           processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::AudioBuffer<float> outputView;
    juce::MidiBuffer midi;
    LevelMeter levels;
    ProgressReporter progress (totalSamples, sampleRate);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    int nextEvent = 0;
    const int numEvents = score.events.getNumEvents();

    for (juce::int64 position = 0; position < totalSamples; position += blockSize)
    {
        if (InterruptFlag::raised())
        {
            progress.finish();
            ToolConsole::error ("interrupted; nothing was written");
            return ToolConsole::exitInterrupted;
        }

        const int numSamples = (int) juce::jmin ((juce::int64) blockSize, totalSamples - position);

        // The sidechain input shares the buffer: it hears silence.
        buffer.clear();
        midi.clear();
        while (nextEvent < numEvents)
        {
            const auto& message = score.events.getEventPointer (nextEvent)->message;
            const juce::int64 at = toSamples (message.getTimeStamp(), sampleRate);
            if (at >= position + numSamples)
                break;
            midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, at - position));
            ++nextEvent;
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), bufferChannels, numSamples);
        playHead.setSamplePosition (position);
        processor.processBlock (block, midi);

        outputView.setDataToReferTo (buffer.getArrayOfWritePointers(), outputChannels, numSamples);
        levels.addBlock (outputView, numSamples);
        if (!output.write (outputView, numSamples))
        {
            progress.finish();
            ToolConsole::error ("could not write " + options.output.getFullPathName() +
                                " (is the disk full?)");
            return ToolConsole::exitFailure;
        }
        progress.update (position + numSamples);
    }
    progress.finish();

    if (auto committed = output.commit(); committed.failed())
        return ToolConsole::fail (committed.getErrorMessage(), ToolConsole::exitFailure);

    const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    ProgressReporter::printSummary (options.output, totalSamples, sampleRate, outputChannels,
                                    options.bitDepth, levels, wallSeconds);
    return ToolConsole::exitSuccess;
}
