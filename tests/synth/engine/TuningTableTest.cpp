// Tuning tables from scales and keyboard maps, computed and as the engine plays them: frequencies
// of equal, just and mapped tunings, silent keys, glissandi through the tuning's own steps, and the
// hand-over of tables to the audio thread.
#include "synth/engine/TuningTable.h"
#include "helpers/EngineHarness.h"
#include "helpers/ToneMeasure.h"
#include "synth/engine/OscData.h"
#include "synth/engine/SemitoneGlide.h"
#include "synth/engine/TuningExchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Frequency of key 60 under the default map, as the expected values of the default-map cases show.
constexpr double middleC = 261.6256; // the default map's reference

// Builds Scala text: a description line, the number of degrees, the cents of degrees 1 to steps-1,
// then 2/1 as the period; equalScale (4) lists 300, 600 and 900 cents.
juce::String equalScale (int steps)
{
    juce::String text = juce::String (steps) + "-tone equal\n" + juce::String (steps) + "\n";
    for (int i = 1; i < steps; ++i)
        text << juce::String (1200.0 * i / steps, 6) << "\n";
    return text + "2/1\n";
}

// Seven degrees given as ratios, with 2/1 as the period.
const juce::String justMajor = "5-limit just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";

// White keys only from key 48 to 84; A4 (69) at 440 Hz is the sixth (degree 5).
const juce::String whiteKeysAtA440 = "12\n48\n84\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";

// Positive when a is above b: 2:1 gives 1200, and a tolerance of 0.01 is a hundredth of a cent.
double cents (double a, double b)
{
    return 1200.0 * std::log2 (a / b);
}

// Empty text passes a null pointer, so build uses its own default for that part; a parse failure
// is recorded, but the build still runs with what the parse left.
TuningTable tableOf (const juce::String& scaleText, const juce::String& mapText)
{
    ScalaScale scale;
    KeyboardMap map;
    if (scaleText.isNotEmpty())
        EXPECT_TRUE (ScalaScale::parse (scaleText, scale).wasOk());
    if (mapText.isNotEmpty())
        EXPECT_TRUE (KeyboardMap::parse (mapText, map).wasOk());
    TuningTable table;
    const auto built = TuningTable::build (scaleText.isNotEmpty() ? &scale : nullptr,
                                           mapText.isNotEmpty() ? &map : nullptr, table);
    EXPECT_TRUE (built.wasOk()) << built.getErrorMessage();
    return table;
}
} // namespace

TEST (TuningTable, TwelveToneEqualScalesAreStandardTuningWithinAHundredthOfACent)
{
    const TuningTable standard;
    // A default-constructed table reports standard; the tables built from text below do not,
    // though they must match it.
    EXPECT_TRUE (standard.isStandard());
    // The second text gives the same scale in cents with trailing points, 100 to 1200.
    for (const auto& text : { equalScale (12), juce::String ("cents\n12\n100.\n200.\n300.\n400.\n500.\n600.\n"
                                                             "700.\n800.\n900.\n1000.\n1100.\n1200.\n") })
    {
        const auto table = tableOf (text, {});
        EXPECT_FALSE (table.isStandard());
        for (int key = 0; key < TuningTable::numKeys; ++key)
        {
            ASSERT_TRUE (table.isMapped (key));
            EXPECT_NEAR (cents (table.frequency (key), standard.frequency (key)), 0.0, 0.01) << "key " << key;
            // The same check through OscData: frequencyOf with the table against noteToFrequency
            // at note key - 12.
            EXPECT_NEAR (cents (OscData::frequencyOf (key - 12, &table) * 2.0,
                                OscData::noteToFrequency (key - 12) * 2.0),
                         0.0, 0.01);
        }
    }
}

TEST (TuningTable, FrequenciesOfScalesUnderMaps)
{
    struct Case
    {
        const char* what;
        juce::String scale, map;
        std::vector<std::pair<int, double>> keys; // key, Hz (0: silent)
    };
    // 2^(1/19) ≈ 1.0371: key 79 = 60 + 19 is one octave above middle C, and key 41 is one octave
    // below.
    const double step19 = std::exp2 (1.0 / 19.0);
    const Case cases[] = {
        { "19-tone equal, default map",
          equalScale (19),
          {},
          { { 60, middleC },
            { 61, middleC * step19 },
            { 62, middleC * step19 * step19 },
            { 79, 2.0 * middleC },
            { 41, 0.5 * middleC },
            { 59, middleC / step19 } } },
        { "just major by ratios, default map",
          justMajor,
          {},
          { { 60, middleC },
            { 61, middleC * 9.0 / 8.0 },
            { 62, middleC * 5.0 / 4.0 },
            { 64, middleC * 3.0 / 2.0 },
            { 67, middleC * 2.0 },
            { 59, middleC * 15.0 / 16.0 },
            { 53, middleC / 2.0 } } },
        { "just major on the white keys, A4 = 440 Hz, keys 48..84",
          justMajor,
          whiteKeysAtA440,
          { { 69, 440.0 },
            { 60, 264.0 },
            { 62, 297.0 },
            { 64, 330.0 },
            { 65, 352.0 },
            { 67, 396.0 },
            { 71, 495.0 },
            { 72, 528.0 },
            { 57, 220.0 },
            { 48, 132.0 },
            { 84, 1056.0 },
            { 61, 0.0 },
            { 63, 0.0 },
            { 70, 0.0 },
            { 47, 0.0 },
            { 85, 0.0 } } },
        { "twelve-tone equal with the reference moved to key 57 at 432 Hz",
          {},
          "0\n0\n127\n60\n57\n432.0\n0\n",
          { { 57, 432.0 }, { 69, 864.0 }, { 60, 432.0 * std::exp2 (0.25) } } },
    };

    for (const auto& c : cases)
    {
        const auto table = tableOf (c.scale, c.map);
        for (const auto& [key, hz] : c.keys)
        {
            // A key is mapped exactly when a frequency is expected, and a silent key reports 0 Hz.
            EXPECT_EQ (table.isMapped (key), hz > 0.0) << c.what << ", key " << key;
            if (hz > 0.0)
                EXPECT_NEAR (cents (table.frequency (key), hz), 0.0, 0.01) << c.what << ", key " << key;
            else
                EXPECT_EQ (table.frequency (key), 0.0) << c.what << ", key " << key;
        }
    }
}

