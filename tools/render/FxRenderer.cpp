/*
 * Renders a WAV file through the effect strip processor into a new WAV file. `run` checks the
 * input and clamps its length to what the file really holds, then adds the tail. It builds the
 * processor, restores an optional saved state and then applies each `--set`, and only after that
 * prepares the processor. Its block loop reads input (copying mono to both sides), processes in
 * place, drops the reported latency from the start, and meters and writes the rest. The output is
 * committed only after the loop finishes. `parameterTable` and `applySetting` both go through
 * `rangedParameters` and `plainText`, so help text and accepted values agree.
 */
#include "render/FxRenderer.h"

#include "render/InputFiles.h"
#include "render/InterruptFlag.h"
#include "render/LevelMeter.h"
#include "render/ProgressReporter.h"
#include "render/RenderPlayHead.h"
#include "render/ToolConsole.h"
#include "render/WavFileOutput.h"

#include "common/BoundedXml.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// The work buffer and the fixed two-entry `kept` array in `run` both depend on this being 2.
constexpr int outputChannels = 2;             // the strip's "Output" bus is stereo
// `run` refuses input whose rate falls outside this range, inclusive at both ends.
constexpr double lowestInputRate = 8000.0;    // Hz
constexpr double highestInputRate = 384000.0; // Hz

// Parameters that are not `RangedAudioParameter` are left out, so neither `--set` nor the help
// table can reach them.
juce::Array<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> result;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.add (ranged);
    return result;
}

juce::String plainText (float value)
{
    // Up to four decimals, without trailing zeros: 18000, 0.25, -2.2.
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

// The bytes of a saved strip state, read and checked through the strip's bounded reader.
juce::Result readState (const juce::File& file, juce::MemoryBlock& data)
{
    // An unreadable file fails here with the shared input-file message, before any bytes are read.
    if (auto readable = InputFiles::checkReadable (file, "state file"); readable.failed())
        return readable;

    const auto path = file.getFullPathName();
    juce::String whyNot;
    // Reading stops at the strip's own state size limit; `whyNot` receives the reason when no
    // bytes come back.
    auto bytes = BoundedXml::readFile (file, VireoFXStripAudioProcessor::maxStateBytes, &whyNot);
    if (!bytes.has_value())
        return juce::Result::fail (path + " is not a Vireo FX Strip state (" + whyNot + ")");
    // The XML is unpacked only to check the root tag; the raw bytes are what is handed back for
    // `setStateInformation`.
    const auto xml = BoundedXml::unpackBinary (bytes->getData(), (int) bytes->getSize(),
                                               VireoFXStripAudioProcessor::maxStateBytes, &whyNot);
    if (xml == nullptr)
        return juce::Result::fail (path + " is not a Vireo FX Strip state (" + whyNot + ")");
    if (!xml->getTagName().equalsIgnoreCase (VireoFXStripAudioProcessor::stateType))
        return juce::Result::fail (path + " is not a Vireo FX Strip state (it holds " + xml->getTagName() +
                                   ")");
    // `data` is filled only after every check has passed, so on failure the caller's block is
    // untouched.
    data = std::move (*bytes);
    return juce::Result::ok();
}

// Applies one "--set ID=value" in the parameter's own units, as a host would set it.
juce::Result applySetting (juce::AudioProcessor& processor, const juce::String& id,
                           const juce::String& valueText)
{
    // IDs match case-insensitively, and `known` collects every ID for the error message.
    juce::RangedAudioParameter* target = nullptr;
    juce::StringArray known;
    for (auto* parameter : rangedParameters (processor))
    {
        known.add (parameter->paramID);
        if (parameter->paramID.equalsIgnoreCase (id))
            target = parameter;
    }
    if (target == nullptr)
        return juce::Result::fail ("unknown parameter ID " + id + " (known: " + known.joinIntoString (", ") +
                                   ")");

    const auto& range = target->getNormalisableRange();
    const auto setting = target->paramID + "=" + valueText;
    float value = 0.0f;

    // A choice takes its label first (case-insensitive), then a whole number from 0. With five
    // choices, "2" picks index 2 unless a label "2" exists, while "2.5" and "5" are refused. The
    // index is used as the plain value.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (target))
    {
        int index = choice->choices.indexOf (valueText, true);
        double number = 0.0;
        if (index < 0 && RenderOptions::parseNumber (valueText, number) && number == std::floor (number) &&
            number >= 0.0 && number < choice->choices.size())
            index = (int) number;
        if (index < 0)
            return juce::Result::fail (setting + ": choose one of " + choice->choices.joinIntoString (", ") +
                                       " (or its number from 0)");
        value = (float) index;
    }
    else
    {
        // Other parameters accept any number inside the inclusive range, in the parameter's own
        // units.
        double number = 0.0;
        if (!RenderOptions::parseNumber (valueText, number))
            return juce::Result::fail (setting + ": the value is not a number");
        value = (float) number;
        if (value < range.start || value > range.end)
            return juce::Result::fail (setting + " is outside its range " + plainText (range.start) + " .. " +
                                       plainText (range.end));
    }

    // The host-style setter takes a normalised value, so the plain value is converted through the
    // parameter's own range.
    target->setValueNotifyingHost (target->convertTo0to1 (value));
    return juce::Result::ok();
}
} // namespace

