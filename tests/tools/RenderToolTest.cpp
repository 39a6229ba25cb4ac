// vireo-render from the outside: the built programs run as child processes on files written here,
// and their WAV files are judged by numbers (length, format, level, spectrum, onset timing).
#include "common/dsp/HiLowCut.h"
#include "synth/PluginProcessor.h"

#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unistd.h>

namespace
{
const juce::File programFolder = juce::File (VIREO_BUILD_DIR).getChildFile ("bin");

// What a run printed (stdout and stderr together) and how it ended.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

// A decoded WAV file, one vector per channel.
struct WavContents
{
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::vector<std::vector<float>> channels;

    size_t numFrames() const { return channels.empty() ? 0 : channels[0].size(); }

    // Channel ch from startSeconds for lengthSeconds.
    std::vector<float> slice (size_t ch, double startSeconds, double lengthSeconds) const
    {
        const auto from = (size_t) std::lround (startSeconds * sampleRate);
        const auto count = (size_t) std::lround (lengthSeconds * sampleRate);
        return { channels[ch].begin() + (long) from, channels[ch].begin() + (long) (from + count) };
    }
};

std::optional<WavContents> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return std::nullopt;

    WavContents contents;
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        contents.channels.emplace_back (buffer.getReadPointer (ch),
                                        buffer.getReadPointer (ch) + buffer.getNumSamples());
    return contents;
}

void writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        new juce::FileOutputStream (file), sampleRate, (unsigned int) channels.size(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    ASSERT_TRUE (
        writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size()));
}

// A preset in the instrument's file format: every parameter at its default (the init sound) unless
// overridden (normalised values by parameter ID), then the nine settings that are not parameters.
void writePreset (const juce::File& file, const std::map<juce::String, float>& overrides = {})
{
    TestSynthAudioProcessor processor;
    juce::String text = "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n<VRSY01>\r\n";
    const auto entry = [&text] (const juce::String& name, double value)
    { text << "<PARAM id=\"" << name << "\"  value=\"" << juce::String (value) << "\"/> \r\n"; };

    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (15);
        if (name == "Chorus")
            continue;
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        const auto found = overrides.find (id);
        entry (name, found != overrides.end() ? found->second : parameter->getDefaultValue());
    }

    entry ("Chorus", 1.0);
    entry ("LFO Fade Speed", 0.0);
    entry ("Chaos", 0.0);
    entry ("Arp On/Off", 0.0);
    entry ("Arp Sync", 1.0);
    entry ("Arp Speed", 0.5);
    entry ("Arp Speed Sync'", 4.0 / 9.0);
    entry ("Arp Pattern", 0.0);
    entry ("Arp Range", 0.0);
    text << "</VRSY01>";
    ASSERT_TRUE (file.replaceWithText (text));
}

constexpr int ticksPerQuarter = 960;

// Two quarter notes, A3 on beat 1 and E4 on beat 3, with the tempo dropping from 120 to 60 BPM on
// beat 2: the first note starts at 0.5 s, the second at 1.0 s + one beat at 60 BPM = 2.0 s (at a
// steady 120 BPM it would start at 1.5 s).
void writeTempoChangeMidi (const juce::File& file, int midiFileType)
{
    juce::MidiMessageSequence conductor, notes;
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);                    // 120 BPM
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 2.0 * ticksPerQuarter); // 60 BPM

    notes.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 1.0 * ticksPerQuarter);
    notes.addEvent (juce::MidiMessage::noteOff (1, 57), 2.0 * ticksPerQuarter);
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 3.0 * ticksPerQuarter);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 4.0 * ticksPerQuarter);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    if (midiFileType == 0)
    {
        conductor.addSequence (notes, 0.0);
        conductor.sort();
        midi.addTrack (conductor);
    }
    else
    {
        midi.addTrack (conductor);
        midi.addTrack (notes);
    }

    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (midi.writeTo (stream, midiFileType));
}

// First sample at or after fromSeconds whose level exceeds threshold, or -1.
long firstSampleAbove (const std::vector<float>& samples, double sampleRate, double fromSeconds,
                       float threshold)
{
    for (auto i = (size_t) std::lround (fromSeconds * sampleRate); i < samples.size(); ++i)
        if (std::abs (samples[i]) > threshold)
            return (long) i;
    return -1;
}

