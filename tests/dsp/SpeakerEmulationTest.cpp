/*
 * Checks the speaker emulation unit through its public calls. One helper builds a unit by setting
 * the switch and then calling prepare. Another copies one input into every channel and pushes it
 * through process in blocks of the prepared size. Each test then compares the rendered channels
 * with the input or with measured levels. The tests cover exact pass-through when the unit is off
 * or unprepared, which embedded impulse response each variant picks per sample rate, the layout
 * and shape of those embedded files, silence, the cabinet's frequency balance, the output bound,
 * the switching fades and blocks longer than the prepared size.
 */
#include "common/dsp/SpeakerEmulation.h"
#include "helpers/ToneMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Variant = SpeakerEmulation::Variant;
using IR = SpeakerEmulation::ImpulseResponse;

// Every unit here is prepared with this block size, and render uses it by default, so a render
// normally never exceeds the prepared size.
constexpr int blockSize = 256;

std::vector<std::vector<float>> render (SpeakerEmulation& speaker, const std::vector<float>& in,
                                        int numChannels, int block = blockSize)
{
    // Each channel starts as its own copy of the same input, so any channel can be compared with
    // it after processing.
    std::vector<std::vector<float>> channels ((size_t) numChannels, in);
    testhelpers::processInBlocks (channels, block,
                                  [&] (float* const* ch, int n, int len) { speaker.process (ch, n, len); });
    return channels;
}

std::unique_ptr<SpeakerEmulation> makeSpeaker (Variant variant, float switchValue, double sampleRate,
                                               int numChannels)
{
    auto speaker = std::make_unique<SpeakerEmulation> (variant);
    // Every unit built here gets its switch before prepare; with 0, the off test expects bit-exact
    // output from the very first sample.
    speaker->setSwitch (switchValue);
    speaker->prepare (sampleRate, blockSize, numChannels);
    return speaker;
}

