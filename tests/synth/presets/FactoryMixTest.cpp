// The factory presets side by side, as a mix engineer hears them: every preset is played at 48 kHz
// with a fixed seed and judged on headroom (a full chord at the hardest velocity), on what survives
// a mono sum, on the loudness of its typical playing within its pack and across the packs, and on
// being a sound of its own rather than a near copy of another preset.
//
// VIREO_FACTORY_REPORT=1 prints the whole table (levels, mono sum, correlation, loudness, nearest
// neighbours by stored values and by sound, the pack figures); VIREO_FACTORY_PRESETS=<folder> measures
// another preset tree instead (one written by make_factory_content into a scratch copy).
#include "common/Global.h"
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetReader.h"

#include "helpers/FactoryPresetFiles.h"
#include "helpers/Spectrum.h"
#include "helpers/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{
const juce::File factoryPresets = std::getenv ("VIREO_FACTORY_PRESETS") != nullptr
                                      ? juce::File (std::getenv ("VIREO_FACTORY_PRESETS"))
                                      : juce::File (VIREO_TEST_DATA_DIR)
                                            .getParentDirectory()
                                            .getParentDirectory()
                                            .getChildFile ("factory/presets");

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr juce::int64 seed = 16;

bool reportWanted()
{
    return std::getenv ("VIREO_FACTORY_REPORT") != nullptr;
}

double dB (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-9));
}

struct Note
{
    int number = 60;
    int velocity = 100;
    double on = 0.0, off = 1.0; // seconds
};

struct Take
{
    std::vector<float> left, right;

    size_t at (double seconds) const
    {
        return std::min (left.size(), (size_t) std::max (0.0, seconds * rate));
    }

    // Mean squares of left, right and their half sum over [from, to) seconds.
    std::array<double, 3> energies (double from, double to) const
    {
        std::array<double, 3> e{ 0.0, 0.0, 0.0 };
        const auto a = at (from), b = at (to);
        for (auto i = a; i < b; ++i)
        {
            const double l = left[i], r = right[i], m = 0.5 * (l + r);
            e[0] += l * l;
            e[1] += r * r;
            e[2] += m * m;
        }
        for (auto& v : e)
            v /= (double) std::max<size_t> (1, b - a);
        return e;
    }

    double rms (double from, double to) const
    {
        const auto e = energies (from, to);
        return std::sqrt (0.5 * (e[0] + e[1]));
    }

    double peak() const
    {
        float p = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            p = std::max ({ p, std::abs (left[i]), std::abs (right[i]) });
        return p;
    }

    double seconds() const { return (double) left.size() / rate; }

    // RMS of the loudest stretch of the given length (stepped by 50 ms).
    double loudest (double length) const
    {
        double best = 0.0;
        for (double from = 0.0; from + length <= seconds() + 1.0e-9; from += 0.05)
            best = std::max (best, rms (from, from + length));
        return best;
    }

    // The mono sum over [from, to): the half sum of the channels against the louder channel, in dB
    // (0 = the channels agree, -3 = unrelated, far below = cancelling).
    double monoSum (double from, double to) const
    {
        const auto e = energies (from, to);
        const auto louder = std::max (e[0], e[1]);
        return louder > 0.0 ? 10.0 * std::log10 (std::max (e[2], 1.0e-20) / louder) : 0.0;
    }

    // The same in 100 ms windows, the worst one; windows more than 20 dB below the loudest are not
    // judged.
    double worstMonoSum (double from, double to) const
    {
        std::vector<std::array<double, 3>> windows;
        double loudestWindow = 0.0;
        for (double t = from; t + 0.1 <= to + 1.0e-9; t += 0.1)
        {
            windows.push_back (energies (t, t + 0.1));
            loudestWindow = std::max ({ loudestWindow, windows.back()[0], windows.back()[1] });
        }
        double worst = 0.0;
        for (const auto& e : windows)
        {
            const auto louder = std::max (e[0], e[1]);
            if (louder > 0.01 * loudestWindow && louder > 0.0)
                worst = std::min (worst, 10.0 * std::log10 (std::max (e[2], 1.0e-20) / louder));
        }
        return worst;
    }

