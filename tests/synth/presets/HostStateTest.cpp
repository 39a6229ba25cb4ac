// The host state: what a fresh processor hands the host, what comes back, the layouts of earlier
// versions, and how a restore relates to the default preset of the first prepare.
#include "common/Global.h"
#include "synth/PluginProcessor.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Parses the text and wraps it with copyXmlToBinary, the form a host passes back; text that does
// not parse leaves the block empty.
juce::MemoryBlock blobFrom (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Undoes the wrapping on the processor's own state block; the result is null if the block is not
// in that form, which is why callers ASSERT on it before use.
std::unique_ptr<juce::XmlElement> stateXml (TestSynthAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

void restore (TestSynthAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

float normalised (TestSynthAudioProcessor& processor, const char* id)
{
    // Returns the 0..1 normalised value rather than the value in real units, so expectations in
    // these tests are in normalised terms.
    return processor.apvts.getParameter (id)->getValue();
}

TEST (HostState, FreshProcessorAttributes)
{
    TestSynthAudioProcessor processor;
    const auto xml = stateXml (processor);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");

    // Order matters: the loop below compares attribute names by position, not as a set.
    const juce::StringArray keys{ "VELOCITY",      "MIDILEARN",   "MIDICLEAR", "P1",           "P2",
                                  "COLOR",         "SIZE",        "SC",        "VERSION_NUMB", "CHORUSSLIDER",
                                  "LFOFADE",       "CHAOS",       "ARP_ISON",  "ARP_ISSYNC",   "ARP_SPEED",
                                  "ARP_SPEEDSYNC", "ARP_PATTERN", "ARP_RANGE" };
    // The count is ASSERTed so that the positional loop cannot index past the attributes.
    ASSERT_EQ (xml->getNumAttributes(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), keys[i]) << "attribute order";

    const std::pair<const char*, const char*> expected[] = {
        { "VELOCITY", "1" },
        { "MIDILEARN", "0" },
        { "MIDICLEAR", "0" },
        { "P1", "" },
        { "P2", "" },
        { "COLOR", "0" },
        { "SIZE", "0.6007359623908997" },
        { "SC", "0" },
        { "VERSION_NUMB", "1.5" },
        { "CHORUSSLIDER", "0.0" }, // the chorus that plays: the parameter's default is Off
        { "LFOFADE", "0.0" },
        { "CHAOS", "0.0" },
        { "ARP_ISON", "0.0" },
        { "ARP_ISSYNC", "1.0" },
        { "ARP_SPEED", "0.5" },
        { "ARP_SPEEDSYNC", "4.0" },
        { "ARP_PATTERN", "0.0" },
        { "ARP_RANGE", "0.0" },
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ (xml->getStringAttribute (key), value) << key;

    // Besides the settings attributes, the state keeps the whole parameter tree as 45 children,
    // including CHORUS, even though the chorus is restored from CHORUSSLIDER.
    EXPECT_EQ (xml->getNumChildElements(), 45);
    EXPECT_NE (xml->getChildByAttribute ("id", "CHORUS"), nullptr) << "the tree keeps every parameter";
}

TEST (HostState, RoundTripRestoresParametersAndSettings)
{
    TestSynthAudioProcessor source;
    // The fixed seed makes the random parameter values the same on every run.
    juce::Random random (99);
    for (auto* p : source.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    // These settings live outside the parameter tree, so each one is set here to prove that it
    // crosses the block as well.
    source.velocityMode = 0;
    source.synth.midiLearn = true;
    source.synth.ccMode = 2;
    source.currentPresetPath = "/presets/03 PADS/Glass.tovu";
    source.colourTheme = 4;
    source.guiScale = 0.8f;
    source.sidechainOn = 1;
    source.chorus.set (0.3f);
    source.lfoFadeTime = 0.4f;
    source.chaosAmount = 0.5f;
    source.arpControls.isOn = 1.0f;
    source.arpControls.sync = 0.0f;
    source.arpControls.speed = 0.6f;
    source.arpControls.speedSync = 7.0f;
    source.arpControls.pattern = 2.0f;
    source.arpControls.range = 3.0f;
    source.setLastSelectedPacksAsState ({ juce::File ("/presets/03 PADS") });

    juce::MemoryBlock block;
    source.getStateInformation (block);

    // A fresh processor is the target, so every value that matches must have come through the
    // block.
    TestSynthAudioProcessor target;
    restore (target, block);

    for (auto* p : target.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->paramID;
        // CHORUS is left out of the near-equality check because after a restore it is the switch
        // derived from the restored chorus: an amount of 0.3 is nonzero, so the switch reads 1.0.
        if (id == "CHORUS")
            EXPECT_EQ (p->getValue(), 1.0f) << "the chorus parameter follows the restored chorus";
        else
            EXPECT_NEAR (p->getValue(), source.apvts.getParameter (id)->getValue(), 1e-6f) << id;
    }
    EXPECT_EQ (target.velocityMode, 0);
    EXPECT_TRUE (target.synth.midiLearn.load());
    EXPECT_EQ (target.synth.ccMode.load(), 2);
    EXPECT_EQ (target.currentPresetPath, "/presets/03 PADS/Glass.tovu");
    EXPECT_EQ (target.colourTheme, 4);
    EXPECT_EQ (target.guiScale, 0.8f);
    EXPECT_EQ (target.sidechainOn, 1);
    EXPECT_EQ (target.chorus.amount(), 0.3f);
    EXPECT_EQ (target.lfoFadeTime, 0.4f);
    EXPECT_EQ (target.chaosAmount, 0.5f);
    EXPECT_EQ (target.arpControls.isOn.load(), 1.0f);
    EXPECT_EQ (target.arpControls.sync.load(), 0.0f);
    EXPECT_EQ (target.arpControls.speed.load(), 0.6f);
    EXPECT_EQ (target.arpControls.speedSync.load(), 7.0f);
    EXPECT_EQ (target.arpControls.pattern.load(), 2.0f);
    EXPECT_EQ (target.arpControls.range.load(), 3.0f);
    // The mirror is compared with the int cast of the source's normalised value, so it is 1 only
    // when that value is exactly 1.0 and 0 otherwise.
    EXPECT_EQ (target.monoPolyMirror, (int) source.apvts.getParameter ("MONOPOLYSLIDER")->getValue());
    // The chosen packs are kept as a property on the parameter tree and come back as the single
    // pack's path string.
    EXPECT_EQ (target.apvts.state.getProperty ("LAST_PACKS").toString(), "/presets/03 PADS");
}

//==================================================================================================
// States of earlier versions, one rule per row.
struct OldStateCase
{
    const char* label;
    const char* xml;
    // Runs on the processor after the row's state has been restored into it.
    std::function<void (TestSynthAudioProcessor&)> check;
};

// Before each row is restored, the processor has the path "/before.tovu" and an OSCMIX of 0.6, so
// a check can tell a kept value from an overwritten one.
const OldStateCase oldStateCases[] = {
    { "size kept as a child x 10",
      R"(<Parameters VERSION_NUMB="1.5"><PARAM id="SIZE" value="6"/><PARAM id="OSCMIX" value="0.25"/></Parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // An old SIZE child is read as tenths, so a value of 6 becomes a guiScale of 0.6.
          EXPECT_FLOAT_EQ (p.guiScale, 0.6f);
          const auto xml = stateXml (p);
          EXPECT_EQ (xml->getChildByAttribute ("id", "SIZE"), nullptr) << "the child became an attribute";
          EXPECT_NEAR (xml->getDoubleAttribute ("SIZE"), 0.6, 1e-6);
          EXPECT_FLOAT_EQ (normalised (p, "OSCMIX"), 0.25f);
      } },
    { "three themes before the version mark",
      R"(<Parameters COLOR="4" SIZE="0.7"><PARAM id="OSCMIX" value="0.5"/></Parameters>)",
      [] (TestSynthAudioProcessor& p) { EXPECT_EQ (p.colourTheme, 1); } },
    { "five themes with the version mark",
      R"(<Parameters COLOR="4" VERSION_NUMB="1.5"><PARAM id="OSCMIX" value="0.5"/></Parameters>)",
      [] (TestSynthAudioProcessor& p) { EXPECT_EQ (p.colourTheme, 4); } },
    { "pack and bare name become a path",
      R"(<Parameters P1="02 BASS" P2="Warm Sub"><PARAM id="OSCMIX" value="0.5"/><PARAM id="FEET" value="1"/></Parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // With neither the version mark nor an ArpParameters child, pack and name are joined
          // under presetPathBase: "02 BASS" and "Warm Sub" become <base>/02 BASS/Warm Sub.tovu.
          EXPECT_EQ (
              p.currentPresetPath,
              juce::File (Global::presetPathBase).getChildFile ("02 BASS/Warm Sub.tovu").getFullPathName());
          EXPECT_EQ (p.currentPresetPack, "02 BASS");
      } },
    { "no path conversion with the version mark",
      R"(<Parameters P1="" P2="/x/Lead.tovu" VERSION_NUMB="1.5"><PARAM id="OSCMIX" value="0.5"/><PARAM id="FEET" value="1"/></Parameters>)",
      [] (TestSynthAudioProcessor& p) { EXPECT_EQ (p.currentPresetPath, "/x/Lead.tovu"); } },
    { "no path conversion before arpeggiator parameters",
      R"(<Parameters P1="02 BASS" P2="Warm Sub"><PARAM id="OSCMIX" value="0.5"/><ArpParameters/></Parameters>)",
      [] (TestSynthAudioProcessor& p) { EXPECT_EQ (p.currentPresetPath, "Warm Sub"); } },
    { "lower-case root tag",
      R"(<parameters VERSION_NUMB="1.5" CHORUSSLIDER="0.5"><PARAM id="OSCMIX" value="0.125"/></parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // The root tag is matched without regard to case, so both the parameter child and the
          // CHORUSSLIDER attribute still apply.
          EXPECT_FLOAT_EQ (normalised (p, "OSCMIX"), 0.125f);
          EXPECT_EQ (p.chorus.amount(), 0.5f);
      } },
    { "settings kept as children",
      R"(<Parameters><PARAM id="VELOCITY" value="0.0"/><PARAM id="MIDILEARN" value="1"/><PARAM id="MIDICLEAR" value="2.7"/><PARAM id="COLOR" value="2"/><PARAM id="LASTP" value="x"/><PARAM id="LASTPO" value="y"/></Parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // A VELOCITY child of 0.0 gives a mode of 0, and a MIDICLEAR of 2.7 gives a ccMode of 2,
          // so the value is truncated, not rounded.
          EXPECT_EQ (p.velocityMode, 0);
          EXPECT_TRUE (p.synth.midiLearn.load());
          EXPECT_EQ (p.synth.ccMode.load(), 2);
          EXPECT_EQ (p.colourTheme, 2);
          EXPECT_EQ (p.currentPresetPath, "/before.tovu") << "the old preset child is dropped, the path kept";
          const auto xml = stateXml (p);
          // Every setting that moved into attributes is also removed from the children, so the
          // next saved state has no stale copies.
          for (const char* id : { "VELOCITY", "MIDILEARN", "MIDICLEAR", "COLOR", "LASTP", "LASTPO" })
              EXPECT_EQ (xml->getChildByAttribute ("id", id), nullptr) << id;
      } },
    { "missing attributes read as zero, size 0 as 1",
      R"(<Parameters VERSION_NUMB="1.5"><PARAM id="OSCMIX" value="0.5"/></Parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // Only the version mark is present, so each absent attribute reads as 0, except that a
          // size of 0 is taken as a guiScale of 1.
          EXPECT_EQ (p.chorus.amount(), 0.0f);
          EXPECT_EQ (p.velocityMode, 0);
          EXPECT_EQ (p.guiScale, 1.0f);
          EXPECT_EQ (p.arpControls.speedSync.load(), 0.0f) << "the division control's first step";
          EXPECT_EQ (p.currentPresetPath, "");
      } },
    { "values that are not numbers keep what they had",
      R"(<Parameters VERSION_NUMB="1.5" SIZE="nan" CHORUSSLIDER="inf" VELOCITY="1e300"><PARAM id="OSCMIX" value="nan"/><PARAM id="FM" value="0.25"/></Parameters>)",
      [] (TestSynthAudioProcessor& p)
      {
          // The nan leaves OSCMIX at the 0.6 it had, while FM in the same state still applies, so
          // one bad value does not reject the rest.
          EXPECT_FLOAT_EQ (normalised (p, "OSCMIX"), 0.6f);
          EXPECT_FLOAT_EQ (normalised (p, "FM"), 0.25f);
          // SIZE nan keeps the guiScale of a fresh instance, the same value that a fresh state
          // writes.
          EXPECT_FLOAT_EQ (p.guiScale, 0.6007359623908997f);
          EXPECT_EQ (p.chorus.amount(), 0.0f) << "a new instance's chorus (off)";
          // VELOCITY 1e300 is not taken, and the fresh mode of 1 stays.
          EXPECT_EQ (p.velocityMode, 1);
      } },
    { "mono mode mirrored from the parameter",
      R"(<Parameters VERSION_NUMB="1.5"><PARAM id="MONOPOLYSLIDER" value="0"/></Parameters>)",
      [] (TestSynthAudioProcessor& p) { EXPECT_EQ (p.monoPolyMirror, 0); } },
};