// Sums the squared sample differences of a and b over whole indices from fromSeconds to toSeconds.
// At 48 kHz the window from 0 to 0.01 s covers samples 0 to 479. Both vectors must reach the end
// index.
double energy (const std::vector<float>& a, const std::vector<float>& b, double fromSeconds, double toSeconds,
               double sampleRate)
{
    double sum = 0.0;
    for (auto i = (size_t) (fromSeconds * sampleRate); i < (size_t) (toSeconds * sampleRate); ++i)
        sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

TEST (SpeakerEmulationTest, OffFromTheStartPassesTheSignalBitForBit)
{
    const auto in = testhelpers::makeNoise (20000, 0.8f);
    // Every combination of the two variants, two rates and one or two channels must come out
    // identical to the input.
    for (auto variant : { Variant::synth, Variant::fxStrip })
        for (double sampleRate : { 44100.0, 48000.0 })
            for (int numChannels : { 1, 2 })
            {
                auto speaker = makeSpeaker (variant, 0.0f, sampleRate, numChannels);
                for (const auto& ch : render (*speaker, in, numChannels))
                    ASSERT_EQ (ch, in) << (variant == Variant::synth ? "synth" : "fx") << " " << sampleRate
                                       << " Hz, " << numChannels << " ch";
            }
}

TEST (SpeakerEmulationTest, UnpreparedUnitLeavesTheBlockAlone)
{
    // The unit is switched on but never prepared, and process must then hand the block back
    // untouched; the test checks channel 1, the second of the two.
    SpeakerEmulation speaker (Variant::fxStrip);
    speaker.setSwitch (1.0f);
    const auto in = testhelpers::makeNoise (1024, 0.5f);
    EXPECT_EQ (render (speaker, in, 2)[1], in);
}

TEST (SpeakerEmulationTest, ImpulseResponseFollowsTheSampleRateForEachProgram)
{
    struct Case
    {
        Variant variant;
        double sampleRate;
        IR expected;
    };
    // Synth picks only ir44k or ir96k, and ir96k just at 88.2 and 96 kHz. fxStrip has its own
    // response at 48, 88.2 and 96 kHz and at 176.4 or 192 kHz, and falls back to ir44k elsewhere,
    // 64 kHz included.
    const Case cases[] = {
        { Variant::synth, 22050.0, IR::ir44k },     { Variant::synth, 44100.0, IR::ir44k },
        { Variant::synth, 48000.0, IR::ir44k },     { Variant::synth, 88200.0, IR::ir96k },
        { Variant::synth, 96000.0, IR::ir96k },     { Variant::synth, 176400.0, IR::ir44k },
        { Variant::synth, 192000.0, IR::ir44k },    { Variant::fxStrip, 22050.0, IR::ir44k },
        { Variant::fxStrip, 44100.0, IR::ir44k },   { Variant::fxStrip, 48000.0, IR::ir48k },
        { Variant::fxStrip, 64000.0, IR::ir44k },   { Variant::fxStrip, 88200.0, IR::ir88k },
        { Variant::fxStrip, 96000.0, IR::ir96k },   { Variant::fxStrip, 176400.0, IR::ir192k },
        { Variant::fxStrip, 192000.0, IR::ir192k },
    };

    for (const auto& c : cases)
    {
        const auto label =
            std::string (c.variant == Variant::synth ? "synth " : "fx ") + std::to_string (c.sampleRate);
        // The static choice and the response a prepared unit reports must agree, and preparing
        // must add no latency.
        EXPECT_EQ (SpeakerEmulation::chooseImpulseResponse (c.variant, c.sampleRate), c.expected) << label;

        SpeakerEmulation speaker (c.variant);
        speaker.prepare (c.sampleRate, blockSize, 2);
        EXPECT_EQ (speaker.getImpulseResponse(), c.expected) << label;
        EXPECT_EQ (speaker.getLatencySamples(), 0) << label;
    }
}

TEST (SpeakerEmulationTest, EmbeddedResponsesAreShortFloatCabinetsAtTheirRates)
{
    struct Case
    {
        IR response;
        double sampleRate;
        int frames;
        size_t bytes;
        std::vector<std::string> chunks;
    };
    const std::vector<std::string> plain{ "fmt ", "data" }, withPeak{ "fmt ", "fact", "PEAK", "data" };
    const Case cases[] = {
        { IR::ir44k, 44100.0, 5378, 21556, plain },       { IR::ir48k, 48000.0, 5854, 23496, withPeak },
        { IR::ir88k, 88200.0, 10756, 43104, withPeak },   { IR::ir96k, 96000.0, 11707, 46872, plain },
        { IR::ir192k, 192000.0, 23414, 93736, withPeak },
    };

    for (const auto& c : cases)
    {
        const auto file = SpeakerEmulation::getEmbeddedFile (c.response);
        ASSERT_NE (file.data, nullptr);
        EXPECT_EQ (file.size, c.bytes) << c.sampleRate;

        // Chunk layout, straight from the RIFF structure.
        const auto* bytes = static_cast<const char*> (file.data);
        ASSERT_EQ (std::string (bytes, 4), "RIFF");
        ASSERT_EQ (std::string (bytes + 8, 4), "WAVE");
        std::vector<std::string> chunks;
        // Walks the chunks after the 12-byte RIFF/WAVE header. Each chunk has a 4-byte id and a
        // 4-byte length, and a body of odd length carries one pad byte, so a 5-byte chunk advances
        // pos by 14. The walk stops once fewer than 8 bytes remain.
        for (size_t pos = 12; pos + 8 <= file.size;)
        {
            uint32_t length = 0;
            // The length is copied rather than read through a cast, because pos need not be
            // aligned for a uint32_t.
            std::memcpy (&length, bytes + pos + 4, 4);
            chunks.emplace_back (bytes + pos, 4);
            pos += 8 + length + (length & 1);
        }
        EXPECT_EQ (chunks, c.chunks) << c.sampleRate;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file.data, file.size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
        EXPECT_EQ (reader->lengthInSamples, c.frames);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);

        juce::AudioBuffer<float> samples (1, c.frames);
        // Reads the frames from the file's start into sample 0 of the buffer, taking the left, and
        // only, channel.
        ASSERT_TRUE (reader->read (&samples, 0, c.frames, 0, true, false));
        const auto* h = samples.getReadPointer (0);
        int peakAt = 0;
        double sum = 0.0;
        // Finds the first sample of largest magnitude and sums all taps; that sum is the filter's
        // gain at 0 Hz.
        for (int i = 0; i < c.frames; ++i)
        {
            sum += h[i];
            if (std::abs (h[i]) > std::abs (h[peakAt]))
                peakAt = i;
        }
        // Each response must peak at exactly +1 near 1 ms, which is sample 48 at 48 kHz, give or
        // take 0.1 ms. A near-zero tap sum means next to no gain at 0 Hz.
        EXPECT_EQ (h[peakAt], 1.0f) << c.sampleRate;
        EXPECT_NEAR (peakAt / c.sampleRate, 0.001, 0.0001) << c.sampleRate;
        EXPECT_LT (std::abs (sum), 1e-3) << c.sampleRate;
    }
}

TEST (SpeakerEmulationTest, SilenceStaysSilentWithTheSpeakerOn)
{
    const std::vector<float> silence (10000, 0.0f);
    for (auto variant : { Variant::synth, Variant::fxStrip })
        for (int numChannels : { 1, 2 })
        {
            // With the speaker on, the output must be exactly zero, not just small, for both
            // variants and both channel counts.
            auto speaker = makeSpeaker (variant, 1.0f, 48000.0, numChannels);
            for (const auto& ch : render (*speaker, silence, numChannels))
                EXPECT_EQ (testhelpers::peakLevel (ch), 0.0f);
        }
}

