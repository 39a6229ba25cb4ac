// Preset files as the synthesizer writes them: exact bytes, line layout, number printing and the
// file-name rule, written in one step.
#include "synth/presets/PresetWriter.h"
#include "synth/PluginProcessor.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Converts a value in the parameter's own units to 0..1 through the parameter's range before
// setting it, so callers can write 1000 for the filter frequency instead of a fraction. The set
// goes through setValueNotifyingHost, so listeners hear of it as they would of a host change.
void setPlain (TestSynthAudioProcessor& processor, const char* id, float plainValue)
{
    auto* p = processor.apvts.getParameter (id);
    // An ASSERT inside a void helper only returns from the helper. The calling test keeps running,
    // but the failure is recorded with the missing id.
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void setNormalised (TestSynthAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (value);
}

// A processor in a known, non-default state that exercises every number format.
void makeKnownState (TestSynthAudioProcessor& processor)
{
    setPlain (processor, "OSC1WAVETYPE", 4.0f); // Tri: 1
    setPlain (processor, "FEET", 0.0f);         // 32': 0
    setPlain (processor, "FEET2", 1.0f);        // 16': 1/3
    // Normalised 0.00001 is the only value in this state that forces the exponent form, so the
    // golden file covers that printing path too.
    setNormalised (processor, "OSCMIX", 0.00001f);
    setPlain (processor, "DETUNE", 7.0f / 12.0f);
    setPlain (processor, "FILTERFREQ", 1000.0f);
    setPlain (processor, "FILTERRES", 0.25f);
    setNormalised (processor, "REVAMNT", 0.5f);
    setPlain (processor, "DELAYTIME", 6.0f);
    setPlain (processor, "ATTACK", 0.2f);
    // The chorus is set through its own setter, not the parameter tree. The layout test below
    // shows it written among the trailing settings, not as a parameter line.
    processor.chorus.set (0.75f);
    processor.lfoFadeTime = 0.2f;
    processor.chaosAmount = 0.1f;
    processor.arpControls.isOn = 1.0f;
    processor.arpControls.sync = 0.0f;
    processor.arpControls.speed = 0.35f;
    // These arp values come out scaled in the file: 6 / 9 prints 0.666667, pattern 3 halved prints
    // 1.5, and range 2 halved prints 1.
    processor.arpControls.speedSync = 6.0f;
    processor.arpControls.pattern = 3.0f;
    processor.arpControls.range = 2.0f;
}

// Reads the whole file into memory and returns it as text, so comparisons see every CR and LF
// exactly as written.
juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString();
}

// The file has no line end after its last tag, so once CR LF is turned into LF, splitting at LF
// gives exactly one entry per line.
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    return lines;
}

// Each test gets its own temporary folder and a processor that starts in its default state.
class PresetWriterTest : public ::testing::Test
{
protected:
    testhelpers::TempFolder temp;
    TestSynthAudioProcessor processor;
};

TEST_F (PresetWriterTest, KnownStateMatchesGoldenFile)
{
    makeKnownState (processor);
    const auto file = temp / "Known.tovu";
    processor.saveState (file);
    ASSERT_TRUE (file.existsAsFile());

    const juce::File golden (juce::String (VIREO_TEST_DATA_DIR) + "/presets/known-state.tovu");
    // With VIREO_UPDATE_GOLDEN set, the fresh output is copied over the reference before the
    // comparison, so that run passes by construction. Without it, any byte difference fails.
    if (std::getenv ("VIREO_UPDATE_GOLDEN") != nullptr)
        file.copyFileTo (golden);

    ASSERT_TRUE (golden.existsAsFile());
    EXPECT_EQ (fileBytes (file), fileBytes (golden));
}