// Level of each octave band from 250 Hz to 16 kHz, in dB (lower octaves hold too few bins of a short
// block for a steady reading of noise).
std::vector<double> octaveBandsDb (const std::vector<float>& samples, double sampleRate)
{
    const auto spectrum = testhelpers::computeSpectrum (samples, sampleRate);
    std::vector<double> bands;
    for (double lo = 250.0; lo < 16000.0; lo *= 2.0)
        bands.push_back (testhelpers::bandEnergyDb (spectrum, lo, lo * 2.0));
    return bands;
}

double noteFrequency (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test processes may run side by side (ctest -j): every fixture gets a folder of its own.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vireo-render-test-" + juce::String ((int) ::getpid()) + "-" +
                                    juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_FALSE (folder.exists());
        ASSERT_TRUE (folder.createDirectory());
        // An empty data tree: no factory preset sneaks into the renders.
        dataHome = folder.getChildFile ("data-home");
        ASSERT_TRUE (dataHome.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Runs vireo-render (or another program of the folder) with the test's data tree; never through a
    // shell.
    ToolRun run (const juce::StringArray& arguments, const juce::String& program = "vireo-render") const
    {
        juce::StringArray argv{ "/usr/bin/env", "XDG_DATA_HOME=" + dataHome.getFullPathName(),
                                programFolder.getChildFile (program).getFullPathName() };
        argv.addArray (arguments);

        ToolRun result;
        juce::ChildProcess child;
        if (!child.start (argv, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        result.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (120000))
            result.exitCode = (int) child.getExitCode();
        return result;
    }

    juce::String path (const juce::String& name) const
    {
        return folder.getChildFile (name).getFullPathName();
    }

    // Files in the test folder (not its data tree), hidden ones included.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f != dataHome)
                names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    juce::File folder, dataHome;
};

//==================================================================================================
// A C major chord with the init preset: the file has the asked-for length, rate and sample format,
// holds finite, clearly audible audio, and its spectrum peaks at the three played fundamentals.
TEST_F (RenderToolTest, KnownChordRendersAtItsFundamentalsInEveryFormat)
{
    writePreset (folder.getChildFile ("init.tovu"));

    struct Case
    {
        const char* rate;
        double expectedRate;
        const char* bits;
        int expectedBits;
        bool isFloat;
    };
    const Case cases[] = { { "44100", 44100.0, "16", 16, false },
                           { "48k", 48000.0, "24", 24, false },
                           { "96k", 96000.0, "32", 32, true } };

    const int chord[] = { 60, 64, 67 }; // C4 E4 G4
    constexpr double held = 3.0, tail = 1.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto out = folder.getChildFile ("chord.wav");
        const auto result =
            run ({ "--preset", path ("init.tovu"), "--notes", "C4 E4 G4", "--length", "3s", "--tail", "1s",
                   "--rate", c.rate, "--bits", c.bits, "--out", out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("wrote " + out.getFullPathName())) << result.output;

        const auto wav = readWav (out);
        ASSERT_TRUE (wav.has_value());
        EXPECT_EQ (wav->sampleRate, c.expectedRate);
        EXPECT_EQ (wav->bitsPerSample, c.expectedBits);
        EXPECT_EQ (wav->isFloat, c.isFloat);
        ASSERT_EQ (wav->channels.size(), 2u);
        EXPECT_EQ (wav->numFrames(), (size_t) std::lround ((held + tail) * c.expectedRate));

        for (const auto& channel : wav->channels)
        {
            ASSERT_TRUE (testhelpers::allFinite (channel));
            EXPECT_LE (testhelpers::peakLevel (channel), 1.0f);
        }

        // A long stretch of the held chord, for a resolution well under a hertz.
        const auto sustain = wav->slice (0, 0.3, 2.5);
        EXPECT_GT (testhelpers::gainToDb (testhelpers::rms (sustain)), -40.0);

        const auto spectrum = testhelpers::computeSpectrum (sustain, wav->sampleRate);
        const double strongest = testhelpers::peakFrequency (spectrum, 50.0, 5000.0);
        double strongestDistance = 1.0e9;
        for (int note : chord)
        {
            const double f0 = noteFrequency (note);
            SCOPED_TRACE (f0);
            strongestDistance = std::min (strongestDistance, std::abs (strongest - f0));
            EXPECT_NEAR (testhelpers::peakFrequency (spectrum, f0 - 15.0, f0 + 15.0), f0, 0.5);
            // Each fundamental stands far above the quiet between the notes (F4 is not played).
            EXPECT_GT (
                testhelpers::bandEnergyDb (spectrum, f0 - 3.0, f0 + 3.0),
                testhelpers::bandEnergyDb (spectrum, noteFrequency (65) - 3.0, noteFrequency (65) + 3.0) +
                    30.0);
        }
        EXPECT_LT (strongestDistance, 0.5) << "strongest peak at " << strongest << " Hz";

        // The notes were released: the tail ends in silence.
        EXPECT_LT (testhelpers::rms (wav->slice (0, held + 0.5, 0.4)), 1.0e-3);
    }
}

// Two renders of the same MIDI file agree in level and spectrum: closely for the init sound (whose
// only randomness lies far below it), and within the scatter of the noise for a sound that mixes in
// the noise oscillator.
TEST_F (RenderToolTest, RenderingTwiceGivesTheSameLevelsAndSpectra)
{
    writeTempoChangeMidi (folder.getChildFile ("song.mid"), 1);
    writePreset (folder.getChildFile ("init.tovu"));
    writePreset (folder.getChildFile ("noisy.tovu"), { { "OSC2WAVETYPE", 0.0f }, { "OSCMIX", 0.5f } });

    struct Case
    {
        const char* preset;
        double toleranceDb;
    };
    for (const auto& c : { Case{ "init.tovu", 0.1 }, Case{ "noisy.tovu", 1.0 } })
    {
        SCOPED_TRACE (c.preset);
        std::vector<WavContents> renders;
        for (const char* name : { "first.wav", "second.wav" })
        {
            const auto result =
                run ({ "--preset", path (c.preset), "--midi", path ("song.mid"), "--out", path (name) });
            ASSERT_EQ (result.exitCode, 0) << result.output;
            const auto wav = readWav (folder.getChildFile (name));
            ASSERT_TRUE (wav.has_value());
            renders.push_back (*wav);
        }

        ASSERT_EQ (renders[0].numFrames(), renders[1].numFrames());
        for (size_t ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (ch);
            for (double start : { 0.5, 2.0 }) // the two notes
            {
                const auto a = renders[0].slice (ch, start, 0.45);
                const auto b = renders[1].slice (ch, start, 0.45);
                EXPECT_NEAR (testhelpers::gainToDb (testhelpers::rms (a)),
                             testhelpers::gainToDb (testhelpers::rms (b)), c.toleranceDb);

                const auto bandsA = octaveBandsDb (a, renders[0].sampleRate);
                const auto bandsB = octaveBandsDb (b, renders[1].sampleRate);
                // Every band that carries a real part of the sound (within 40 dB of the loudest).
                const double loudest = *std::max_element (bandsA.begin(), bandsA.end());
                for (size_t band = 0; band < bandsA.size(); ++band)
                    if (bandsA[band] > loudest - 40.0)
                        EXPECT_NEAR (bandsA[band], bandsB[band], c.toleranceDb) << "octave band " << band;
            }
        }
    }
}

// The tempo map moves notes: the second note lands where the slower tempo puts it, to within the
// instrument's sub-block timing, for both file types and for any block size.
TEST_F (RenderToolTest, TempoChangeMovesNoteOnsetsToTheRightSample)
{
    writePreset (folder.getChildFile ("init.tovu"));

    struct Case
    {
        int midiFileType;
        const char* block;
    };
    for (const auto& c : { Case{ 1, "512" }, Case{ 0, "100" } })
    {
        SCOPED_TRACE (c.midiFileType);
        writeTempoChangeMidi (folder.getChildFile ("song.mid"), c.midiFileType);

        const auto result =
            run ({ "--preset", path ("init.tovu"), "--midi", path ("song.mid"), "--rate", "48000", "--block",
                   c.block, "--tail", "0.5s", "--out", path ("song.wav") });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto wav = readWav (folder.getChildFile ("song.wav"));
        ASSERT_TRUE (wav.has_value());

        // Last note-off at 3.0 s plus the tail.
        EXPECT_EQ (wav->numFrames(), (size_t) (3.5 * 48000));

        const auto& left = wav->channels[0];
        const float threshold = 1.0e-3f * testhelpers::peakLevel (left);
        for (double expectedSeconds : { 0.5, 2.0 })
        {
            SCOPED_TRACE (expectedSeconds);
            const auto expected = (long) std::lround (expectedSeconds * 48000.0);
            // Nothing sounds in the quarter second before the note...
            const auto onset = firstSampleAbove (left, 48000.0, expectedSeconds - 0.25, threshold);
            // ...and it starts within a framework sub-block (32 samples) of its sample, then a few
            // samples of attack.
            EXPECT_GE (onset, expected - 32);
            EXPECT_LE (onset, expected + 64);
        }
    }
}

//==================================================================================================
// The effect strip at its defaults applies its chain gain (its fixed band limiter, x1.7 and -2.2 dB) to a
// 1 kHz tone; --set takes plain units; a mono input comes out on both sides; the file keeps the input's
// rate and length.
TEST_F (RenderToolTest, EffectModeAppliesTheExpectedGainToATone)
{
    constexpr double rate = 48000.0, hz = 1000.0, seconds = 1.5;
    constexpr float amplitude = 0.1f;
    const auto tone = testhelpers::makeSine (hz, rate, (int) (seconds * rate), amplitude);
    writeWav (folder.getChildFile ("stereo.wav"), { tone, tone }, rate);
    writeWav (folder.getChildFile ("mono.wav"), { tone }, rate);

    // The band limiter's own small gain at the tone, measured on the same stretch.
    HiLowCut limiter;
    limiter.prepare ({ rate, 512, 2 });
    std::vector<std::vector<float>> limited{ tone, tone };
    testhelpers::processInBlocks (limited, 512,
                                  [&] (float* const* ch, int n, int len) { limiter.process (ch, n, len); });
    const double limiterDb = testhelpers::gainToDb (
        testhelpers::toneAmplitude (limited[0].data() + 24000, 43200, hz, rate) / amplitude);
    const double chainGainDb = limiterDb + testhelpers::gainToDb (1.7) - 2.2;

    struct Case
    {
        const char* input;
        juce::StringArray settings;
        double expectedDb;
    };
    const Case cases[] = {
        { "stereo.wav", {}, chainGainDb },
        { "mono.wav", {}, chainGainDb },
        { "stereo.wav", { "--set", "VOL=-8.2" }, chainGainDb - 6.0 },
        { "stereo.wav", { "--set", "mix=0" }, -2.2 }, // dry, only the volume
        { "stereo.wav", { "--set", "SPEAKER=off", "--set", "DRIVEMODE=1" }, chainGainDb }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input + (" " + c.settings.joinIntoString (" ")));
        juce::StringArray arguments{
            "--fx", "--in", path (c.input), "--bits", "32", "--out", path ("fx.wav")
        };
        arguments.addArray (c.settings);
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto wav = readWav (folder.getChildFile ("fx.wav"));
        ASSERT_TRUE (wav.has_value());
        EXPECT_EQ (wav->sampleRate, rate);
        EXPECT_TRUE (wav->isFloat);
        ASSERT_EQ (wav->channels.size(), 2u);
        EXPECT_EQ (wav->numFrames(), tone.size());

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto window = wav->slice (ch, 0.5, 0.9);
            const double level = testhelpers::toneAmplitude (window, hz, rate);
            EXPECT_NEAR (testhelpers::gainToDb (level / amplitude), c.expectedDb, 0.05) << "channel " << ch;
        }
    }
}

