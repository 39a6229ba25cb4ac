// The factory content under factory/: the folder layout the installer copies, the artwork, and every
// factory preset played through the processor (a C major chord), judged by level, spectrum and
// envelope.
#include "common/Global.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetReader.h"

#include "helpers/FactoryPresetFiles.h"
#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <vector>

namespace
{
const juce::File factoryRoot =
    juce::File (VIREO_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("factory");
const juce::File factoryPresets = factoryRoot.getChildFile ("presets");
const juce::File factorySettings = factoryRoot.getChildFile ("settings");

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr double holdSeconds = 1.5; // keys held
constexpr double tailSeconds = 1.5; // after the release

// A host that is stopped at 120 bpm, so synced delays and arpeggios run at a known tempo.
class StoppedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (false);
        return info;
    }
};

struct Rendering
{
    std::vector<float> left, right;

    // Root-mean-square over [from, to) seconds, both channels.
    double rms (double from, double to) const
    {
        const auto a = (size_t) (from * sampleRate), b = std::min (left.size(), (size_t) (to * sampleRate));
        double sum = 0.0;
        for (auto i = a; i < b; ++i)
            sum += (double) left[i] * left[i] + (double) right[i] * right[i];
        return b > a ? std::sqrt (sum / (double) (2 * (b - a))) : 0.0;
    }

    float peak() const
    {
        float p = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            p = std::max ({ p, std::abs (left[i]), std::abs (right[i]) });
        return p;
    }

    bool finite() const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite (left[i]) || !std::isfinite (right[i]))
                return false;
        return true;
    }

    // The loudest 50 ms stretch (RMS), the level a listener judges a sound by.
    double loudest() const
    {
        const double window = 0.05;
        double best = 0.0;
        for (double from = 0.0; from + window <= (double) left.size() / sampleRate; from += 0.025)
            best = std::max (best, rms (from, from + window));
        return best;
    }

    // Semitone (MIDI number) of the strongest partial between 80 Hz and 3 kHz in a ~93 ms window.
    int dominantNote (double from) const
    {
        const auto start = (size_t) (from * sampleRate);
        const auto spectrum = testhelpers::computeSpectrum (left.data() + start, 4096, sampleRate);
        const auto hz = testhelpers::peakFrequency (spectrum, 80.0, 3000.0);
        return (int) std::lround (69.0 + 12.0 * std::log2 (hz / 440.0));
    }

    // Share of the power below the frequency, over [from, from + size samples).
    double lowShare (double from, double belowHz, int size = 32768) const
    {
        const auto start = (size_t) (from * sampleRate);
        const auto spectrum = testhelpers::computeSpectrum (left.data() + start, size, sampleRate);
        return testhelpers::bandEnergy (spectrum, 0.0, belowHz) / testhelpers::totalEnergy (spectrum);
    }

    // Spectral centroid (Hz) of the left channel over [from, from + size samples).
    double centroid (double from, int size = 32768) const
    {
        const auto start = (size_t) (from * sampleRate);
        const auto spectrum = testhelpers::computeSpectrum (left.data() + start, size, sampleRate);
        double weighted = 0.0, total = 0.0;
        for (int k = 1; k < spectrum.numBins(); ++k)
        {
            weighted += spectrum.power[(size_t) k] * spectrum.binFrequency (k);
            total += spectrum.power[(size_t) k];
        }
        return total > 0.0 ? weighted / total : 0.0;
    }
};

// Plays the notes (velocity 100) for holdSeconds, releases them and renders tailSeconds more.
Rendering play (const juce::File& preset, std::initializer_list<int> notes)
{
    TestSynthAudioProcessor processor { juce::File() }; // no start-up preset
    StoppedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (processor.loadState (preset)) << preset.getFullPathName();
    processor.fadeRequested = false; // judge the sound, not the start-up dip

    const int total = (int) ((holdSeconds + tailSeconds) * sampleRate);
    const int releaseAt = (int) (holdSeconds * sampleRate);
    Rendering out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        midi.clear();
        for (int note : notes)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (releaseAt >= start && releaseAt < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt - start);
        }
        processor.processBlock (buffer, midi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }
    return out;
}

std::vector<juce::File> factoryPresetFiles()
{
    return testhelpers::factoryPresetFiles (factoryPresets);
}

bool reportWanted()
{
    return std::getenv ("VIREO_FACTORY_REPORT") != nullptr;
}

