// The readers' hostile-input tables once more, through vireo-render: every refused file ends the
// program at once with status 1, one line saying why, and no output file; every readable one renders
// finite sound. A hostile MIDI CC map in the data tree never stops or hangs a render.
#include "synth/PluginProcessor.h"

#include "helpers/HostileInputs.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::File programFolder = juce::File (VIREO_BUILD_DIR).getChildFile ("bin");
// One minute, so a child that hangs on its input gives up its exit code and fails the test instead
// of stalling it.
constexpr int runTimeoutMs = 60000; // a hang shows as a failure, not as a stuck test

struct ToolRun
{
    // Stays -1 when the child could not be started or did not finish in time, which fails both the
    // refused (1) and the accepted (0) expectations.
    int exitCode = -1;
    juce::String output;
};

// Peak of a 32-bit float WAV file, or -1 when it holds a sample that is not finite (or cannot be read).
float peakOf (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));
    // An unreadable or empty file gives -1, so the caller's "at least 0" check fails just as it
    // does for a non-finite sample.
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return -1.0f;
    // Sized from the reader, so the whole file is read in one call whatever its channel count and
    // length.
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (ch, i);
            if (!std::isfinite (x))
                return -1.0f;
            // Plain silence gives 0, which still passes the caller's check: only readability and
            // finiteness are judged here, not loudness.
            peak = std::max (peak, std::abs (x));
        }
    return peak;
}

// The strip's state as a host keeps it, written by hand (this program holds only the synthesizer).
juce::String fxStateText()
{
    // The strip's root element with its SIZE attribute; the sixteen PARAM lines below go between
    // it and the closing tag added on return.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VireoFXStrip SIZE=\"0.7\">\r\n";
    for (const auto& [id, value] : { std::pair{ "CUTOFF", "3000.0" },
                                     { "RESONANCE", "0.7" },
                                     { "DARK", "2.0" },
                                     { "BRIGHT", "2.0" },
                                     { "DRIVEAMT", "4.0" },
                                     { "DRIVEMODE", "1.0" },
                                     { "DELAYAMT", "0.3" },
                                     { "DELAYLENGTHS", "2.0" },
                                     { "DELAYLENGTH", "0.2" },
                                     { "DELAYSYNC", "0.0" },
                                     { "REVAMT", "0.4" },
                                     { "REVLENGTH", "0.6" },
                                     { "CHORUS", "1.0" },
                                     { "SPEAKER", "1.0" },
                                     { "MIX", "1.0" },
                                     { "VOL", "-6.0" } })
        text << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\r\n";
    return text + "</VireoFXStrip>";
}

class RenderHostileInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id plus a random 64-bit hex suffix keeps fixtures of parallel test processes
        // from sharing or deleting each other's folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vireo-render-hostile-" + juce::String ((int) ::getpid()) + "-" +
                                    juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (folder.createDirectory());
        // Passed to the child as XDG_DATA_HOME, so the render reads only this tree and not the
        // user's own data.
        dataHome = folder.getChildFile ("data-home");
        ASSERT_TRUE (dataHome.createDirectory());

        // A short stereo tone for the strip.
        juce::WavAudioFormat wav;
        const auto tone = folder.getChildFile ("tone.wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (tone), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 9600 frames at 48 kHz is 0.2 s of a 220 Hz sine at 0.3 amplitude, the same on both
        // channels; this is the --in file of the strip tests.
        juce::AudioBuffer<float> buffer (2, 9600);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (
                    ch, i,
                    0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 48000.0));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    // Removes everything the test made, including data-home, the CC map and any named pipe.
    void TearDown() override { folder.deleteRecursively(); }

    ToolRun run (const juce::StringArray& arguments) const
    {
        // The command runs through env, not a shell, so paths with spaces or quotes reach the
        // program as single arguments.
        juce::StringArray argv{ "/usr/bin/env", "XDG_DATA_HOME=" + dataHome.getFullPathName(),
                                programFolder.getChildFile ("vireo-render").getFullPathName() };
        argv.addArray (arguments);
        ToolRun result;
        juce::ChildProcess child;
        if (!child.start (argv, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        // All of stdout and stderr is taken as one string; the one-line and message checks look at
        // this combined text.
        result.output = child.readAllProcessOutput();
        // On timeout the child is killed and exitCode keeps its -1.
        if (child.waitForProcessToFinish (runTimeoutMs))
            result.exitCode = (int) child.getExitCode();
        else
            child.kill();
        return result;
    }

    // Renders with the file given to `option`; checks the outcome the input asks for.
    void expectOutcome (const testhelpers::HostileInput& input, const juce::StringArray& arguments,
                        const char* refusal)
    {
        SCOPED_TRACE (input.label);
        const auto out = folder.getChildFile ("out.wav");
        // Cleared first, so "no output file" in a refused case proves this run wrote nothing
        // rather than seeing an earlier case's file.
        out.deleteFile();
        const auto result = run (arguments);
        if (input.refused)
        {
            EXPECT_EQ (result.exitCode, 1) << result.output;
            EXPECT_TRUE (result.output.contains (refusal)) << result.output;
            // After trimming the trailing newline, any remaining newline means the refusal printed
            // more than one line.
            EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
            EXPECT_FALSE (out.exists());
        }
        else
        {
            EXPECT_EQ (result.exitCode, 0) << result.output;
            // peakOf returns -1 for an unreadable or non-finite file, so this passes only for a
            // readable file holding finite samples.
            EXPECT_GE (peakOf (out), 0.0f) << "finite sound";
        }
    }

    juce::StringArray synthArguments (const juce::String& option, const juce::File& file) const
    {
        // The output path is the same out.wav that expectOutcome deletes and inspects.
        return { option,     file.getFullPathName(),
                 "--notes",  "C3 G3 E4",
                 "--length", "0.3s",
                 "--tail",   "0.3s",
                 "--bits",   "32",
                 "--out",    folder.getChildFile ("out.wav").getFullPathName() };
    }

    juce::File folder, dataHome;
};

TEST_F (RenderHostileInputTest, PresetFiles)
{
    TestSynthAudioProcessor processor;
    const auto validFile = folder.getChildFile ("Valid.tovu");
    // A preset saved by the synthesizer itself is the valid base from which the hostile variants
    // are derived.
    processor.saveState (validFile);
    const auto valid = validFile.loadFileAsString();

    auto inputs = testhelpers::hostileXml (valid, testhelpers::bytesOf);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::bytesOf))
        inputs.push_back (extreme);
    // Well-formed XML with a foreign root must still be refused with the preset message.
    inputs.push_back ({ "foreign XML", testhelpers::bytesOf ("<Other><Thing/></Other>"), true });

    const auto file = folder.getChildFile ("Hostile.tovu");
    for (const auto& input : inputs)
    {
        ASSERT_TRUE (testhelpers::writeBytes (file, input.bytes));
        expectOutcome (input, synthArguments ("--preset", file), "is not a Vireo preset");
    }

    const auto pipe = folder.getChildFile ("Pipe.tovu");
    // Opening a FIFO for reading blocks until a writer appears and none ever does, so the program
    // has to refuse it as not a regular file without reading it; a hang would surface through
    // runTimeoutMs.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Empty bytes: the pipe is made by mkfifo, not written by writeBytes.
    expectOutcome ({ "a pipe", {}, true }, synthArguments ("--preset", pipe), "is not a regular file");
}