    double correlation (double from, double to) const
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (auto i = at (from); i < at (to); ++i)
        {
            lr += (double) left[i] * right[i];
            ll += (double) left[i] * left[i];
            rr += (double) right[i] * right[i];
        }
        return ll > 0.0 && rr > 0.0 ? lr / std::sqrt (ll * rr) : 1.0;
    }

    // Third-octave band levels (dB relative to the whole, floored 60 dB down) of both channels.
    std::vector<double> bands() const
    {
        const auto sl = testhelpers::computeSpectrum (left.data(), (int) left.size(), rate);
        const auto sr = testhelpers::computeSpectrum (right.data(), (int) right.size(), rate);
        std::vector<double> levels;
        const double total = testhelpers::totalEnergy (sl) + testhelpers::totalEnergy (sr) + 1.0e-30;
        for (double centre = 50.0; centre < 16500.0; centre *= std::pow (2.0, 1.0 / 3.0))
        {
            const double lo = centre / std::pow (2.0, 1.0 / 6.0), hi = centre * std::pow (2.0, 1.0 / 6.0);
            const double e = testhelpers::bandEnergy (sl, lo, hi) + testhelpers::bandEnergy (sr, lo, hi);
            levels.push_back (std::max (-60.0, 10.0 * std::log10 (e / total + 1.0e-30)));
        }
        return levels;
    }

    // Spectrum of both channels over [from, from + about length) seconds, powers added.
    testhelpers::Spectrum spectrum (double from, double length) const
    {
        const auto a = at (from);
        const int n = (int) std::min (left.size() - a, (size_t) (length * rate));
        auto s = testhelpers::computeSpectrum (left.data() + a, n, rate);
        const auto r = testhelpers::computeSpectrum (right.data() + a, n, rate);
        for (size_t k = 0; k < s.power.size(); ++k)
            s.power[k] += r.power[k];
        return s;
    }

    // Spectral centroid (Hz) over [from, from + about length) seconds.
    double centroid (double from, double length) const
    {
        const auto s = spectrum (from, length);
        double weighted = 0.0, total = 0.0;
        for (int k = 1; k < s.numBins(); ++k)
        {
            weighted += s.power[(size_t) k] * s.binFrequency (k);
            total += s.power[(size_t) k];
        }
        return total > 0.0 ? weighted / total : 0.0;
    }

    // Level of each 50 ms frame in dB relative to the loudest frame, floored 40 dB down.
    std::vector<double> envelope() const
    {
        std::vector<double> frames;
        for (double t = 0.0; t + 0.05 <= seconds() + 1.0e-9; t += 0.05)
            frames.push_back (rms (t, t + 0.05));
        const double top = *std::max_element (frames.begin(), frames.end());
        for (auto& f : frames)
            f = std::max (-40.0, dB (f / std::max (top, 1.0e-12)));
        return frames;
    }
};

// Plays the notes through a freshly prepared processor with the preset loaded.
Take play (const juce::File& preset, const std::vector<Note>& notes, double seconds)
{
    TestSynthAudioProcessor processor { juce::File() }; // no start-up preset
    TestPlayHead playHead (120.0);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSize);
    EXPECT_TRUE (processor.loadState (preset)) << preset.getFullPathName();
    processor.setRandomSeed (seed);
    processor.fadeRequested = false; // judge the sound, not the start-up dip

    Take take;
    const int total = (int) (seconds * rate);
    take.left.reserve ((size_t) total + blockSize);
    take.right.reserve ((size_t) total + blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        midi.clear();
        for (const auto& n : notes)
        {
            const int on = (int) (n.on * rate), off = (int) (n.off * rate);
            if (on >= start && on < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, n.number, (juce::uint8) n.velocity), on - start);
            if (off >= start && off < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, n.number), off - start);
        }
        processor.processBlock (buffer, midi);
        take.left.insert (take.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        take.right.insert (take.right.end(), buffer.getReadPointer (1),
                           buffer.getReadPointer (1) + blockSize);
    }
    take.left.resize ((size_t) total);
    take.right.resize ((size_t) total);
    return take;
}

std::vector<Note> chord (std::initializer_list<int> numbers, int velocity, double hold)
{
    std::vector<Note> notes;
    for (int n : numbers)
        notes.push_back ({ n, velocity, 0.0, hold });
    return notes;
}