//==================================================================================================
// Every way a render can be refused: a non-zero exit, the reason in one line, and no output file
// (not even a temporary one), while a file already at the target survives untouched.
TEST_F (RenderToolTest, ErrorsExitNonZeroWithTheirMessageAndLeaveNoOutput)
{
    writePreset (folder.getChildFile ("init.tovu"));
    writeTempoChangeMidi (folder.getChildFile ("song.mid"), 1);
    writeWav (folder.getChildFile ("tone.wav"), { testhelpers::makeSine (440.0, 48000.0, 4800, 0.1f) },
              48000.0);
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a preset, not MIDI, not audio"));
    // A MIDI header announcing two tracks, then a track chunk that claims far more bytes than follow.
    const juce::uint8 broken[] = { 'M',  'T', 'h', 'd', 0,   0,    0,    6,    0,    1,    0,    2,   0x03,
                                   0xc0, 'M', 'T', 'r', 'k', 0x7f, 0xff, 0xff, 0xff, 0x00, 0x90, 0x3c };
    ASSERT_TRUE (folder.getChildFile ("broken.mid").replaceWithData (broken, sizeof (broken)));
    ASSERT_TRUE (folder.getChildFile ("a-folder.wav").createDirectory());
    const auto out = path ("out.wav");

    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        { "missing MIDI file", { "--midi", path ("nothing.mid"), "--out", out }, "does not exist" },
        { "missing preset",
          { "--preset", path ("nothing.tovu"), "--notes", "C4", "--out", out },
          "does not exist" },
        { "missing WAV input", { "--fx", "--in", path ("nothing.wav"), "--out", out }, "does not exist" },
        { "folder as MIDI file", { "--midi", folder.getFullPathName(), "--out", out }, "is a folder" },
        { "WAV as MIDI", { "--midi", path ("tone.wav"), "--out", out }, "is not a Standard MIDI File" },
        { "damaged MIDI", { "--midi", path ("broken.mid"), "--out", out }, "damaged" },
        { "text as preset",
          { "--preset", path ("notes.txt"), "--notes", "C4", "--out", out },
          "is not a Vireo preset" },
        { "MIDI as preset",
          { "--preset", path ("song.mid"), "--notes", "C4", "--out", out },
          "is not a Vireo preset" },
        { "MIDI as WAV", { "--fx", "--in", path ("song.mid"), "--out", out }, "is not a WAV file" },
        { "unknown option", { "--notes", "C4", "--loud", "--out", out }, "unknown option --loud" },
        { "unknown parameter",
          { "--fx", "--in", path ("tone.wav"), "--set", "WOBBLE=3", "--out", out },
          "unknown parameter ID WOBBLE" },
        { "value out of range",
          { "--fx", "--in", path ("tone.wav"), "--set", "CUTOFF=5", "--out", out },
          "outside its range" },
        { "not a note", { "--notes", "C4 X9", "--out", out }, "\"X9\" in --notes is not a note" },
        { "no such folder", { "--notes", "C4", "--out", path ("missing/out.wav") }, "does not exist" },
        { "output is a folder", { "--notes", "C4", "--out", path ("a-folder.wav") }, "is a folder" },
        { "output not a WAV name",
          { "--midi", path ("song.mid"), "--out", path ("song.mid") },
          "must end in .wav" },
        { "output overwrites the input",
          { "--fx", "--in", path ("tone.wav"), "--out", path ("tone.wav") },
          "would overwrite an input file" },
    };

    const auto before = filesInFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = run (c.arguments);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains ("vireo-render: error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (filesInFolder(), before) << "left behind: " << filesInFolder().joinIntoString (", ");
    }

    // A refused render leaves an earlier file at the target as it was.
    ASSERT_TRUE (folder.getChildFile ("out.wav").replaceWithText ("earlier render"));
    const auto result = run ({ "--preset", path ("notes.txt"), "--notes", "C4", "--out", out });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_EQ (folder.getChildFile ("out.wav").loadFileAsString(), "earlier render");
}