TEST_F (RenderHostileInputTest, SynthStates)
{
    juce::MemoryBlock validBlock;
    TestSynthAudioProcessor().getStateInformation (validBlock);
    // Keeps only the bytes after the 8-byte header and before the final byte; a 109-byte block,
    // for example, gives 100 characters of XML text.
    const auto valid = juce::String::fromUTF8 (static_cast<const char*> (validBlock.getData()) + 8,
                                               (int) validBlock.getSize() - 9);

    auto inputs = testhelpers::hostileXml (valid, testhelpers::binaryXmlEnvelope);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::binaryXmlEnvelope))
        inputs.push_back (extreme);
    // A well-formed state of the other program still has to be refused by the synthesizer.
    inputs.push_back ({ "the strip's state", testhelpers::binaryXmlEnvelope (fxStateText()), true });
    // Out-of-range numbers are not a refusal: the file must render, and the sound must stay
    // finite.
    inputs.push_back (
        { "settings far out of range",
          testhelpers::binaryXmlEnvelope (valid.replace ("CHORUSSLIDER=\"1.0\"", "CHORUSSLIDER=\"1e30\"")
                                              .replace ("CHAOS=\"0.0\"", "CHAOS=\"1e30\"")),
          false });

    const auto file = folder.getChildFile ("Hostile.state");
    for (const auto& input : inputs)
    {
        ASSERT_TRUE (testhelpers::writeBytes (file, input.bytes));
        expectOutcome (input, synthArguments ("--state", file), "is not a Vireo state");
    }
}

TEST_F (RenderHostileInputTest, StripStates)
{
    const auto valid = fxStateText();
    auto inputs = testhelpers::hostileXml (valid, testhelpers::binaryXmlEnvelope);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::binaryXmlEnvelope))
        inputs.push_back (extreme);
    inputs.push_back (
        { "the synthesizer's state", testhelpers::binaryXmlEnvelope ("<Parameters VELOCITY=\"1\"/>"), true });
    // The unmodified strip state must render, so a reader that refused everything would fail here.
    inputs.push_back ({ "valid", testhelpers::binaryXmlEnvelope (valid), false });

    const auto file = folder.getChildFile ("Hostile.state");
    for (const auto& input : inputs)
    {
        ASSERT_TRUE (testhelpers::writeBytes (file, input.bytes));
        // Strip mode takes the tone written in SetUp as input and the hostile file as its state.
        expectOutcome (input,
                       { "--fx", "--in", folder.getChildFile ("tone.wav").getFullPathName(), "--state",
                         file.getFullPathName(), "--tail", "0.5s", "--bits", "32", "--out",
                         folder.getChildFile ("out.wav").getFullPathName() },
                       "is not a Vireo FX Strip state");
    }
}

TEST_F (RenderHostileInputTest, MidiCcMapsInTheDataTree)
{
    // Created under the test's own data home, so every run of this test reads the map written
    // here.
    const auto settings = dataHome.getChildFile ("TOVU Audio/settings/Vireo");
    ASSERT_TRUE (settings.createDirectory());
    const auto map = settings.getChildFile ("midiConfig.tovu");

    for (const auto& input : testhelpers::hostileCcMaps())
    {
        // Each input starts from no file, so nothing from the previous map remains.
        map.deleteFile();
        ASSERT_TRUE (testhelpers::writeBytes (map, input.bytes));
        // The map is never a reason to stop: every one of them renders.
        expectOutcome ({ input.label, {}, false },
                       { "--notes", "C3 G3 E4", "--length", "0.3s", "--tail", "0.3s", "--bits", "32", "--out",
                         folder.getChildFile ("out.wav").getFullPathName() },
                       "");
    }

    map.deleteFile();
    // A FIFO with no writer would block a plain read, so finishing within the timeout shows the
    // render does not wait on the map.
    ASSERT_EQ (::mkfifo (map.getFullPathName().toRawUTF8(), 0600), 0);
    expectOutcome ({ "a pipe as the map", {}, false },
                   { "--notes", "C3", "--length", "0.2s", "--tail", "0s", "--bits", "32", "--out",
                     folder.getChildFile ("out.wav").getFullPathName() },
                   "");
}
} // namespace