// The 56 lines are the XML declaration, the open tag, 53 PARAM lines and the close tag. The 53 are
// 44 parameter lines followed by the 9 settings.
TEST_F (PresetWriterTest, LayoutHas56CrLfLinesAndTheSettingsLast)
{
    makeKnownState (processor);
    const auto file = temp / "Layout.tovu";
    processor.saveState (file);
    const auto text = fileBytes (file);

    EXPECT_FALSE (text.endsWith ("\n")) << "no line end after the end tag";
    // After every CR LF pair is removed, no lone CR or LF may remain.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line end is CR LF";

    const auto lines = splitLines (text.replace ("\r\n", "\n"));
    ASSERT_EQ (lines.size(), 56);
    EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>");
    EXPECT_EQ (lines[1], "<VRSY01>");
    EXPECT_EQ (lines[55], "</VRSY01>");

    juce::StringArray names;
    for (int i = 2; i < 55; ++i)
    {
        const auto& line = lines[i];
        // Each PARAM line has two spaces before value= and one space after "/>", and both are part
        // of the format.
        ASSERT_TRUE (line.startsWith ("<PARAM id=\"") && line.endsWith ("\"/> ")) << line;
        ASSERT_TRUE (line.contains ("\"  value=\"")) << line;
        names.add (
            line.fromFirstOccurrenceOf ("id=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    }

    // Parameters in host order without "Chorus", names cut to 15 characters.
    EXPECT_EQ (names[0], "OSC1 Wave");
    // Names longer than 15 characters keep only their first 15, so each of these cut names is
    // exactly 15 characters long.
    EXPECT_EQ (names[23], "Filter Resonanc");
    EXPECT_EQ (names[26], "Sidechain Amoun");
    EXPECT_EQ (names[27], "Sidechain Routi");
    EXPECT_EQ (names[34], "Mode Drive");
    EXPECT_EQ (names[35], "Delay Sync");
    EXPECT_EQ (names[36], "Delay Time Sync");
    EXPECT_EQ (names[42], "xFade Modulatio");
    EXPECT_EQ (names[43], "Attack Sync'd");
    const juce::StringArray settingNames{ "Chorus",          "LFO Fade Speed", "Chaos",
                                          "Arp On/Off",      "Arp Sync",       "Arp Speed",
                                          "Arp Speed Sync'", "Arp Pattern",    "Arp Range" };
    for (int i = 0; i < settingNames.size(); ++i)
        EXPECT_EQ (names[44 + i], settingNames[i]);
    // indexOf returns the first match, so 44 means no parameter line before the settings is named
    // "Chorus".
    EXPECT_EQ (names.indexOf ("Chorus"), 44) << "the chorus parameter has no line of its own";

    // The settings are scaled into 0..1 (speed-sync / 9, pattern and range halved).
    EXPECT_EQ (lines[46 + 6], "<PARAM id=\"Arp Speed Sync'\"  value=\"0.666667\"/> ");
    // lines[i] holds names[i - 2], so lines[46 + k] is setting k. Values print without trailing
    // zeros: 1.5 and 1, not 1.50 or 1.0.
    EXPECT_EQ (lines[46 + 7], "<PARAM id=\"Arp Pattern\"  value=\"1.5\"/> ");
    EXPECT_EQ (lines[46 + 8], "<PARAM id=\"Arp Range\"  value=\"1\"/> ");
}

TEST_F (PresetWriterTest, ValuesPrintWithSixSignificantDigits)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = { { 0.5f, "0.5" },
                  { 1.0f, "1" },
                  { 0.0f, "0" },
                  { 1.0f / 3.0f, "0.333333" },
                  { 0.00001f, "1e-05" },
                  { 0.123456789f, "0.123457" },
                  { 0.0001234f, "0.0001234" } };
    for (const auto& c : cases)
    {
        setNormalised (processor, "OSCMIX", c.value);
        // createText builds the file text in memory, so the number format is checked without
        // writing to disk. OSCMIX is looked up under the id "XFade" because the id attribute
        // carries the parameter's name.
        const auto text = PresetWriter::createText (processor.getParameters(), processor.getPresetSettings());
        EXPECT_TRUE (text.contains (juce::String ("<PARAM id=\"XFade\"  value=\"") + c.text + "\"/> \r\n"))
            << c.text << "\n"
            << text;
    }
}

TEST_F (PresetWriterTest, SpecialCharactersAreTakenOutOfTheFileNameOnly)
{
    // The folder name keeps its special characters; only the file name is sanitised.
    const auto pack = temp / "R&B #1 \"Live\"";
    ASSERT_TRUE (pack.createDirectory());

    const auto old = pack.getChildFile ("R&B $Bass.tovu");
    ASSERT_TRUE (old.replaceWithText ("old"));
    // Saving to a name that needs sanitising writes under the new name and removes the file under
    // the old one. "R&B $Bass" becomes "RandB Bass": '&' turns into "and" and '$' is dropped.
    processor.saveState (old);

    const auto written = pack.getChildFile ("RandB Bass.tovu");
    ASSERT_TRUE (written.existsAsFile()) << "the folder keeps its name";
    EXPECT_FALSE (old.exists()) << "the file under the old name was moved";
    EXPECT_TRUE (fileBytes (written).startsWith ("<?xml"));
    // The same rule without the disk: '"', '#' and '$' vanish and '&' becomes "and", so "A\"#$&"
    // gives "Aand". A name with nothing to change comes back unchanged.
    EXPECT_EQ (PresetWriter::sanitisedTarget (pack.getChildFile ("A\"#$&.tovu")),
               pack.getChildFile ("Aand.tovu"));
    EXPECT_EQ (PresetWriter::sanitisedTarget (pack.getChildFile ("Plain.tovu")),
               pack.getChildFile ("Plain.tovu"));
}

TEST_F (PresetWriterTest, NothingIsWrittenWithoutAPathOrAFolder)
{
    processor.currentPresetPath = "/kept.tovu";
    // Neither an empty File nor a path in a folder that does not exist gets written. The missing
    // folder is not created either.
    processor.saveState (juce::File());
    processor.saveState (temp / "missing folder/Lead.tovu");
    EXPECT_FALSE ((temp / "missing folder").exists());
    // On failure, save returns an empty File instead of the written one.
    EXPECT_EQ (PresetWriter::save (temp / "missing folder/Lead.tovu", processor.getParameters(), {}),
               juce::File());

    processor.saveState (temp / "Lead.tovu");
    EXPECT_TRUE ((temp / "Lead.tovu").existsAsFile());
    // Saving writes a file but leaves currentPresetPath alone.
    EXPECT_EQ (processor.currentPresetPath, "/kept.tovu") << "saving does not change the current preset";
}

TEST_F (PresetWriterTest, SavingOverAnExistingPresetReplacesItWhole)
{
    const auto file = temp / "Over.tovu";
    // The old content is 10000 bytes, far longer than any preset written here.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 10000)));
    processor.saveState (file);
    const auto text = fileBytes (file);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.endsWith ("</VRSY01>"));
    EXPECT_FALSE (text.contains ("x\"x")); // nothing of the old content remains
    // The new preset is shorter than the old file. If the old file were overwritten in place
    // without truncation, trailing x's would remain, and this check and the end-tag check would
    // both catch them.
    EXPECT_LT (text.length(), 10000);
}
} // namespace