//==================================================================================================
TEST (FactoryContent, LayoutMatchesTheDataTree)
{
    ASSERT_TRUE (factoryPresets.isDirectory()) << factoryPresets.getFullPathName();
    for (int i = 0; i < 8; ++i)
    {
        const auto pack = factoryPresets.getChildFile (Global::stockPacks[i]);
        EXPECT_GE (pack.getNumberOfChildFiles (juce::File::findFiles, "*.tovu"), 6) << pack.getFileName();
        EXPECT_TRUE (
            factorySettings.getChildFile ("thumbnails/" + Global::stockPacks[i] + ".png").existsAsFile())
            << Global::stockPacks[i];
    }
    EXPECT_TRUE (factoryPresets.getChildFile (Global::defaultPresetPack)
                     .getChildFile (Global::defaultPresetName)
                     .existsAsFile());
    EXPECT_TRUE (factoryPresets.getChildFile ("USER").isDirectory());
    EXPECT_TRUE (factorySettings.getChildFile ("00 INIT.tovu").existsAsFile());
    EXPECT_TRUE (factorySettings.getChildFile ("thumbnails/_DEFAULT.png").existsAsFile());

    // Every picture decodes to a square large enough for the browser's 750-pixel tiles to scale.
    auto images =
        factorySettings.getChildFile ("generic").findChildFiles (juce::File::findFiles, false, "*.png");
    EXPECT_GE (images.size(), 3);
    images.addArray (
        factorySettings.getChildFile ("thumbnails").findChildFiles (juce::File::findFiles, false, "*.png"));
    for (const auto& file : images)
    {
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName();
        EXPECT_EQ (image.getWidth(), image.getHeight()) << file.getFileName();
        EXPECT_GE (image.getWidth(), 256) << file.getFileName();
    }
}

TEST (FactoryContent, PresetsAreWrittenByTheSynthsOwnSaver)
{
    TestSynthAudioProcessor processor;
    juce::StringArray names;
    for (auto* p : processor.getParameters())
        names.add (p->getName (15));

    auto files = factoryPresetFiles();
    files.push_back (factorySettings.getChildFile ("00 INIT.tovu"));
    for (const auto& file : files)
    {
        const auto entries = PresetReader::readEntries (file);
        ASSERT_TRUE (entries.has_value()) << file.getFullPathName();
        EXPECT_EQ (entries->size(), 53u) << file.getFileName();
        EXPECT_TRUE (PresetReader::hasWriterLayout (*entries, names)) << file.getFileName();
        EXPECT_TRUE (
            file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n"));
    }
}

// Every preset plays a C major chord: finite audio, clearly audible, never near clipping, and the
// sound dies away after the release (drones may ring on, but well below their playing level).
TEST (FactoryContent, EveryPresetPlaysAChordAtASaneLevel)
{
    for (const auto& file : factoryPresetFiles())
    {
        const auto name =
            file.getParentDirectory().getFileName() + " / " + file.getFileNameWithoutExtension();
        const auto r = play (file, { 60, 64, 67 });
        ASSERT_TRUE (r.finite()) << name;

        const auto peak = (double) r.peak();
        const auto loudest = r.loudest();
        const auto tail = r.rms (holdSeconds + tailSeconds - 0.3, holdSeconds + tailSeconds);
        if (reportWanted())
            std::cout << juce::String (name).paddedRight (' ', 44) << " peak "
                      << juce::String (testhelpers::gainToDb (peak), 1) << "  loudest "
                      << juce::String (testhelpers::gainToDb (loudest), 1) << "  tail "
                      << juce::String (testhelpers::gainToDb (tail) - testhelpers::gainToDb (loudest), 1)
                      << "  onset " << juce::String (testhelpers::gainToDb (r.rms (0.0, 0.03)), 1)
                      << "  late " << juce::String (testhelpers::gainToDb (r.rms (1.0, 1.4)), 1)
                      << "  centroid " << juce::String (r.centroid (0.3), 0) << std::endl;

        EXPECT_GT (loudest, 0.03) << name << ": too quiet";
        EXPECT_LT (peak, 0.9) << name << ": too close to full scale";
        EXPECT_LT (tail, 0.5 * loudest) << name << ": does not fade after the release";
    }
}

juce::File packFolder (int index)
{
    return factoryPresets.getChildFile (Global::stockPacks[index]);
}

std::vector<juce::File> presetsOf (int packIndex)
{
    auto files = packFolder (packIndex).findChildFiles (juce::File::findFiles, false, "*.tovu");
    files.sort();
    return { files.begin(), files.end() };
}

bool arpeggiates (const juce::File& preset)
{
    TestSynthAudioProcessor processor;
    processor.loadState (preset);
    return processor.arpControls.isOn.load() != 0.0f;
}

// Each pack sounds like its name: basses sit low, pads swell in, plucks die away, arpeggios step
// through the chord, and the default brass opens with its filter envelope.
TEST (FactoryContent, PacksHaveTheirCharacter)
{
    const double dB20 = 0.1; // 20 dB as a level ratio

    for (const auto& file : presetsOf (1)) // basses, one low C
    {
        const auto r = play (file, { 36 });
        if (reportWanted())
            std::cout << file.getFileNameWithoutExtension() << ": below 400 Hz " << r.lowShare (0.1, 400.0)
                      << std::endl;
        EXPECT_GT (r.loudest(), 0.03) << file.getFileName();
        EXPECT_GT (r.lowShare (0.1, 400.0), 0.6) << file.getFileName() << ": not a bass";
    }

    for (const auto& file : presetsOf (2)) // pads swell in
    {
        const auto r = play (file, { 60, 64, 67 });
        EXPECT_LT (r.rms (0.0, 0.03), dB20 * r.loudest()) << file.getFileName() << ": starts too abruptly";
    }

    for (const auto& file : presetsOf (4)) // plucks and arpeggios
    {
        const auto r = play (file, { 60, 64, 67 });
        if (arpeggiates (file))
        {
            std::set<int> notes;
            for (double t = 0.1; t < holdSeconds - 0.1; t += 0.1)
                notes.insert (r.dominantNote (t));
            EXPECT_GE (notes.size(), 3u) << file.getFileName() << ": the arpeggio does not move";
        }
        else
        {
            EXPECT_LT (r.rms (1.0, 1.4), dB20 * r.loudest()) << file.getFileName() << ": does not die away";
        }
    }

    const auto brass = play (packFolder (0).getChildFile (Global::defaultPresetName), { 60, 64, 67 });
    const auto brightEarly = 1.0 - brass.lowShare (0.1, 1500.0, 4096);
    const auto brightLate = 1.0 - brass.lowShare (1.0, 1500.0, 4096);
    if (reportWanted())
        std::cout << "brass above 1.5 kHz: " << brightEarly << " then " << brightLate << std::endl;
    EXPECT_GT (brightEarly, 1.5 * brightLate) << "the brass filter does not open and settle";
}
} // namespace