TEST (HostState, OlderLayoutsAreUnderstood)
{
    for (const auto& c : oldStateCases)
    {
        // A new processor for each row keeps one row's restore from leaking into the next.
        TestSynthAudioProcessor processor;
        processor.currentPresetPath = "/before.tovu";
        processor.apvts.getParameter ("OSCMIX")->setValueNotifyingHost (0.6f);
        const auto block = blobFrom (c.xml);
        // copyXmlToBinary puts a short header ahead of the text, so a block of 8 bytes or less
        // means the row's XML did not parse.
        ASSERT_GT (block.getSize(), 8u) << c.label;
        restore (processor, block);
        SCOPED_TRACE (c.label);
        c.check (processor);
    }
}

TEST (HostState, ChorusParameterFollowsTheRestoredChorusNeverItsOwnChild)
{
    // The chorus travels as "CHORUSSLIDER" (and the level its switch brings as "CHORUSLEVEL"); the
    // state's CHORUS child, which older versions wrote without meaning, is not taken.
    struct Case
    {
        const char* attributes;
        const char* childValue;
        // Expected values after the restore: the CHORUS switch as a normalised value, the chorus
        // amount, and the level the switch brings back.
        float switchAfter, amountAfter, levelAfter;
    };
    // Taking row two: CHORUSSLIDER 0 against a child of 1.0 turns the switch off and leaves the
    // level at 1.0; with CHORUSLEVEL 0.3 that level becomes 0.3, a level of 7 falls back to 1.0,
    // and a nonzero slider makes the level follow the amount.
    const Case cases[] = {
        { R"(CHORUSSLIDER="0.4")", "0.0", 1.0f, 0.4f, 0.4f },
        { R"(CHORUSSLIDER="0.0")", "1.0", 0.0f, 0.0f, 1.0f },
        { "", "1.0", 0.0f, 0.0f, 1.0f },
        { R"(CHORUSSLIDER="0.0" CHORUSLEVEL="0.3")", "1.0", 0.0f, 0.0f, 0.3f },
        { R"(CHORUSSLIDER="0.0" CHORUSLEVEL="7")", "1.0", 0.0f, 0.0f, 1.0f },
        { R"(CHORUSSLIDER="0.5" CHORUSLEVEL="0.3")", "0.0", 1.0f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        TestSynthAudioProcessor processor;
        // The chorus is set to 0.8 first, so the row with no CHORUSSLIDER shows that the missing
        // attribute resets the amount to 0 rather than keeping it.
        processor.chorus.set (0.8f);
        restore (processor, blobFrom (juce::String (R"(<Parameters VERSION_NUMB="1.5" )") + c.attributes +
                                      R"(><PARAM id="CHORUS" value=")" + c.childValue +
                                      R"("/><PARAM id="FM" value="0.25"/></Parameters>)"));
        EXPECT_EQ (normalised (processor, "CHORUS"), c.switchAfter);
        EXPECT_FLOAT_EQ (processor.chorus.amount(), c.amountAfter);
        EXPECT_FLOAT_EQ (processor.chorus.levelWhenOn(), c.levelAfter);
        // FM confirms that the rest of the state still applies alongside the chorus handling.
        EXPECT_FLOAT_EQ (normalised (processor, "FM"), 0.25f);
    }
}

// A new instance plays the start-up preset; a host may restore its session before or after it
// prepares the plug-in, and the session's values must win either way. The start-up preset is applied
// before the host can listen, so preparing announces no parameter edits (a host would play such
// edits back over the state it restored).
TEST (HostState, StartupPresetOnlyEverSoundsInANewInstance)
{
    testhelpers::TempFolder temp;
    const auto preset = temp / "Default.tovu";
    // The start-up preset sets the first oscillator's wave to 0, while the session stores a value
    // of 4, which reads back as normalised 1.0, so either source is visible in the result.
    preset.replaceWithText ("<VRSY01><PARAM id=\"OSC1 Wave\"  value=\"0\"/> </VRSY01>");
    const auto session = blobFrom (
        R"(<Parameters VERSION_NUMB="1.5" P2="/mine.tovu"><PARAM id="OSC1WAVETYPE" value="4"/></Parameters>)");

    // Stands in for a host by counting the parameter-change notifications the processor sends its
    // listeners.
    struct EditCounter : juce::AudioProcessorListener
    {
        int edits = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    {
        TestSynthAudioProcessor processor (preset);
        EXPECT_EQ (normalised (processor, "OSC1WAVETYPE"), 0.0f)
            << "a new instance plays the start-up preset";
        EXPECT_EQ (processor.currentPresetPath, preset.getFullPathName());
        EditCounter host;
        processor.addListener (&host);
        // Two prepares, at different rates and block sizes, check that neither one announces
        // edits.
        processor.prepareToPlay (44100.0, 512);
        processor.prepareToPlay (48000.0, 256);
        processor.removeListener (&host);
        EXPECT_EQ (host.edits, 0) << "preparing announces no edits";
        EXPECT_EQ (normalised (processor, "OSC1WAVETYPE"), 0.0f);
    }
    // Both orders are run because a host may restore either before or after it prepares the
    // plug-in.
    for (const bool prepareFirst : { false, true })
    {
        SCOPED_TRACE (prepareFirst ? "prepared before the restore" : "restored before preparing");
        TestSynthAudioProcessor processor (preset);
        if (prepareFirst)
            processor.prepareToPlay (44100.0, 512);
        restore (processor, session);
        // Preparing again after the restore, in both orders, checks that the start-up preset is
        // not applied again over the session.
        processor.prepareToPlay (44100.0, 512);
        EXPECT_EQ (normalised (processor, "OSC1WAVETYPE"), 1.0f) << "the restored state wins";
        EXPECT_EQ (processor.currentPresetPath, "/mine.tovu");
    }
    {
        // An empty File means no start-up preset, so no preset path is shown.
        TestSynthAudioProcessor processor (juce::File{});
        EXPECT_EQ (processor.currentPresetPath, "") << "no start-up preset: the parameter defaults";
        TestSynthAudioProcessor missing (temp / "missing.tovu");
        EXPECT_EQ (missing.currentPresetPath, "") << "a start-up preset that cannot load is not shown";
    }
}
} // namespace
