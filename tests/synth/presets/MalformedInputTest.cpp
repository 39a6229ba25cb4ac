// Broken, foreign and hostile preset files and state blobs: none may crash, and none that cannot be
// read may change anything.
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetReader.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Everything a preset or a state can change.
struct ProcessorSnapshot
{
    std::vector<float> parameters;
    // The arpeggiator fields are read from arpControls, and chorus through amount(), so the
    // snapshot sees what the processor actually holds.
    float chorus, lfoFade, chaos, arpOn, arpSync, arpSpeed, arpSpeedSync, arpPattern, arpRange, guiScale;
    int velocityMode, colourTheme, sidechainOn, ccMode, monoPolyMirror;
    bool midiLearn;
    // lastPacks is the LAST_PACKS property of the parameter state tree, so a load that rewrites
    // that property also shows as a change.
    juce::String presetPath, presetPack, lastPacks;

    explicit ProcessorSnapshot (TestSynthAudioProcessor& p)
        : chorus (p.chorus.amount())
        , lfoFade (p.lfoFadeTime)
        , chaos (p.chaosAmount)
        , arpOn (p.arpControls.isOn)
        , arpSync (p.arpControls.sync)
        , arpSpeed (p.arpControls.speed)
        , arpSpeedSync (p.arpControls.speedSync)
        , arpPattern (p.arpControls.pattern)
        , arpRange (p.arpControls.range)
        , guiScale (p.guiScale)
        , velocityMode (p.velocityMode)
        , colourTheme (p.colourTheme)
        , sidechainOn (p.sidechainOn)
        , ccMode (p.synth.ccMode)
        , monoPolyMirror (p.monoPolyMirror)
        , midiLearn (p.synth.midiLearn)
        , presetPath (p.currentPresetPath)
        , presetPack (p.currentPresetPack)
        , lastPacks (p.apvts.state.getProperty ("LAST_PACKS").toString())
    {
        for (auto* parameter : p.getParameters())
            parameters.push_back (parameter->getValue());
    }

    bool operator== (const ProcessorSnapshot& o) const
    {
        return parameters == o.parameters && chorus == o.chorus && lfoFade == o.lfoFade && chaos == o.chaos &&
               arpOn == o.arpOn && arpSync == o.arpSync && arpSpeed == o.arpSpeed &&
               arpSpeedSync == o.arpSpeedSync && arpPattern == o.arpPattern && arpRange == o.arpRange &&
               guiScale == o.guiScale && velocityMode == o.velocityMode && colourTheme == o.colourTheme &&
               sidechainOn == o.sidechainOn && ccMode == o.ccMode && monoPolyMirror == o.monoPolyMirror &&
               midiLearn == o.midiLearn && presetPath == o.presetPath && presetPack == o.presetPack &&
               lastPacks == o.lastPacks;
    }
};

// A processor away from its defaults, so that a reset to defaults would show.
void makeDistinct (TestSynthAudioProcessor& p)
{
    // A fixed seed makes the starting values the same on every run.
    juce::Random random (5);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    p.chorus.set (0.4f);
    p.lfoFadeTime = 0.3f;
    p.chaosAmount = 0.2f;
    p.arpControls.isOn = 1.0f;
    p.arpControls.pattern = 2.0f;
    p.colourTheme = 3;
    p.guiScale = 0.9f;
    p.currentPresetPath = "/previous/Preset.tovu";
    // Writes LAST_PACKS into the state tree, giving the snapshot a non-empty value to compare.
    p.setLastSelectedPacksAsState ({ juce::File ("/packs/A") });
}

// A looser test than a full range check: parameters must be finite and within [0, 1], the other
// fields only finite; it returns false at the first bad value.
bool allParametersSane (TestSynthAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        if (!std::isfinite (v) || v < 0.0f || v > 1.0f)
            return false;
    }
    return std::isfinite (p.chorus.amount()) && std::isfinite (p.lfoFadeTime) && std::isfinite (p.chaosAmount) &&
           std::isfinite (p.guiScale) && std::isfinite (p.arpControls.speedSync.load());
}