// Through the cabinet the mid-range dominates: the deep bass and the top octaves fall far behind.
TEST (SpeakerEmulationTest, SpeakerOnSoundsLikeASmallCabinet)
{
    constexpr double sampleRate = 48000.0;
    for (auto variant : { Variant::synth, Variant::fxStrip })
    {
        // Builds a fresh unit for each frequency and plays one second of a quiet 0.005 tone. Only
        // the last half second is measured, so the start is left out. The amplitude ratio to 0.005
        // becomes dB, so an output amplitude of 0.0005 gives -20 dB.
        auto gainAt = [&] (double hz)
        {
            auto speaker = makeSpeaker (variant, 1.0f, sampleRate, 1);
            const auto in = testhelpers::makeSine (hz, sampleRate, (int) sampleRate, 0.005f);
            const auto out = render (*speaker, in, 1)[0];
            const int tail = (int) sampleRate / 2;
            return 20.0 * std::log10 (testhelpers::toneAmplitude (out.data() + out.size() - (size_t) tail,
                                                                  tail, hz, sampleRate) /
                                      0.005);
        };

        const double mid = gainAt (1000.0);
        // 1 kHz must stand more than 20 dB above 10 kHz and more than 10 dB above 30 Hz.
        EXPECT_GT (mid - gainAt (10000.0), 20.0);
        EXPECT_GT (mid - gainAt (30.0), 10.0);
    }
}

TEST (SpeakerEmulationTest, OutputIsBoundedByTheSaturator)
{
    // One second of full-scale noise goes in. The output must be finite, peak at most 2.5 and
    // still peak above 0.5, so the unit neither blows up nor goes silent.
    const auto in = testhelpers::makeNoise (48000, 1.0f);
    for (auto variant : { Variant::synth, Variant::fxStrip })
        for (int numChannels : { 1, 2 })
        {
            auto speaker = makeSpeaker (variant, 1.0f, 48000.0, numChannels);
            for (const auto& ch : render (*speaker, in, numChannels))
            {
                EXPECT_TRUE (testhelpers::allFinite (ch));
                EXPECT_LE (testhelpers::peakLevel (ch), 2.5f);
                EXPECT_GT (testhelpers::peakLevel (ch), 0.5f);
            }
        }
}

// Switching cross-fades through the mixer (0.1 s in the synth, 0.25 s behind the 0.08 s switch ramp in
// the plug-in); once off and settled the unit is skipped and the signal passes bit for bit again.
TEST (SpeakerEmulationTest, SwitchingFadesInAndOutThenBypassesExactly)
{
    constexpr double sampleRate = 48000.0;
    struct Case
    {
        Variant variant;
        double settledAfter;
    };
    for (const auto& c : { Case{ Variant::synth, 0.1 }, Case{ Variant::fxStrip, 0.33 } })
    {
        // The unit starts off and is rendered twice, so the second render carries on from the
        // state the fade-in left behind.
        auto speaker = makeSpeaker (c.variant, 0.0f, sampleRate, 2);
        const auto in = testhelpers::makeSine (440.0, sampleRate, (int) sampleRate, 0.3f);

        speaker->setSwitch (1.0f);
        const auto on = render (*speaker, in, 2)[0];
        // The difference from the dry sine in the first 10 ms is held against a 10 ms window 50 ms
        // after settling, at 0.15 s for the synth and 0.38 s for the fx strip. Being under half of
        // it means the processed sound comes in gradually.
        const double start = energy (on, in, 0.0, 0.01, sampleRate);
        const double settled = energy (on, in, c.settledAfter + 0.05, c.settledAfter + 0.06, sampleRate);
        EXPECT_LT (start, 0.5 * settled) << "no jump to the processed sound";
        EXPECT_GT (settled, 0.0);

        speaker->setSwitch (0.0f);
        const auto off = render (*speaker, in, 2)[0];
        // Right after the switch goes off, the output must still differ from the input.
        EXPECT_GT (energy (off, in, 0.0, 0.01, sampleRate), 0.0) << "fades out rather than cutting";
        // From settling plus 50 ms, which is sample 7200 for the synth and 18240 for the fx strip,
        // the output must equal the input exactly.
        const auto tailStart = (size_t) ((c.settledAfter + 0.05) * sampleRate);
        EXPECT_TRUE (std::equal (off.begin() + (long) tailStart, off.end(), in.begin() + (long) tailStart));
    }
}

TEST (SpeakerEmulationTest, BlocksLongerThanPreparedAreProcessedInPieces)
{
    const auto in = testhelpers::makeSine (300.0, 48000.0, 8000, 0.5f);
    // Both units are prepared for 256-sample blocks. One is then fed 1000-sample blocks and the
    // other 256-sample blocks, and channel 0 of each is compared sample by sample.
    auto chunked = makeSpeaker (Variant::fxStrip, 1.0f, 48000.0, 2);
    auto regular = makeSpeaker (Variant::fxStrip, 1.0f, 48000.0, 2);

    const auto big = render (*chunked, in, 2, 1000);
    const auto small = render (*regular, in, 2, blockSize);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (big[0][i], small[0][i], 0.01f) << "sample " << i; // only the noise differs
}
} // namespace
