// Loading preset files into the processor: the tolerant positional reader of older files, the
// writer's own layout, the settings that are not parameters, and the full round trip.
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetReader.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// One stored line kept as raw text, so tests can write values such as "nan", "1e300" or an id and
// value in swapped places.
struct StoredEntry
{
    juce::String name, value;
};

// The line is assembled by hand, not through an XML writer, so its spacing and CRLF ending are
// exactly as given. The reader is thus tested against this fixed layout.
juce::String entryLine (const StoredEntry& e)
{
    return "<PARAM id=\"" + e.name + "\"  value=\"" + e.value + "\"/> \r\n";
}

// Wraps the lines in an XML declaration and a VRSY01 root. Every case below builds its file
// through here except the unclosed one in UnparsableFileChangesNothing.
juce::String presetText (const std::vector<StoredEntry>& entries)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\r\n<VRSY01>\r\n";
    for (const auto& e : entries)
        text << entryLine (e);
    return text + "</VRSY01>";
}

// Names of the 45 parameters in host order, cut to 15 characters.
juce::StringArray hostNames (TestSynthAudioProcessor& processor)
{
    juce::StringArray names;
    for (auto* p : processor.getParameters())
        names.add (p->getName (15));
    return names;
}

// Reads through apvts by parameter ID, in the normalised 0..1 range that files store.
float normalised (TestSynthAudioProcessor& processor, const char* id)
{
    return processor.apvts.getParameter (id)->getValue();
}

void setNormalised (TestSynthAudioProcessor& processor, const char* id, float value)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (value);
}

// Every parameter's normalised value by ID.
std::map<juce::String, float> snapshot (TestSynthAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

class PresetLoadTest : public ::testing::Test
{
protected:
    // Every call overwrites the same Case.tovu in the temp folder, then returns loadState's result
    // unchanged.
    bool load (const juce::String& text)
    {
        const auto file = temp / "Case.tovu";
        file.replaceWithText (text);
        return processor.loadState (file);
    }

    // temp is declared first, so the folder exists before the processor is built and outlives it.
    testhelpers::TempFolder temp;
    TestSynthAudioProcessor processor;
};

//==================================================================================================
// Older files, one rule per row: what is stored, which parameter must change to what, and which
// must keep its value.
struct LegacyCase
{
    const char* label;
    std::vector<StoredEntry> entries;
    // The parameter ID that must hold expected after the load. unchangedId must still hold the
    // value it had just before.
    const char* changedId;
    float expected;
    const char* unchangedId;
};

// The first count entries of a file in host order, every value the same.
std::vector<StoredEntry> hostOrderUpTo (const juce::StringArray& names, int count, const char* value)
{
    std::vector<StoredEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ names[i], value });
    return entries;
}