// --help names every option, with examples, and exits cleanly; the effect mode lists its parameters.
TEST_F (RenderToolTest, HelpDocumentsEveryOption)
{
    const auto help = run ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    for (const char* option :
         { "--preset", "--midi", "--notes", "--length", "--velocity", "--tempo", "--rate", "--fx", "--in",
           "--set", "--out", "--bits", "--block", "--tail", "--state", "--scale", "--keymap", "Examples" })
        EXPECT_TRUE (help.output.contains (option)) << option;

    EXPECT_TRUE (help.output.contains ("--seed"));

    // The effect mode's help is about the effect mode: its options and its parameters, not the
    // synthesizer's.
    const auto fxHelp = run ({ "--fx", "--help" });
    EXPECT_EQ (fxHelp.exitCode, 0);
    for (const char* id : { "CUTOFF", "DRIVEMODE", "SPEAKER", "MIX", "VOL", "--in", "--set", "--seed" })
        EXPECT_TRUE (fxHelp.output.contains (id)) << id;
    for (const char* synthOnly : { "--midi", "--notes", "--velocity" })
        EXPECT_FALSE (fxHelp.output.contains (synthOnly)) << synthOnly;
}

// --seed makes a render repeatable bit for bit in both modes (noise oscillator, drift, battery
// crackle and the speaker's noise all in play); another seed, or none, gives another file.
TEST_F (RenderToolTest, SameSeedGivesTheSameFileBitForBit)
{
    writeTempoChangeMidi (folder.getChildFile ("song.mid"), 1);
    writePreset (
        folder.getChildFile ("noisy.tovu"),
        { { "OSC2WAVETYPE", 0.0f }, { "OSCMIX", 0.5f }, { "DRIFTAMNT", 0.97f }, { "CONVAMNT", 1.0f } });
    const auto tone = testhelpers::makeSine (220.0, 48000.0, 48000, 0.3f);
    writeWav (folder.getChildFile ("tone.wav"), { tone, tone }, 48000.0);

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
    };
    const Case cases[] = {
        { "synthesizer", { "--preset", path ("noisy.tovu"), "--midi", path ("song.mid"), "--tail", "0.5" } },
        { "effect strip",
          { "--fx", "--in", path ("tone.wav"), "--set", "SPEAKER=on", "--set", "DRIVEAMT=6" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto render = [&] (const juce::StringArray& extra, const char* name)
        {
            auto arguments = c.arguments;
            arguments.addArray (extra);
            arguments.addArray ({ "--bits", "32", "--out", path (name) });
            const auto result = run (arguments);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            juce::MemoryBlock bytes;
            folder.getChildFile (name).loadFileAsData (bytes);
            return bytes;
        };

        const auto first = render ({ "--seed", "7" }, "a.wav");
        ASSERT_GT (first.getSize(), 1000u);
        EXPECT_TRUE (first == render ({ "--seed=7" }, "b.wav")) << "same seed, same file";
        EXPECT_FALSE (first == render ({ "--seed", "8" }, "c.wav")) << "another seed";
        EXPECT_FALSE (first == render ({}, "d.wav")) << "no seed: as random as ever";
    }

    EXPECT_NE (run ({ "--notes", "C4", "--seed", "-3", "--out", path ("x.wav") }).exitCode, 0);
    EXPECT_NE (run ({ "--notes", "C4", "--seed", "1.5", "--out", path ("x.wav") }).exitCode, 0);
}
} // namespace