TEST (TuningTable, CombinationsThatCannotBeBuiltChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String scale, map, message;
    };
    // A map that reaches degree 9 of a five-degree scale, a formal octave of 12 on that scale, and
    // a reference key that is itself marked silent.
    const Case cases[] = {
        { "map past the scale", equalScale (5), "2\n0\n127\n60\n60\n261.6\n0\n0\n9\n", "past the scale" },
        { "formal octave past the scale", equalScale (5), "1\n0\n127\n60\n60\n261.6\n12\n0\n",
          "formal octave" },
        { "silent reference key", justMajor,
          "12\n0\n127\n60\n61\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n", "reference key 61" },
    };
    for (const auto& c : cases)
    {
        ScalaScale scale;
        KeyboardMap map;
        ASSERT_TRUE (ScalaScale::parse (c.scale, scale).wasOk()) << c.what;
        ASSERT_TRUE (KeyboardMap::parse (c.map, map).wasOk()) << c.what;
        // Prefilled with 19-tone equal, so an unchanged key 61 cannot be confused with standard
        // tuning.
        TuningTable table = tableOf (equalScale (19), {});
        const double before = table.frequency (61);
        const auto built = TuningTable::build (&scale, &map, table);
        EXPECT_TRUE (built.failed()) << c.what;
        EXPECT_TRUE (built.getErrorMessage().contains (c.message))
            << c.what << ": " << built.getErrorMessage();
        EXPECT_EQ (table.frequency (61), before) << c.what;
    }
}

TEST (TuningTable, KeysStretchedPastHearingAreSilent)
{
    // One degree a fifth wide repeats every key: the top of the keyboard lies far above 40 kHz.
    const auto table = tableOf ("fifths\n1\n3/2\n", {});
    EXPECT_TRUE (table.isMapped (60));
    // Key 0 lies 60 steps of 3/2 below middle C, a small fraction of a hertz, so it is silent too.
    EXPECT_FALSE (table.isMapped (127));
    EXPECT_FALSE (table.isMapped (0));
    EXPECT_LT (table.getNumMappedKeys(), TuningTable::numKeys);
}

TEST (TuningTable, GlissandoStepsThroughTheTuningsKeys)
{
    const auto table = tableOf (equalScale (19), {});
    SemitoneGlide glide;
    glide.prepare (48000.0);
    // The glide runs between half the table frequencies of keys 60 and 64, four 19-tone steps.
    const double start = 0.5 * table.frequency (60), target = 0.5 * table.frequency (64);
    glide.jumpTo (start);
    std::vector<double> visited;
    // The 48000-sample cap ends the loop if the target is never reached exactly.
    for (int i = 0; i < 48000 && glide.getFrequency() != target; ++i)
    {
        const double f = glide.nextSample (target, start, 0.1, &table);
        // Only changes are recorded, so a step held over many samples appears once.
        if (visited.empty() || visited.back() != f)
            visited.push_back (f);
    }
    // Every 19-tone step on the way, in order, and nothing else.
    const std::vector<double> expected{ start, 0.5 * table.frequency (61), 0.5 * table.frequency (62),
                                        0.5 * table.frequency (63), target };
    EXPECT_EQ (visited, expected);
}