std::vector<LegacyCase> legacyCases (const juce::StringArray& names)
{
    std::vector<LegacyCase> cases;
    cases.push_back (
        { "old name at position 0", { { "Wave OSC1", "0.75" } }, "OSC1WAVETYPE", 0.75f, "OSC2WAVETYPE" });

    // Two dropped names go in at positions 1 and 2, giving five lines. OSCMIX, third in host
    // order, still receives the third real entry's 0.25, and the fourth, DETUNERANGE, is not
    // reached.
    auto dropped = hostOrderUpTo (names, 3, "0.25");
    dropped.insert (dropped.begin() + 1, { "GUI Size", "0.9" });
    dropped.insert (dropped.begin() + 2, { "Reserved", "0.9" });
    cases.push_back ({ "dropped entries take no position", dropped, "OSCMIX", 0.25f, "DETUNERANGE" });

    auto sidechain = hostOrderUpTo (names, 27, "0.5");
    // The 27th line carries an older name with 0.9. VCFZ ends at 0, not 0.9, while TIMINGZ keeps
    // its value.
    sidechain[26] = { "Sidechain Filte", "0.9" };
    cases.push_back ({ "old sidechain filter becomes amount 0", sidechain, "VCFZ", 0.0f, "TIMINGZ" });

    // At position 2 the attributes are swapped. OSCMIX, the parameter at that position, keeps 0.6,
    // while later entries such as FILTERRES still load by position.
    auto reversed = hostOrderUpTo (names, 44, "1");
    reversed[2] = { "0.3", "XFade" }; // value written before id: the value text is read as the name
    cases.push_back (
        { "swapped attributes apply to no named parameter", reversed, "FILTERRES", 1.0f, "OSCMIX" });

    auto positionOnly = hostOrderUpTo (names, 44, "0");
    // The last of 44 lines has a name no parameter uses, yet XFADEMOD, the parameter at that
    // position, still takes its value 1.
    positionOnly[43] = { "Something Else", "1" };
    cases.push_back ({ "position-only parameter takes any entry", positionOnly, "XFADEMOD", 1.0f, "VOLUME" });

    // 22 lines reach DRIVE, but VOLUME keeps the 0.4 set before the load.
    auto output = hostOrderUpTo (names, 22, "0.5");
    cases.push_back ({ "output level is never loaded", output, "DRIVE", 0.5f, "VOLUME" });

    auto legacyDelay = hostOrderUpTo (names, 37, "0");
    legacyDelay[36] = { "Pitch OSC2", "1" };
    cases.push_back ({ "old delay sync name", legacyDelay, "DELAYSYNC", 1.0f, "DETUNE2" });

    // The next three cases store a non-finite or out-of-float value at position 2. The entry
    // before it loads its 0.25, and OSCMIX, at that position, keeps 0.6.
    auto notANumber = hostOrderUpTo (names, 3, "0.25");
    notANumber[2].value = "nan";
    cases.push_back ({ "nan keeps the value", notANumber, "OSC2WAVETYPE", 0.25f, "OSCMIX" });

    auto infinite = hostOrderUpTo (names, 3, "0.25");
    infinite[2].value = "-inf";
    cases.push_back ({ "infinity keeps the value", infinite, "OSC2WAVETYPE", 0.25f, "OSCMIX" });

    auto tooBig = hostOrderUpTo (names, 3, "0.25");
    tooBig[2].value = "1e300";
    cases.push_back ({ "beyond float range keeps the value", tooBig, "OSC1WAVETYPE", 0.25f, "OSCMIX" });

    // "7" is finite and in float range, so it is clamped to 1 instead of being ignored.
    auto outOfRange = hostOrderUpTo (names, 3, "7");
    cases.push_back ({ "values beyond 0..1 are clamped", outOfRange, "OSCMIX", 1.0f, "DETUNERANGE" });
    return cases;
}

TEST_F (PresetLoadTest, OlderFilesFollowTheTolerantRules)
{
    // Each case loads into a new processor with three parameters moved off their defaults, so an
    // unwanted write shows. A successful load records the file in currentPresetPath.
    for (const auto& c : legacyCases (hostNames (processor)))
    {
        TestSynthAudioProcessor fresh;
        setNormalised (fresh, "OSCMIX", 0.6f);
        setNormalised (fresh, "VOLUME", 0.4f);
        setNormalised (fresh, "DETUNE2", 0.8f);
        const auto before = snapshot (fresh);

        const auto file = temp / "Legacy.tovu";
        file.replaceWithText (presetText (c.entries));
        ASSERT_TRUE (fresh.loadState (file)) << c.label;

        EXPECT_NEAR (normalised (fresh, c.changedId), c.expected, 1e-6f) << c.label;
        EXPECT_EQ (normalised (fresh, c.unchangedId), before.at (c.unchangedId)) << c.label;
        EXPECT_EQ (fresh.currentPresetPath, file.getFullPathName()) << c.label;
    }
}