FxRenderer::FxRenderer (const RenderOptions& opts)
    : options (opts)
{
}

// Uses its own freshly built processor, so the table shows the true defaults without any input
// file.
juce::String FxRenderer::parameterTable()
{
    VireoFXStripAudioProcessor processor;
    juce::String table = "Effect strip parameters for --set ID=VALUE\n";

    for (auto* parameter : rangedParameters (processor))
    {
        const auto& range = parameter->getNormalisableRange();
        // The default is stored normalised and converted back to plain units; for a choice that
        // plain value is the index into `choices`.
        const float defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());
        juce::String values;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            values = "one of " + choice->choices.joinIntoString (", ") + " (default " +
                     choice->choices[(int) defaultValue] + ")";
        else
            values = plainText (range.start) + " .. " + plainText (range.end) + " (default " +
                     plainText (defaultValue) + ")";

        // IDs are padded to 14 columns and names (at most 32 characters) to 22, so the value
        // column lines up.
        table << "  " << parameter->paramID.paddedRight (' ', 14)
              << parameter->getName (32).paddedRight (' ', 22) << values << "\n";
    }

    table << "VOL is in dB, CUTOFF in Hz, DELAYLENGTH in seconds, DELAYLENGTHS counts the synced lengths;\n"
             "MIX 0 is the dry input, 1 the processed sound.\n";
    return table;
}