// Builds a state block by hand in the layout that validState's bytes are read with: magic and
// length as 32-bit ints, the text, then an optional nul; magic and length are given separately so
// either can disagree with the data.
juce::MemoryBlock blob (juce::uint32 magic, juce::uint32 length, const juce::String& text,
                        bool terminate = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    // getNumBytesAsUTF8 does not count a terminator, so a nul is present only when terminate is
    // true.
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (terminate)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String validPresetText (TestSynthAudioProcessor& p, const testhelpers::TempFolder& temp)
{
    const auto file = temp / "Valid.tovu";
    p.saveState (file);
    return file.loadFileAsString();
}

juce::MemoryBlock validState (TestSynthAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Used as the header value in the blob cases whose fault lies elsewhere, so the header check is
// not what refuses them.
constexpr juce::uint32 magic = 0x21324356;

class MalformedInputTest : public ::testing::Test
{
protected:
    // Every test starts from a processor away from its defaults, so a load that resets values is
    // seen.
    MalformedInputTest() { makeDistinct (processor); }

    // Declared before the processor, so the folder exists before the processor is built and is
    // removed only after it.
    testhelpers::TempFolder temp;
    TestSynthAudioProcessor processor;
};

TEST_F (MalformedInputTest, BrokenPresetFilesChangeNothing)
{
    const auto valid = validPresetText (processor, temp);
    // 100000 opening tags that never close, nested as deep as that count.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    // sizeof - 1 drops only the literal's own terminator, so the nul in the middle stays in the
    // file.
    static const char nulInside[] = "<VRSY01>\0<PARAM id=\"XFade\" value=\"1\"/></VRSY01>";
    const juce::MemoryBlock binary = []
    {
        // 4096 bytes from a seeded generator, the same bytes on every run.
        juce::MemoryBlock b (4096);
        juce::Random r (3);
        r.fillBitsRandomly (b.getData(), b.getSize());
        return b;
    }();

    const struct
    {
        const char* label;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "truncated", juce::MemoryBlock (valid.toRawUTF8(), valid.getNumBytesAsUTF8() / 2) },
        { "missing end tag",
          juce::MemoryBlock (valid.toRawUTF8(), (size_t) valid.lastIndexOf ("</VRSY01>")) },
        { "binary", binary },
        { "deep nesting", juce::MemoryBlock (deep.toRawUTF8(), deep.getNumBytesAsUTF8()) },
        { "plain text", juce::MemoryBlock ("Filter Cutoff = 0.5", 19) },
        { "utf-16 text", juce::MemoryBlock ("\xff\xfe<\0V\0", 6) },
        { "nul inside", juce::MemoryBlock (nulInside, sizeof (nulInside) - 1) },
    };

    // Taken once: each case must fail, so the processor has to match this snapshot after every one
    // of them.
    const auto before = ProcessorSnapshot (processor);
    for (const auto& c : cases)
    {
        // One file name is rewritten for each case.
        const auto file = temp / "Broken.tovu";
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_FALSE (processor.loadState (file)) << c.label;
        EXPECT_TRUE (ProcessorSnapshot (processor) == before) << c.label;
    }

    const auto entities = temp / "Entities.tovu";
    // An internal DTD declares an entity that expands to a PARAM element; a file that relies on it
    // must be refused.
    entities.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE VRSY01 [<!ENTITY p \"<PARAM id='XFade' "
                              "value='1'/>\">]><VRSY01>&p;&p;</VRSY01>");
    EXPECT_FALSE (processor.loadState (entities));

    const auto huge = temp / "Huge.tovu";
    {
        juce::FileOutputStream out (huge);
        out.writeText (valid.upToLastOccurrenceOf ("</VRSY01>", false, false), false, false, nullptr);
        // The padding alone is maxFileBytes long, so with the valid text around it the file
        // exceeds the limit while staying well-formed.
        out.writeRepeatedByte (' ', (size_t) PresetReader::maxFileBytes);
        out.writeText ("</VRSY01>", false, false, nullptr);
    }
    EXPECT_FALSE (processor.loadState (huge)) << "larger than any preset";
    EXPECT_TRUE (ProcessorSnapshot (processor) == before);
}

TEST_F (MalformedInputTest, BrokenStateBlobsChangeNothing)
{
    const auto valid = validState (processor);
    // Drops the 8-byte header and the trailing nul, leaving the XML text.
    const auto validText =
        juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, (int) valid.getSize() - 9);
    // A real root followed by 100000 unclosed tags, so the root name check alone cannot refuse it.
    const auto deep = "<Parameters>" + juce::String::repeatedString ("<a>", 100000);

    const struct
    {
        const char* label;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "header only", blob (magic, 0, "", false) },
        { "wrong magic", blob (0x12345678, (juce::uint32) validText.getNumBytesAsUTF8(), validText) },
        { "length beyond the data",
          blob (magic, (juce::uint32) validText.getNumBytesAsUTF8() + 100, validText) },
        { "huge length", blob (magic, 0xFFFFFFF0u, validText) },
        { "cut in half", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "not xml", blob (magic, 12, "hello world!") },
        { "foreign root", blob (magic, 28, "<Other VERSION_NUMB=\"1.5\"/>") },
        { "deep nesting", blob (magic, (juce::uint32) deep.getNumBytesAsUTF8(), deep) },
    };

    const auto before = ProcessorSnapshot (processor);
    for (const auto& c : cases)
    {
        // setStateInformation returns nothing; the snapshot comparison is the only sign of
        // refusal.
        processor.setStateInformation (c.bytes.getData(), (int) c.bytes.getSize());
        EXPECT_TRUE (ProcessorSnapshot (processor) == before) << c.label;
    }
    // A null pointer with size zero, and a negative size with real data, must both be ignored.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_TRUE (ProcessorSnapshot (processor) == before);
}