namespace
{
// Left channel of a preset's notes held for 1.2 s at the given rate, seeded, without the start-up dip.
std::vector<float> playAt (const juce::File& preset, std::initializer_list<int> notes, double rate)
{
    TestSynthAudioProcessor processor { juce::File() }; // no start-up preset
    StoppedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSize);
    EXPECT_TRUE (processor.loadState (preset)) << preset.getFullPathName();
    processor.setRandomSeed (3);
    processor.fadeRequested = false;

    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    while ((double) left.size() < 1.2 * rate)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return left;
}
} // namespace

// The tone does not depend on the sample rate: contrasting presets agree at 44.1, 48 and 96 kHz in
// level (within 1 dB; measured 0.1 dB at most) and in every audible octave band (those within 30 dB
// of the strongest, up to 11 kHz; within 2 dB, measured 1.6 dB at most: the vibrato lead's
// fundamental band).
TEST (FactoryContent, PresetsSoundTheSameAtEverySampleRate)
{
    struct Case
    {
        const char* preset;
        std::initializer_list<int> notes;
    };
    const Case cases[] = {
        { "02 BASS/Round Sub", { 36 } },
        { "02 BASS/Acid Line", { 36 } },
        { "03 PADS/Warm Analog Pad", { 48, 52, 55 } },
        { "04 LEADS/Solo Saw", { 60 } },
        { "01 BRASS + STRINGS/Analog Brass Tovu", { 48, 52, 55 } },
        { "06 KEYS + ORGANS/Drawbar Organ", { 48, 55, 60 } },
    };
    const double bandCentres[] = { 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto file = factoryPresets.getChildFile (juce::String (c.preset) + ".tovu");
        std::vector<double> reference;
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (rate);
            const auto left = playAt (file, c.notes, rate);
            const auto from = (size_t) (0.3 * rate);
            const int length = (int) (0.85 * rate);
            const auto spectrum = testhelpers::computeSpectrum (left.data() + from, length, rate);

            std::vector<double> measured{ testhelpers::gainToDb (
                testhelpers::rms (left.data() + from, length)) };
            for (const double centre : bandCentres)
                measured.push_back (
                    testhelpers::bandEnergyDb (spectrum, centre / std::sqrt (2.0), centre * std::sqrt (2.0)));

            if (reportWanted())
            {
                std::cout << c.preset << " @" << rate << ": level " << juce::String (measured[0], 2)
                          << " dB, bands";
                for (size_t b = 1; b < measured.size(); ++b)
                    std::cout << " " << juce::String (measured[b], 1);
                std::cout << std::endl;
            }

            if (reference.empty())
            {
                reference = measured;
                continue;
            }

            EXPECT_NEAR (measured[0], reference[0], 1.0) << "level";
            const double strongest = *std::max_element (reference.begin() + 1, reference.end());
            for (size_t b = 1; b < measured.size(); ++b)
                if (reference[b] > strongest - 30.0)
                    EXPECT_NEAR (measured[b], reference[b], 2.0)
                        << "octave band at " << bandCentres[b - 1] << " Hz";
        }
    }
}