int FxRenderer::run()
{
    if (auto readable = InputFiles::checkReadable (options.input, "input file"); readable.failed())
        return ToolConsole::fail (readable.getErrorMessage(), ToolConsole::exitFailure);

    const auto inputPath = options.input.getFullPathName();
    juce::WavAudioFormat wav;
    // Passing `true` lets the format delete the stream if opening fails; on success the reader
    // owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (options.input), true));
    if (reader == nullptr)
        return ToolConsole::fail (inputPath +
                                      " is not a WAV file (or uses a WAV encoding that cannot be read)",
                                  ToolConsole::exitFailure);

    const int inputChannels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;
    if (inputChannels < 1 || inputChannels > 2)
        return ToolConsole::fail (inputPath + " has " + juce::String (inputChannels) +
                                      " channels; only mono and stereo files can be processed",
                                  ToolConsole::exitFailure);
    if (sampleRate < lowestInputRate || sampleRate > highestInputRate)
        return ToolConsole::fail (inputPath + " has an unusable sample rate of " + juce::String (sampleRate) +
                                      " Hz",
                                  ToolConsole::exitFailure);

    // A damaged header may claim more audio than the file holds; never render past the real data.
    juce::int64 inputFrames = reader->lengthInSamples;
    // Header bytes are not subtracted, so this is an upper bound on the frames. For example,
    // stereo 24-bit gives 6 bytes a frame, and a 6,000,000-byte file yields at most 1,000,000
    // frames.
    const auto bytesPerFrame = (juce::int64) inputChannels * juce::jmax (1, (int) reader->bitsPerSample / 8);
    const juce::int64 framesInFile = options.input.getSize() / bytesPerFrame;
    if (inputFrames > framesInFile)
    {
        ToolConsole::warning (inputPath + " is shorter than its header says; rendering the audio it holds");
        inputFrames = framesInFile;
    }

    // The tail is silence rendered after the input. For example, a 2 s tail at 48000 Hz adds 96000
    // samples.
    const juce::int64 totalSamples =
        inputFrames + (juce::int64) std::llround (options.tailSeconds() * sampleRate);
    if (totalSamples <= 0)
        return ToolConsole::fail (inputPath + " holds no audio", ToolConsole::exitFailure);

    // The strip, with the user's settings applied before it is prepared, as a host restores a
    // project before playing it.
    VireoFXStripAudioProcessor processor;
    // The state is restored before the `--set` values, so command-line settings override the saved
    // ones.
    if (options.state != juce::File())
    {
        juce::MemoryBlock state;
        if (auto read = readState (options.state, state); read.failed())
            return ToolConsole::fail (read.getErrorMessage(), ToolConsole::exitFailure);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
    for (const auto& [id, value] : options.parameterSettings)
        if (auto applied = applySetting (processor, id, value); applied.failed())
            return ToolConsole::fail (applied.getErrorMessage(), ToolConsole::exitUsage);

    // The output is opened before rendering so a bad path fails early; it is committed only after
    // the loop completes.
    WavFileOutput output (options.output);
    if (auto opened = output.open (sampleRate, outputChannels, options.bitDepth); opened.failed())
        return ToolConsole::fail (opened.getErrorMessage(), ToolConsole::exitFailure);

    const auto tempoMap = TempoMap::constant (options.tempo);
    RenderPlayHead playHead (tempoMap, sampleRate);
    const int blockSize = options.blockSize;
    // These calls are made in this order before `prepareToPlay`, and the random seed is applied
    // only once the processor is prepared.
    processor.setNonRealtime (true);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    if (options.seed.has_value())
        processor.setRandomSeed (*options.seed);

    // Whatever latency the chain reports is rendered past the end and cut from the start.
    const int latency = juce::jmax (0, processor.getLatencySamples());
    // With a latency of 64 and blocks of 512, the first block keeps 448 samples from offset 64,
    // and 64 extra samples are rendered at the end.
    const juce::int64 samplesToProcess = totalSamples + latency;
    juce::int64 samplesToSkip = latency;

    juce::AudioBuffer<float> buffer (outputChannels, blockSize);
    juce::MidiBuffer midi;
    LevelMeter levels;
    ProgressReporter progress (totalSamples, sampleRate);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 position = 0; position < samplesToProcess; position += blockSize)
    {
        if (InterruptFlag::raised())
        {
            progress.finish();
            return ToolConsole::fail ("interrupted; nothing was written", ToolConsole::exitInterrupted);
        }

        // The last block may be shorter than `blockSize`.
        const int numSamples = (int) juce::jmin ((juce::int64) blockSize, samplesToProcess - position);
        // Clearing makes everything past the input's end silent, and leaves both channels at zero
        // before any input is read.
        buffer.clear();

        // This is zero once `position` passes the input, so the tail and latency blocks feed only
        // silence.
        const int fromInput =
            (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, inputFrames - position);
        if (fromInput > 0)
        {
            reader->read (buffer.getArrayOfWritePointers(), inputChannels, position, fromInput);
            if (inputChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, fromInput);
        }

        // Wraps the buffer's own memory at this block's length; the processor works in place, and
        // the kept samples are read from the same memory.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), outputChannels, numSamples);
        playHead.setSamplePosition (position);
        midi.clear();
        processor.processBlock (block, midi);

        const int skip = (int) juce::jmin ((juce::int64) numSamples, samplesToSkip);
        samplesToSkip -= skip;
        const int keep = numSamples - skip;
        if (keep <= 0)
            continue;

        // Points past the skipped latency samples within the same buffer, without copying.
        float* kept[outputChannels] = { buffer.getWritePointer (0) + skip,
                                        buffer.getWritePointer (1) + skip };
        juce::AudioBuffer<float> written (kept, outputChannels, keep);
        levels.addBlock (written, keep);
        if (!output.write (written, keep))
        {
            progress.finish();
            return ToolConsole::fail ("could not write " + options.output.getFullPathName() +
                                          " (is the disk full?)",
                                      ToolConsole::exitFailure);
        }
        // Progress counts output samples, so the latency is subtracted from the processing
        // position.
        progress.update (position + numSamples - latency);
    }
    progress.finish();

    if (auto committed = output.commit(); committed.failed())
        return ToolConsole::fail (committed.getErrorMessage(), ToolConsole::exitFailure);

    // Wall time covers only the render loop and commit, not setup.
    const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    ProgressReporter::printSummary (options.output, totalSamples, sampleRate, outputChannels,
                                    options.bitDepth, levels, wallSeconds);
    return ToolConsole::exitSuccess;
}
