// The learnable controller map: the settings file's read rules and exact format, and how the engine
// routes controllers in each CC mode and while learning.
#include "helpers/EngineHarness.h"
#include "helpers/HostileInputs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vireo-ccmap", "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

std::vector<int> entries (const MidiCCMap& map)
{
    std::vector<int> v;
    for (int i = 0; i < MidiCCMap::size; ++i)
        v.push_back (map.get (i));
    return v;
}
} // namespace

TEST (MidiCCMap, ReadRulesForMissingShortAndMalformedFiles)
{
    TempFolder temp;

    struct Case
    {
        const char* name;
        const char* text;                          // nullptr: no file
        std::vector<std::pair<int, int>> expected; // (index, value) spot checks
    };

    const Case cases[] = {
        { "missing file", nullptr, { { 0, -1 }, { 44, -1 }, { 126, -1 } } },
        { "ten lines",
          "0 : 5;\r\n1 : 6;\r\n2 : 7;\r\n3 : -1;\r\n4 : 9;\r\n5 : 1;\r\n6 : 2;\r\n7 : 3;\r\n8 : 4;\r\n9 : "
          "74;\r\n",
          { { 0, 5 }, { 3, -1 }, { 9, 74 }, { 10, 0 }, { 44, 0 }, { 126, 0 } } },
        { "no separator",
          "0 : 11;\nrubbish\n2:12;\n3 : 13\n4 : 2.9;\n5 : x;",
          { { 0, 11 }, { 1, 0 }, { 2, 0 }, { 3, 13 }, { 4, 2 }, { 5, 0 } } },
        { "empty file", "", { { 0, 0 }, { 126, 0 } } },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.folder.getChildFile ("midiConfig.tovu");
        file.deleteFile();

        if (c.text != nullptr)
        {
            ASSERT_TRUE (juce::String (c.text).isEmpty() ? file.create().wasOk()
                                                         : file.replaceWithText (c.text));
        }

        MidiCCMap map;
        EXPECT_EQ (map.readFile (file), c.text != nullptr) << c.name;

        for (const auto& [index, value] : c.expected)
            EXPECT_EQ (map.get (index), value) << c.name << " entry " << index;
    }

    // A folder with the file's name is not a map.
    MidiCCMap map;
    EXPECT_FALSE (map.readFile (temp.folder));
    EXPECT_EQ (map.get (0), -1);
}

// Hostile map files: each is read with every entry a plain int (a value that is not a finite number
// reads as 0, like any text that is not a number) or refused whole, leaving the map as it was. A pipe
// is refused at once instead of blocking the start of the program.
TEST (MidiCCMap, HostileFilesAreReadSafelyOrRefused)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("midiConfig.tovu");

    for (const auto& input : testhelpers::hostileCcMaps())
    {
        SCOPED_TRACE (input.label);
        file.deleteFile();
        ASSERT_TRUE (testhelpers::writeBytes (file, input.bytes));

        MidiCCMap map;
        map.fill (77);
        EXPECT_EQ (map.readFile (file), !input.refused);
        for (int i = 0; i < MidiCCMap::size; ++i)
        {
            if (input.refused)
                EXPECT_EQ (map.get (i), 77) << i;
            else if (input.label.startsWith ("NaN") || input.label.startsWith ("infinity"))
                EXPECT_EQ (map.get (i), 0) << i;
        }
    }

    file.deleteFile();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    MidiCCMap map;
    EXPECT_FALSE (map.readFile (file)) << "a pipe is not read (and not waited on)";
    EXPECT_EQ (map.get (0), MidiCCMap::unassigned);
}

TEST (MidiCCMap, WritesTheExactFormatAndReadsItBack)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("settings").getChildFile ("midiConfig.tovu");

    MidiCCMap map;
    map.set (0, 74);
    map.set (26, 21);
    map.set (126, 3);
    ASSERT_TRUE (map.writeFile (file)); // creates the missing folder

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("0 : 74;\r\n1 : -1;\r\n"));
    EXPECT_TRUE (text.endsWith ("125 : -1;\r\n126 : 3;\r\n"));
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 127);

    // Only the map itself is left in the folder (the temporary file was renamed over it).
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    MidiCCMap reread;
    ASSERT_TRUE (reread.readFile (file));
    EXPECT_EQ (entries (reread), entries (map));

    // Rewriting replaces the whole content.
    map.fill (-1);
    ASSERT_TRUE (map.writeFile (file));
    reread.readFile (file);
    EXPECT_EQ (entries (reread), std::vector<int> (127, -1));
}

//==================================================================================================
namespace
{
struct ChangeRecorder : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String& id, float) override { ids.add (id); }
    juce::StringArray ids;
};

