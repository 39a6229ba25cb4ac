// Reference renders: a few contrasting patches (copies of factory sounds kept in tests/data/reference,
// so re-voicing the factory library never moves them) played through the whole processor with every
// random generator seeded, compared sample by sample with renders stored next to them.
//
// Tolerance: the peak difference on either channel stays below -90 dBFS (3.2e-5 of full scale). The
// engine's speed-ups must keep the sound; where one approximates, its own error bound (in its comment
// and its test) has to fit inside this one.
//
// The renders are 24-bit FLAC files stored at -12 dB (a quarter of the level, so peaks up to +12 dBFS
// survive the file's integer range); the 24-bit step is then 2.4e-7 of full scale, far below the
// tolerance. To write them anew after a deliberate change of sound:
//
//   VIREO_WRITE_REFERENCE_RENDERS=1 build/tests/VireoTests --gtest_filter='ReferenceRender*'
//
// VIREO_REFERENCE_REPORT=1 prints each patch's largest difference (one step of the file's 24 bits,
// -126 dBFS, is what an unchanged sound shows).
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double renderSeconds = 1.5;
constexpr juce::int64 seed = 20261213;
constexpr float storedGain = 0.25f; // -12 dB in the file: headroom for peaks above full scale
constexpr int storedBits = 24;
const float tolerance = std::pow (10.0f, -90.0f / 20.0f);

// A transport that is not playing (the processor then keeps its own 120 bpm).
class StoppedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (false);
        return info;
    }
};

juce::File referenceFolder()
{
    return juce::File (VIREO_TEST_DATA_DIR).getChildFile ("reference");
}

bool writingReferences()
{
    const char* flag = std::getenv ("VIREO_WRITE_REFERENCE_RENDERS");
    return flag != nullptr && juce::String (flag) == "1";
}

// The same short score for every patch: a four-note chord, a fifth note half-way (a new voice in
// poly mode, a glide in mono mode), everything released at 1 s, then the tails.
juce::MidiBuffer score()
{
    juce::MidiBuffer events;
    const int chord[] = { 48, 55, 60, 64 };
    for (int note : chord)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        events.addEvent (juce::MidiMessage::noteOff (1, note), (int) (1.0 * sampleRate));
    }
    events.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90), (int) (0.5 * sampleRate));
    events.addEvent (juce::MidiMessage::noteOff (1, 67), (int) (1.0 * sampleRate));
    return events;
}

juce::AudioBuffer<float> render (const juce::File& preset)
{
    TestSynthAudioProcessor processor { juce::File() }; // no start-up preset
    StoppedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (processor.loadState (preset)) << preset.getFullPathName();
    processor.setRandomSeed (seed);
    processor.fadeRequested = false;

    const int total = (int) (renderSeconds * sampleRate);
    const auto events = score();
    const int channels =
        juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = juce::jmin (blockSize, total - start);
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();
        midi.addEvents (events, start, length, -start);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, length);
    }

    return out;
}

void writeReference (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    ASSERT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0f / storedGain) << "no headroom left";
    juce::AudioBuffer<float> scaled (audio);
    scaled.applyGain (storedGain);

    file.deleteFile();
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    ASSERT_NE (stream, nullptr) << file.getFullPathName();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (stream.get(), sampleRate, 2, storedBits, {}, 8));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns it now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (scaled, 0, scaled.getNumSamples()));
}

bool readReference (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (
        flac.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2)
        return false;

    audio.setSize (2, (int) reader->lengthInSamples);
    if (!reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return false;
    audio.applyGain (1.0f / storedGain);
    return true;
}
} // namespace

// Every patch renders as stored, within the tolerance above; the renders are not silent, so the
// comparison means something.
TEST (ReferenceRender, PatchesRenderAsStored)
{
    const char* patches[] = { "acid-line", "dusty-tape-pad", "bell-lead", "storm-front" };

    for (const auto* name : patches)
    {
        SCOPED_TRACE (name);
        const auto preset = referenceFolder().getChildFile (juce::String (name) + ".tovu");
        const auto stored = referenceFolder().getChildFile (juce::String (name) + ".flac");
        const auto audio = render (preset);
        ASSERT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f) << "the patch is silent";

        if (writingReferences())
        {
            writeReference (stored, audio);
            continue;
        }

        juce::AudioBuffer<float> reference;
        ASSERT_TRUE (readReference (stored, reference))
            << "missing or unreadable: " << stored.getFullPathName();
        ASSERT_EQ (reference.getNumSamples(), audio.getNumSamples());

        for (int c = 0; c < 2; ++c)
        {
            float worst = 0.0f;
            int worstAt = 0;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float error = std::abs (audio.getSample (c, i) - reference.getSample (c, i));
                if (error > worst)
                {
                    worst = error;
                    worstAt = i;
                }
            }
            if (const char* report = std::getenv ("VIREO_REFERENCE_REPORT"); report != nullptr)
                std::cout << name << " channel " << c << ": largest difference "
                          << (worst > 0.0f
                                  ? juce::String (juce::Decibels::gainToDecibels (worst, -300.0f), 1) +
                                        " dBFS"
                                  : juce::String ("none (identical)"))
                          << " at " << worstAt << " (" << audio.getSample (c, worstAt) << " vs "
                          << reference.getSample (c, worstAt) << ")" << std::endl;
            EXPECT_LT (worst, tolerance)
                << "channel " << c << ": " << juce::Decibels::gainToDecibels (worst, -300.0f)
                << " dBFS at sample " << worstAt;
        }
    }
}