TEST_F (PresetLoadTest, HostOrderFileWithChorusInPlaceLoadsEveryParameter)
{
    // Files of earlier versions hold "Chorus" (the chorus level) at its host position and the other
    // settings after the parameters.
    const auto names = hostNames (processor);
    std::vector<StoredEntry> entries;
    for (int i = 0; i < names.size(); ++i)
        entries.push_back ({ names[i], names[i] == "Output" || names[i] == "Chorus" ? "0.3" : "1" });
    entries.push_back ({ "LFO Fade Speed", "0.4" });

    ASSERT_TRUE (load (presetText (entries)));
    for (auto* p : processor.getParameters())
    {
        const auto name = p->getName (15);
        if (name == "Output")
            EXPECT_EQ (p->getValue(), p->getDefaultValue()) << name;
        else
            EXPECT_EQ (p->getValue(), 1.0f) << name; // "Chorus": the level is on
    }
    // The 0.3 stored at Chorus's host position reaches the chorus level, while the parameter named
    // Chorus reads 1.
    EXPECT_FLOAT_EQ (processor.chorus.amount(), 0.3f);
    EXPECT_FLOAT_EQ (processor.lfoFadeTime, 0.4f);
}

TEST_F (PresetLoadTest, WriterLayoutIsRecognisedOnlyWithChorusAfterTheParameters)
{
    const auto names = hostNames (processor);
    // writerOrder moves Chorus after all the parameters. hostOrder keeps it in place and adds a
    // second Chorus at the end. A trailing Chorus is thus not enough; it must also be missing from
    // its host position.
    std::vector<PresetReader::Entry> hostOrder, writerOrder;
    for (const auto& name : names)
    {
        hostOrder.push_back ({ name, 1.0f });
        if (name != "Chorus")
            writerOrder.push_back ({ name, 1.0f });
    }
    writerOrder.push_back ({ "Chorus", 1.0f });
    hostOrder.push_back ({ "Chorus", 1.0f });

    EXPECT_TRUE (PresetReader::hasWriterLayout (writerOrder, names));
    EXPECT_FALSE (PresetReader::hasWriterLayout (hostOrder, names));
    EXPECT_FALSE (PresetReader::hasWriterLayout ({ { "Wave OSC1", 0.75f } }, names));

    // In the writer's order "Attack Sync'd" (host 44) is the 44th line.
    const auto assignments = PresetReader::assignParameters (writerOrder, names);
    // The writer's layout is 44 lines. Output is never assigned, leaving 43, and the last maps to
    // host index 44.
    EXPECT_EQ (assignments.size(), 43u) << "44 lines, all but Output";
    EXPECT_EQ (assignments.back().hostIndex, 44);
}

TEST_F (PresetLoadTest, SettingsEntriesReachTheProcessor)
{
    // Values set before loading, so the first file shows which settings are reset and which are
    // kept.
    processor.chorus.set (0.9f);
    processor.arpControls.speed = 0.7f;
    processor.arpControls.speedSync = 6.0f;
    processor.arpControls.isOn = 1.0f;

    // No settings at all: fade and chaos fall to 0, the arpeggiator switches off and keeps its
    // values, the chorus level is left alone.
    processor.lfoFadeTime = 0.5f;
    processor.chaosAmount = 0.5f;
    ASSERT_TRUE (load (presetText ({ { "OSC1 Wave", "0.5" } })));
    EXPECT_EQ (processor.lfoFadeTime, 0.0f);
    EXPECT_EQ (processor.chaosAmount, 0.0f);
    EXPECT_EQ (processor.chorus.amount(), 0.9f);
    EXPECT_EQ (processor.arpControls.isOn.load(), 0.0f);
    EXPECT_EQ (processor.arpControls.speed.load(), 0.7f);
    EXPECT_EQ (processor.arpControls.speedSync.load(), 6.0f);

    // An arpeggiator entry: its values are unscaled, the missing ones become 0.
    ASSERT_TRUE (load (presetText ({ { "Chorus", "0.25" },
                                     { "LFO Fade Speed", "0.125" },
                                     { "Chaos", "inf" },
                                     { "Arp On/Off", "1" },
                                     { "Arp Speed Sync'", "0.444444" },
                                     { "Arp Pattern", "0.5" } })));
    EXPECT_EQ (processor.chorus.amount(), 0.25f);
    EXPECT_EQ (processor.lfoFadeTime, 0.125f);
    EXPECT_EQ (processor.chaosAmount, 0.0f) << "a value that is not a number keeps the setting";
    EXPECT_EQ (processor.arpControls.isOn.load(), 1.0f);
    EXPECT_EQ (processor.arpControls.speedSync.load(), 4.0f) << "3.999996 lands on the division control's step";
    EXPECT_EQ (processor.arpControls.pattern.load(), 1.0f);
    EXPECT_EQ (processor.arpControls.range.load(), 0.0f);
    EXPECT_EQ (processor.arpControls.speed.load(), 0.0f);
    EXPECT_EQ (processor.arpControls.sync.load(), 0.0f);
}