// Eighth notes at 120 bpm (0.25 s apart, 0.2 s long) around a root.
std::vector<Note> phrase (int root, int velocity)
{
    std::vector<Note> notes;
    const int steps[] = { 0, 0, 12, 0, 7, 0 };
    for (int i = 0; i < 6; ++i)
        notes.push_back ({ root + steps[i], velocity, 0.25 * i, 0.25 * i + 0.2 });
    return notes;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

struct Measured
{
    juce::String pack, name;
    juce::String shortName() const { return pack.substring (0, 2) + " " + name; }
    bool phrased = false;     // typical playing is an eighth-note phrase (basses, percussive hits)
    bool arpeggiated = false; // a held chord plays as an arpeggio
    double peakDb = 0.0, monoSumDb = 0.0, worstWindowDb = 0.0, correlation = 1.0, loudnessDb = 0.0;
    std::vector<double> bands, envelope;
    std::vector<float> values; // the stored values, in file order
};

float parameter (TestSynthAudioProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

Measured measure (const juce::File& file)
{
    Measured m;
    m.pack = file.getParentDirectory().getFileName();
    m.name = file.getFileNameWithoutExtension();
    for (const auto& e : PresetReader::readEntries (file).value_or (std::vector<PresetReader::Entry>{}))
        m.values.push_back (e.value);

    // How the preset is played: basses and the percussive hits in eighth notes, the rest as held
    // chords, held long enough for a slow attack to arrive.
    double hold = 1.5;
    {
        TestSynthAudioProcessor processor;
        processor.loadState (file);
        const bool hit = parameter (processor, "SUSTAIN") < 0.01f;
        m.phrased = m.pack == Global::stockPacks[1] || (m.pack == Global::stockPacks[7] && hit);
        m.arpeggiated = processor.arpControls.isOn.load() != 0.0f;
        hold = juce::jlimit (1.5, 3.5, (double) parameter (processor, "ATTACK") + 1.0);
    }

    // Headroom and mono sum: six notes at the hardest velocity.
    const auto full = play (file, chord ({ 48, 52, 55, 60, 64, 67 }, 127, hold), hold + 0.5);
    m.peakDb = dB (full.peak());
    m.monoSumDb = full.monoSum (0.0, hold);
    m.worstWindowDb = full.worstMonoSum (0.0, hold);
    m.correlation = full.correlation (0.0, hold);

    // Typical playing: a triad at velocity 100, or the phrase.
    const auto typical = m.phrased ? play (file, phrase (m.pack == Global::stockPacks[1] ? 36 : 48, 100), 1.6)
                                   : play (file, chord ({ 60, 64, 67 }, 100, hold), hold + 0.5);
    m.loudnessDb = dB (typical.loudest (0.4));
    m.bands = typical.bands();
    m.envelope = typical.envelope();
    return m;
}

// What a preset's name promises, measured on single notes and chords.
namespace character
{
// Share of the power that lies off the harmonics of half the note's frequency (so neither the note's
// own partials nor an octave-down series count): the partials of a bell or a struck metal bar.
double inharmonicShare (const juce::File& preset)
{
    const int note = 60;
    const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const auto take = play (preset, chord ({ note }, 100, 1.0), 1.0);
    const auto s = take.spectrum (0.02, 0.68);
    return testhelpers::inharmonicEnergy (s, 0.5 * f0, 6) / testhelpers::totalEnergy (s);
}

// How far the strongest partial falls over the first 0.4 s of a note, in octaves (positive = falls),
// and the share of the 20 ms steps in which it does not rise.
std::pair<double, double> pitchFall (const juce::File& preset)
{
    const auto take = play (preset, chord ({ 60 }, 100, 0.4), 0.6);
    std::vector<double> track;
    for (double t = 0.005; t < 0.4; t += 0.02)
        if (take.rms (t, t + 0.02) > 0.03 * take.loudest (0.02))
            track.push_back (testhelpers::peakFrequency (take.spectrum (t, 2048.0 / rate), 40.0, 16000.0));
    if (track.size() < 4)
        return { 0.0, 0.0 };
    const auto third = track.size() / 3;
    const double early = median ({ track.begin(), track.begin() + (long) third });
    const double late = median ({ track.end() - (long) third, track.end() });
    int falling = 0;
    for (size_t i = 1; i < track.size(); ++i)
        falling += track[i] <= track[i - 1] * 1.03 ? 1 : 0;
    return { std::log2 (early / late), (double) falling / (double) (track.size() - 1) };
}

// How far the level above 400 Hz swings (max - min in dB over 50 ms frames) while a note is held.
double filterSwing (const juce::File& preset)
{
    const auto take = play (preset, chord ({ 48 }, 100, 1.6), 1.6);
    std::vector<double> upper;
    for (double t = 0.3; t + 0.05 <= 1.55; t += 0.05)
    {
        const auto s = take.spectrum (t, 2048.0 / rate);
        upper.push_back (testhelpers::bandEnergyDb (s, 400.0, 20000.0));
    }
    const auto [lo, hi] = std::minmax_element (upper.begin(), upper.end());
    return *hi - *lo;
}

// Spectral centroid (Hz) of the first 0.25 s of a triad.
double brightness (const juce::File& preset, int velocity = 100)
{
    const auto take = play (preset, chord ({ 60, 64, 67 }, velocity, 0.5), 0.5);
    return take.centroid (0.0, 0.25);
}
} // namespace character

std::vector<juce::File> factoryPresetFiles()
{
    return testhelpers::factoryPresetFiles (factoryPresets);
}

// Mean absolute difference in dB; sequences of different length are compared over the shorter.
double meanDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    const auto n = std::min (a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs (a[i] - b[i]);
    return n > 0 ? sum / (double) n : 0.0;
}

// How far two presets sound apart: spectral balance and envelope, in dB.
double soundDistance (const Measured& a, const Measured& b)
{
    return meanDifference (a.bands, b.bands) + 0.5 * meanDifference (a.envelope, b.envelope);
}

int sharedValues (const Measured& a, const Measured& b)
{
    int shared = 0;
    for (size_t i = 0; i < std::min (a.values.size(), b.values.size()); ++i)
        shared += std::abs (a.values[i] - b.values[i]) < 1.0e-4f ? 1 : 0;
    return shared;
}

// Every preset measured once per run; the tests share the figures.
const std::vector<Measured>& measured()
{
    static const auto all = []
    {
        std::vector<Measured> v;
        for (const auto& file : factoryPresetFiles())
            v.push_back (measure (file));
        return v;
    }();
    return all;
}

void printReport (const std::vector<Measured>& all)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision (1);
    out << juce::String ("preset").paddedRight (' ', 30)
        << "  peak  mono (worst)  corr  loud | nearest by values"
        << "            | nearest by sound\n";
    for (const auto& m : all)
    {
        const Measured* byValues = nullptr;
        const Measured* bySound = nullptr;
        int mostShared = -1;
        double closest = 1.0e9;
        for (const auto& o : all)
        {
            if (&o == &m)
                continue;
            if (sharedValues (m, o) > mostShared)
                mostShared = sharedValues (m, o), byValues = &o;
            if (soundDistance (m, o) < closest)
                closest = soundDistance (m, o), bySound = &o;
        }
        out << m.shortName().paddedRight (' ', 30).toStdString() << std::setw (6) << m.peakDb << std::setw (6)
            << m.monoSumDb << " (" << std::setw (5) << m.worstWindowDb << ")" << std::setw (7)
            << std::setprecision (2) << m.correlation << std::setprecision (1) << std::setw (6)
            << m.loudnessDb << (m.phrased ? "p" : " ") << "| "
            << (byValues ? byValues->shortName().paddedRight (' ', 24).toStdString() : std::string())
            << std::setw (3) << mostShared << "/" << m.values.size() << " | "
            << (bySound ? bySound->shortName().paddedRight (' ', 24).toStdString() : std::string())
            << std::setw (5) << closest << "\n";
    }
    std::vector<double> medians;
    for (int p = 0; p < 8; ++p)
    {
        std::vector<double> levels;
        for (const auto& m : all)
            if (m.pack == Global::stockPacks[p])
                levels.push_back (m.loudnessDb);
        if (levels.empty())
            continue;
        const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
        medians.push_back (median (levels));
        out << Global::stockPacks[p].paddedRight (' ', 22).toStdString() << " median " << std::setw (6)
            << medians.back() << "  spread " << std::setw (5) << (*hi - *lo) << "\n";
    }
    const auto [lo, hi] = std::minmax_element (medians.begin(), medians.end());
    out << "pack medians spread " << (*hi - *lo) << " dB\n";
    std::cout << out.str() << std::flush;
}
} // namespace