// Seeded mutations of a valid file: byte flips, cuts, insertions and repeats. A mutant that no
// longer reads as a preset changes nothing; one that does leaves every value in range.
TEST_F (MalformedInputTest, MutatedPresetsNeverCrashOrCorrupt)
{
    const auto valid = validPresetText (processor, temp);
    // A fixed seed makes the same 400 mutants on every run, so a failing mutant number can be
    // reproduced.
    juce::Random random (20240611);
    const auto file = temp / "Mutant.tovu";
    constexpr int mutants = 400;

    for (int n = 0; n < mutants; ++n)
    {
        // Each mutant starts again from the valid text, so edits do not pile up across mutants.
        juce::MemoryBlock bytes (valid.toRawUTF8(), valid.getNumBytesAsUTF8());
        // One to four edits; the loop stops early if the bytes run out, since a position can only
        // be drawn from a non-empty block.
        const int edits = 1 + random.nextInt (4);
        for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
        {
            const auto size = (int) bytes.getSize();
            const int at = random.nextInt (size);
            switch (random.nextInt (4))
            {
                case 0:
                    // Overwrites one byte with any value from 0 to 255.
                    bytes[at] = (char) random.nextInt (256);
                    break;
                case 1:
                    // Removes fewer than size - at bytes: at the last byte nextInt (1) gives 0, so
                    // nothing is removed there.
                    bytes.removeSection ((size_t) at, (size_t) random.nextInt (size - at));
                    break;
                case 2:
                    // Inserts the first 0 to 14 bytes of a string mixing markup, a character
                    // reference to code point 0, a large exponent and "nan".
                    bytes.insert ("<\"/>&#x0;9e9nan", (size_t) random.nextInt (15), (size_t) at);
                    break;
                default:
                {
                    // Copies up to 64 bytes starting at the chosen position and inserts them
                    // there, so that stretch appears twice in a row.
                    const juce::MemoryBlock repeat (static_cast<const char*> (bytes.getData()) + at,
                                                    (size_t) juce::jmin (size - at, 64));
                    bytes.insert (repeat.getData(), repeat.getSize(), (size_t) at);
                    break;
                }
            }
        }
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // Readability is judged by PresetReader on its own, and loadState must agree with that
        // judgement for every mutant.
        const bool readable = PresetReader::readEntries (file).has_value();
        // Taken per mutant, since accepted mutants move the processor's values.
        const auto before = ProcessorSnapshot (processor);
        EXPECT_EQ (processor.loadState (file), readable) << "mutant " << n;
        if (!readable)
        {
            EXPECT_TRUE (ProcessorSnapshot (processor) == before) << "mutant " << n;
        }
        // ASSERT ends the test at the first mutant that leaves a bad value, instead of reporting
        // the same damage for all that follow.
        ASSERT_TRUE (allParametersSane (processor)) << "mutant " << n;
    }
}

TEST_F (MalformedInputTest, MutatedStatesNeverCrashOrCorrupt)
{
    const auto valid = validState (processor);
    juce::Random random (777);
    constexpr int mutants = 400;

    for (int n = 0; n < mutants; ++n)
    {
        juce::MemoryBlock bytes (valid);
        const int edits = 1 + random.nextInt (4);
        for (int e = 0; e < edits && bytes.getSize() > 0; ++e)
        {
            const auto size = (int) bytes.getSize();
            const int at = random.nextInt (size);
            // Three kinds of edit here: flip, cut and insert.
            switch (random.nextInt (3))
            {
                case 0:
                    bytes[at] = (char) random.nextInt (256);
                    break;
                case 1:
                    bytes.removeSection ((size_t) at,
                                         (size_t) random.nextInt (juce::jmin (size - at, 40) + 1));
                    break;
                default:
                    // Inserts the first 0 to 8 bytes of a string with a quoted "nan" and a stray
                    // tag.
                    bytes.insert ("\"nan\"<x>", (size_t) random.nextInt (9), (size_t) at);
                    break;
            }
        }

        // Used as the reference: when it cannot turn the mutant into XML, the processor must not
        // change; a mutant it can read may still be refused, so only sanity is checked then.
        const auto accepted = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
        const auto before = ProcessorSnapshot (processor);
        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        if (accepted == nullptr)
        {
            EXPECT_TRUE (ProcessorSnapshot (processor) == before) << "mutant " << n;
        }
        ASSERT_TRUE (allParametersSane (processor)) << "mutant " << n;
    }
}
} // namespace