TEST_F (PresetLoadTest, UnparsableFileChangesNothing)
{
    processor.currentPresetPath = "/previous.tovu";
    setNormalised (processor, "OSCMIX", 0.3f);
    const auto before = snapshot (processor);

    // The first text leaves the root unclosed and fails to parse. A default File, a directory and
    // a missing file fail too. In all four cases no parameter changes and the previous path stays.
    EXPECT_FALSE (load ("<?xml version=\"1.0\"?><VRSY01><PARAM id=\"XFade\"  value=\"1\"/> "));
    EXPECT_FALSE (processor.loadState (juce::File()));
    EXPECT_FALSE (processor.loadState (temp.get()));
    EXPECT_FALSE (processor.loadState (temp / "missing.tovu"));
    EXPECT_EQ (snapshot (processor), before);
    EXPECT_EQ (processor.currentPresetPath, "/previous.tovu");
}

TEST_F (PresetLoadTest, RoundTripRestoresEveryParameterAndSetting)
{
    // The fixed seed makes the random parameter values the same on every run.
    juce::Random random (4711);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    processor.chorus.set (0.61f);
    processor.lfoFadeTime = 0.37f;
    processor.chaosAmount = 0.53f;
    processor.arpControls.isOn = 1.0f;
    processor.arpControls.sync = 0.0f;
    processor.arpControls.speed = 0.29f;
    processor.arpControls.speedSync = 7.0f;
    processor.arpControls.pattern = 3.0f;
    processor.arpControls.range = 2.0f;

    const auto saved = snapshot (processor);
    const auto file = temp / "Round Trip.tovu";
    processor.saveState (file);

    // A separate processor loads the file, so no value can come from the saver's memory.
    TestSynthAudioProcessor other;
    const auto otherBefore = snapshot (other);
    ASSERT_TRUE (other.loadState (file));
    for (const auto& [id, value] : snapshot (other))
    {
        // VOLUME is compared with the loader's own earlier value, not the saved one.
        if (id == "VOLUME") // the output level is never loaded
            EXPECT_EQ (value, otherBefore.at (id)) << id;
        else
            EXPECT_NEAR (value, saved.at (id), 1e-6f) << id;
    }
    EXPECT_NEAR (other.chorus.amount(), 0.61f, 1e-6f);
    EXPECT_NEAR (other.lfoFadeTime, 0.37f, 1e-6f);
    EXPECT_NEAR (other.chaosAmount, 0.53f, 1e-6f);
    EXPECT_EQ (other.arpControls.isOn.load(), 1.0f);
    EXPECT_EQ (other.arpControls.sync.load(), 0.0f);
    EXPECT_NEAR (other.arpControls.speed.load(), 0.29f, 1e-6f);
    EXPECT_NEAR (other.arpControls.speedSync.load(), 7.0f, 1e-5f);
    EXPECT_EQ (other.arpControls.pattern.load(), 3.0f);
    EXPECT_EQ (other.arpControls.range.load(), 2.0f);
    EXPECT_EQ (other.currentPresetPath, file.getFullPathName());

    // Saving what was loaded gives the same file again (the output level aside).
    other.apvts.getParameter ("VOLUME")->setValueNotifyingHost (saved.at ("VOLUME"));
    const auto again = temp / "Again.tovu";
    other.saveState (again);
    EXPECT_EQ (again.loadFileAsString(), file.loadFileAsString());
}
} // namespace