// --scale (and --keymap) play in another tuning: a phrase in the example 19-tone scale sounds at
// its degrees, the map moves the keys to its own reference, and a bad file is refused.
TEST_F (RenderToolTest, ScaleAndKeymapTuneTheRender)
{
    writePreset (folder.getChildFile ("init.tovu"));
    const auto tunings = juce::File (VIREO_TEST_DATA_DIR)
                             .getParentDirectory()
                             .getParentDirectory()
                             .getChildFile ("factory/settings/tunings");
    const auto scale = tunings.getChildFile ("19-tone equal.scl").getFullPathName();
    const auto keymap = tunings.getChildFile ("19-tone keyboard.kbm").getFullPathName();
    const double step = std::exp2 (1.0 / 19.0);

    struct Case
    {
        const char* what;
        juce::StringArray tuning;
        std::vector<double> expectedHz; // C4, D4, E4 one after another
    };
    const Case cases[] = {
        { "scale",
          { "--scale", scale },
          { 261.6256, 261.6256 * step * step, 261.6256 * std::pow (step, 4.0) } },
        // The map's C4, D4 and E4 are degrees 0, 3 and 6 below A4 = 440 Hz at degree 14.
        { "scale and map",
          { "--scale", scale, "--keymap", keymap },
          { 440.0 * std::pow (step, -14.0), 440.0 * std::pow (step, -11.0), 440.0 * std::pow (step, -8.0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto out = folder.getChildFile ("tuned.wav");
        juce::StringArray arguments{
            "--preset", path ("init.tovu"), "--notes", "C4 | D4 | E4", "--length",
            "2s",       "--tail",           "0",       "--out",        out.getFullPathName()
        };
        arguments.addArray (c.tuning);
        const auto result = run (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto wav = readWav (out);
        ASSERT_TRUE (wav.has_value());
        for (size_t i = 0; i < c.expectedHz.size(); ++i)
        {
            const auto spectrum =
                testhelpers::computeSpectrum (wav->slice (0, 2.0 * (double) i + 0.2, 1.6), wav->sampleRate);
            const double f0 = c.expectedHz[i];
            EXPECT_NEAR (testhelpers::peakFrequency (spectrum, f0 - 10.0, f0 + 10.0), f0, 0.5)
                << "note " << i;
        }
    }

    ASSERT_TRUE (folder.getChildFile ("bad.scl").replaceWithText ("bad\n2\n-3/2\n2/1\n"));
    const auto refused = run ({ "--notes", "C4", "--scale", path ("bad.scl"), "--out", path ("bad.wav") });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("negative")) << refused.output;
    EXPECT_FALSE (folder.getChildFile ("bad.wav").exists());
    EXPECT_EQ (run ({ "--fx", "--in", path ("x.wav"), "--scale", scale, "--out", path ("y.wav") }).exitCode,
               2);
}