// The limits a mix engineer signs off on, over every preset: a six-note chord at velocity 127 peaks
// below -1 dBFS; the mono sum of that chord loses at most 3 dB against the louder channel, over the
// whole chord and, for sounds that hold it as a chord, in every 100 ms of it (an arpeggio's gaps and
// a hit's tail are left to its echoes and reverb, which are meant to be wide); within a
// pack the loudness of typical playing spreads at most 8 dB and the pack medians lie within 6 dB of
// each other; and no two presets sound alike (spectral balance plus envelope at least 2 dB apart;
// two near copies measured 1.5).
TEST (FactoryMix, EveryPresetSitsInAMix)
{
    const auto& all = measured();
    ASSERT_GE (all.size(), 48u);

    std::vector<double> medians;
    for (int p = 0; p < 8; ++p)
    {
        std::vector<double> levels;
        for (const auto& m : all)
        {
            if (m.pack != Global::stockPacks[p])
                continue;
            SCOPED_TRACE (m.shortName());
            EXPECT_LT (m.peakDb, -1.0) << "no headroom on a full chord";
            EXPECT_GE (m.monoSumDb, -3.0)
                << "the channels cancel in mono (correlation " << m.correlation << ")";
            if (!m.arpeggiated && !m.phrased)
                EXPECT_GE (m.worstWindowDb, -3.0) << "part of the held chord cancels in mono";
            levels.push_back (m.loudnessDb);
        }
        ASSERT_FALSE (levels.empty()) << Global::stockPacks[p];
        const auto [lo, hi] = std::minmax_element (levels.begin(), levels.end());
        EXPECT_LE (*hi - *lo, 8.0) << Global::stockPacks[p] << ": loudness spreads too far";
        medians.push_back (median (levels));
    }
    const auto [lo, hi] = std::minmax_element (medians.begin(), medians.end());
    EXPECT_LE (*hi - *lo, 6.0) << "the packs are not balanced against each other";

    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_GE (soundDistance (all[i], all[j]), 2.0)
                << all[i].shortName() << " and " << all[j].shortName() << " sound alike ("
                << sharedValues (all[i], all[j]) << " of " << all[i].values.size() << " values shared)";
}