TEST (TuningExchange, TablesAreFreedOnlyOnceTheAudioThreadHasMovedOn)
{
    TuningExchange exchange;
    std::atomic<const TuningTable*> context{ nullptr };

    // acquire stores the published table in the audio thread's context and returns it.
    exchange.publish (std::make_unique<TuningTable>());
    const auto* first = exchange.getPublished();
    EXPECT_EQ (exchange.acquire (context), first);
    EXPECT_EQ (context.load(), first);

    exchange.publish (std::make_unique<TuningTable>()); // the first is still being played
    const auto* second = exchange.getPublished();
    // Both are kept: the first is still in the context, the second is the one published.
    EXPECT_EQ (exchange.getNumKeptTables(), 2);
    EXPECT_EQ (context.load(), first);

    exchange.acquire (context);
    EXPECT_EQ (context.load(), second);
    // Publishing again frees the first table, since the context now holds the second.
    exchange.publish (nullptr); // standard tuning: the first goes, the second is still playing
    EXPECT_EQ (exchange.getNumKeptTables(), 1);

    exchange.acquire (context);
    EXPECT_EQ (context.load(), nullptr);
    // With the context at null, nothing in play needs the second table, so none are kept.
    exchange.publish (nullptr);
    EXPECT_EQ (exchange.getNumKeptTables(), 0);
}

//==================================================================================================
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A plain triangle on osc 1 with the filter open and the effects off: its zero crossings give
// the played pitch.
void plainTriangle (EngineHarness& h)
{
    // Poly with a fixed random seed, so each key gets its own voice and runs repeat exactly.
    h.prepare (rate, blockSize);
    h.set ("OSC1WAVETYPE", 4.0f); // Tri
    h.set ("OSCMIX", 1.0f);
    h.set ("FILTERFREQ", 18000.0f);
    h.set ("CONVAMNT", 0.0f);
    h.setMono (false);
    h.engine->setRandomSeed (7);
}

void publish (EngineHarness& h, const juce::String& scaleText, const juce::String& mapText)
{
    // The table is built on the test's thread and ownership passes to the engine's exchange.
    auto table = std::make_unique<TuningTable>();
    *table = tableOf (scaleText, mapText);
    h.engine->tuning.publish (std::move (table));
}

// The written pitch (Hz) the voice playing key plays, as it reports it, and as measured from one
// second of its sound.
std::pair<double, double> playedPitch (EngineHarness& h, int key)
{
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    // One second of sound with the note held, since no note-off is sent before the voices are
    // searched.
    const auto out = h.renderSamples ((int) rate, blockSize, events);

    double reported = 0.0;
    for (auto* voice : h.engine->voices)
        if (voice->getCurrentlyPlayingNote() == key)
            reported = voice->getDisplayFrequency() * 2.0;
    // Stops without tail-off, so the next key starts from silent voices.
    h.engine->synthesiser.allNotesOff (0, false);

    // 0.3 s, 14400 samples, is skipped so the attack does not disturb the crossing count.
    const int skip = (int) (0.3 * rate);
    std::vector<float> steady (out.getReadPointer (0) + skip, out.getReadPointer (0) + out.getNumSamples());
    return { reported, testhelpers::zeroCrossingFrequency (steady, rate) };
}
} // namespace

TEST (TuningPlayback, NotesSoundAtTheirTableFrequencies)
{
    struct Case
    {
        const char* what;
        juce::String scale, map;
        std::vector<int> keys;
    };
    const Case cases[] = {
        { "19-tone equal", equalScale (19), {}, { 55, 60, 61, 66, 79 } },
        { "just major on the white keys", justMajor, whiteKeysAtA440, { 60, 64, 69, 72 } },
    };

    for (const auto& c : cases)
    {
        EngineHarness h;
        plainTriangle (h);
        publish (h, c.scale, c.map);
        // Built again from the same text for the expected values, since the published table
        // belongs to the engine.
        const auto table = tableOf (c.scale, c.map);
        for (int key : c.keys)
        {
            const auto [reported, measured] = playedPitch (h, key);
            EXPECT_NEAR (cents (reported, table.frequency (key)), 0.0, 0.01) << c.what << ", key " << key;
            EXPECT_NEAR (cents (measured, table.frequency (key)), 0.0, 2.0) << c.what << ", key " << key;
        }
    }
}

TEST (TuningPlayback, SilentKeysStartNoVoiceAndMakeNoSound)
{
    EngineHarness h;
    plainTriangle (h);
    publish (h, justMajor, whiteKeysAtA440);

    juce::MidiBuffer events;
    // Keys 61 and 63 are marked silent in the map, and 30 and 100 fall outside keys 48 to 84.
    for (int key : { 61, 63, 30, 100 })
        events.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    const auto out = h.renderSamples (4 * blockSize, blockSize, events);

    for (auto* voice : h.engine->voices)
        EXPECT_FALSE (voice->isVoiceActive());
    EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);

    // The same keys in standard tuning sound.
    h.engine->tuning.publish (nullptr);
    const auto standard = h.renderSamples (4 * blockSize, blockSize, events);
    EXPECT_GT (standard.getMagnitude (0, 0, standard.getNumSamples()), 0.01f);
}

TEST (TuningPlayback, ATwelveToneScalePlaysLikeStandardTuning)
{
    EngineHarness h;
    plainTriangle (h);
    publish (h, equalScale (12), {});
    // Only the reported pitch is checked here, across keys 21 to 108.
    for (int key : { 21, 60, 69, 108 })
    {
        const auto [reported, measured] = playedPitch (h, key);
        EXPECT_NEAR (cents (reported, OscData::noteToFrequency (key)), 0.0, 0.01) << "key " << key;
        juce::ignoreUnused (measured);
    }
}