struct EngineCC : ::testing::Test
{
    EngineCC()
    {
        h.prepare (48000.0, 256);
        h.engine->ccMap.fill (MidiCCMap::unassigned);
        h.engine->setCCMapSaveFile (temp.folder.getChildFile ("midiConfig.tovu"));

        for (const auto& id : iParametri)
            h.tree.addParameterListener (id, &recorder);
    }

    ~EngineCC() override
    {
        for (const auto& id : iParametri)
            h.tree.removeParameterListener (id, &recorder);
    }

    void controller (int number, int value)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 10);
        h.render (buffer, midi);
    }

    float raw (const char* id) { return h.raw (id)->load(); }

    TempFolder temp;
    EngineHarness h;
    ChangeRecorder recorder;
};
} // namespace

TEST_F (EngineCC, DefaultModeFollowsTheLearnListAndCC1IsTheModWheel)
{
    h.engine->ccMode = 1;

    controller (7, 127); // learn number 7 is FEET2: position 0.992 lands on "4"
    EXPECT_EQ (raw ("FEET2"), 3.0f);
    EXPECT_TRUE (recorder.ids.contains ("FEET2"));

    controller (0, 0); // learn number 0 is FILTERFREQ
    EXPECT_EQ (raw ("FILTERFREQ"), 60.0f);

    recorder.ids.clear();
    controller (1, 64);
    EXPECT_FLOAT_EQ (h.engine->getModWheel(), 0.5f);
    EXPECT_TRUE (recorder.ids.isEmpty());

    controller (45, 100); // beyond the learn list
    controller (120, 100);
    EXPECT_TRUE (recorder.ids.isEmpty());
}

TEST_F (EngineCC, CustomModeUsesTheLearnedMapOnly)
{
    h.engine->ccMode = 2;
    h.engine->ccMap.set (12, 20); // learn number 12: LFOMOD
    h.engine->ccMap.set (26, 20); // learn number 26: VCFZ, same controller
    h.engine->ccMap.set (60, 21); // beyond the parameters: never addresses one

    controller (20, 127);
    EXPECT_FLOAT_EQ (h.tree.getParameter ("LFOMOD")->getValue(), 127.0f / 128.0f);
    EXPECT_FLOAT_EQ (h.tree.getParameter ("VCFZ")->getValue(), 127.0f / 128.0f);

    recorder.ids.clear();
    controller (21, 127);
    controller (1, 100); // not special in this mode
    EXPECT_TRUE (recorder.ids.isEmpty());
    EXPECT_EQ (h.engine->getModWheel(), 0.0f);
}

TEST_F (EngineCC, OffModeIgnoresControllers)
{
    h.engine->ccMode = 0;
    controller (0, 0);
    controller (1, 100);
    EXPECT_TRUE (recorder.ids.isEmpty());
    EXPECT_EQ (h.engine->getModWheel(), 0.0f);
}

TEST_F (EngineCC, LearnWithNothingTouchedMovesTheCutoffAndStoresNothing)
{
    h.engine->ccMode = 2;
    h.engine->midiLearn = true;
    controller (33, 0);

    EXPECT_EQ (raw ("FILTERFREQ"), 60.0f);
    EXPECT_EQ (entries (h.engine->ccMap), std::vector<int> (127, -1));
    EXPECT_TRUE (h.engine->ccMapChanged.load());
}

TEST_F (EngineCC, LearnAssignsTheTouchedParameterAndTheTimerSavesTheMap)
{
    const juce::String touched ("DRIVE"); // learn number 21
    h.engine->lastTouchedParameterID = [&touched] { return touched; };
    h.engine->ccMode = 1;
    h.engine->midiLearn = true;

    controller (74, 127);
    EXPECT_EQ (h.engine->ccMap.get (21), 74);
    EXPECT_FLOAT_EQ (h.tree.getParameter ("DRIVE")->getValue(), 127.0f / 128.0f);

    const auto file = temp.folder.getChildFile ("midiConfig.tovu");
    EXPECT_FALSE (h.engine->saveCCMapIfChanged()); // never while learning
    EXPECT_FALSE (file.exists());

    h.engine->midiLearn = false;
    EXPECT_TRUE (h.engine->saveCCMapIfChanged());
    EXPECT_FALSE (h.engine->ccMapChanged.load());
    EXPECT_FALSE (h.engine->saveCCMapIfChanged()); // nothing new to save

    MidiCCMap saved;
    ASSERT_TRUE (saved.readFile (file));
    EXPECT_EQ (saved.get (21), 74);
    EXPECT_EQ (saved.get (20), -1);

    // The learned controller now drives DRIVE in custom mode.
    h.engine->ccMode = 2;
    controller (74, 0);
    EXPECT_EQ (raw ("DRIVE"), 1.0f);
}