// Presets whose names promise a particular sound deliver it.
TEST (FactoryMix, PresetsEarnTheirNames)
{
    enum class Promise
    {
        inharmonic,   // bells and struck metal: partials off the harmonic series
        fallingPitch, // a zap: the strongest partial falls
        movingFilter, // a wobble: the filter audibly opens and closes
        bright,       // glass: energy high in the spectrum
    };
    const struct
    {
        const char* preset;
        Promise promise;
    } cases[] = {
        { "04 LEADS/Bell Lead", Promise::inharmonic },
        { "08 SFX + PERC/Metal Hit", Promise::inharmonic },
        { "08 SFX + PERC/Laser Zap", Promise::fallingPitch },
        { "07 SYNTH + DRONES/Wobble Machine", Promise::movingFilter },
        { "05 PLUCKS + ARPS/Crystal Pluck", Promise::bright },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto file = factoryPresets.getChildFile (juce::String (c.preset) + ".tovu");
        ASSERT_TRUE (file.existsAsFile());
        switch (c.promise)
        {
            case Promise::inharmonic: // harmonic presets measure 0.00 to 0.06
                EXPECT_GT (character::inharmonicShare (file), 0.1);
                break;
            case Promise::fallingPitch:
            {
                const auto [octaves, steadiness] = character::pitchFall (file);
                EXPECT_GT (octaves, 0.5);
                EXPECT_GT (steadiness, 0.7);
                break;
            }
            case Promise::movingFilter: // a held note without modulation moves 1 to 5 dB
                EXPECT_GT (character::filterSwing (file), 15.0);
                break;
            case Promise::bright: // the other single plucks measure 330 to 560 Hz
                EXPECT_GT (character::brightness (file), 800.0);
                break;
        }
    }
}

TEST (FactoryMix, Report)
{
    if (!reportWanted())
        GTEST_SKIP() << "set VIREO_FACTORY_REPORT=1 to print the table";
    printReport (measured());

    std::cout
        << "\npreset                          inharm  fall oct (steps)  swing dB  centroid  vel 127/40\n";
    for (const auto& file : factoryPresetFiles())
    {
        const auto [fall, steady] = character::pitchFall (file);
        std::cout << std::fixed << std::setprecision (2)
                  << (file.getParentDirectory().getFileName().substring (0, 2) + " " +
                      file.getFileNameWithoutExtension())
                         .paddedRight (' ', 30)
                  << std::setw (8) << character::inharmonicShare (file) << std::setw (8) << fall << " ("
                  << std::setw (4) << steady << ")" << std::setprecision (1) << std::setw (10)
                  << character::filterSwing (file) << std::setprecision (0) << std::setw (10)
                  << character::brightness (file) << std::setprecision (2) << std::setw (10)
                  << character::brightness (file, 127) / character::brightness (file, 40) << "\n"
                  << std::flush;
    }
}
