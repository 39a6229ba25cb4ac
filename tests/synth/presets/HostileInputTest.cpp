// One table per reader of the synthesizer, in-process: hostile presets and host states are refused
// (and change nothing) or read with every value limited; nothing crashes or hangs, and the sound
// played afterwards stays finite and within its usual level.
#include "synth/PluginProcessor.h"
#include "synth/presets/PresetSettings.h"

#include "helpers/HostileInputs.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace
{
// playChord prepares with these: 60 blocks of 512 samples at 48 kHz is 30720 samples, 0.64 s, and
// the notes are held for the first 30 blocks, 15360 samples or 0.32 s, which is the third of a
// second its comment names.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Parameters, the nine settings and the state-only fields.
struct Snapshot
{
    // Normalised values in the order getParameters returns them, so two snapshots of one processor
    // compare index by index.
    std::vector<float> parameters;
    PresetSettings settings;
    int velocityMode, colourTheme, sidechainOn, ccMode;
    float guiScale;
    juce::String presetPath;

    // Every field is copied when the snapshot is built, so changes made to the processor
    // afterwards leave it as it was.
    explicit Snapshot (TestSynthAudioProcessor& p)
        : settings (p.getPresetSettings())
        , velocityMode (p.velocityMode)
        , colourTheme (p.colourTheme)
        , sidechainOn (p.sidechainOn)
        , ccMode (p.synth.ccMode)
        , guiScale (p.guiScale)
        , presetPath (p.currentPresetPath)
    {
        for (auto* parameter : p.getParameters())
            parameters.push_back (parameter->getValue());
    }

    // Floats are compared exactly: a value written back as the same number counts as unchanged,
    // but any rounding or clamping of it counts as a change.
    bool operator== (const Snapshot& o) const
    {
        const auto& a = settings;
        const auto& b = o.settings;
        return parameters == o.parameters && a.chorus == b.chorus && a.lfoFade == b.lfoFade &&
               a.chaos == b.chaos && a.arpOn == b.arpOn && a.arpSync == b.arpSync &&
               a.arpSpeed == b.arpSpeed && a.arpSpeedSync == b.arpSpeedSync && a.arpPattern == b.arpPattern &&
               a.arpRange == b.arpRange && velocityMode == o.velocityMode && colourTheme == o.colourTheme &&
               sidechainOn == o.sidechainOn && ccMode == o.ccMode && guiScale == o.guiScale &&
               presetPath == o.presetPath;
    }
};

// Every value where its control can put it.
void expectWithinControls (TestSynthAudioProcessor& p, const juce::String& label)
{
    // A NaN fails the std::isfinite test, so it is caught even though the range comparisons alone
    // would not report it.
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << label << ": " << parameter->getName (30);
    }
    const auto s = p.getPresetSettings();
    EXPECT_TRUE (s.chorus >= 0.0f && s.chorus <= 1.0f) << label << ": chorus " << s.chorus;
    EXPECT_TRUE (s.lfoFade >= 0.0f && s.lfoFade <= 1.0f) << label << ": LFO fade " << s.lfoFade;
    // Chaos is held to its own ceiling, PresetSettings::maxChaos, not to 1 like chorus and LFO
    // fade.
    EXPECT_TRUE (s.chaos >= 0.0f && s.chaos <= PresetSettings::maxChaos) << label << ": chaos " << s.chaos;
    EXPECT_TRUE (s.arpOn == 0.0f || s.arpOn == 1.0f) << label << ": arp on " << s.arpOn;
    EXPECT_TRUE (s.arpSync == 0.0f || s.arpSync == 1.0f) << label << ": arp sync " << s.arpSync;
    EXPECT_TRUE (s.arpSpeed >= 0.0f && s.arpSpeed <= 1.0f) << label << ": arp speed " << s.arpSpeed;
    // Pattern and range must be whole steps within their ceilings; a restored 2.25, for example,
    // fails the value == std::round (value) test even though it lies in range.
    for (const auto& [value, top] : { std::pair{ s.arpPattern, PresetSettings::maxPattern },
                                      std::pair{ s.arpRange, PresetSettings::maxRange } })
        EXPECT_TRUE (value >= 0.0f && value <= top && value == std::round (value)) << label << ": " << value;
    // The synced speed is a step index from 0 to 9, so it too must be a whole number.
    EXPECT_TRUE (s.arpSpeedSync >= 0.0f && s.arpSpeedSync <= 9.0f &&
                 s.arpSpeedSync == std::round (s.arpSpeedSync))
        << label << ": division " << s.arpSpeedSync;
    EXPECT_TRUE (p.velocityMode == 0 || p.velocityMode == 1) << label;
    EXPECT_TRUE (p.colourTheme >= 0 && p.colourTheme <= 4) << label;
    EXPECT_TRUE (p.synth.ccMode.load() >= 0 && p.synth.ccMode.load() <= 2) << label;
    // Zero is excluded: the scale must be positive as well as at most 1.
    EXPECT_TRUE (std::isfinite (p.guiScale) && p.guiScale > 0.0f && p.guiScale <= 1.0f) << label;
}

// Plays a chord for a third of a second (and the release after it); returns the peak, or a negative
// number when a sample was not finite.
float playChord (TestSynthAudioProcessor& p)
{
    // Preparing on every call puts the processor in a played state after whatever load came before
    // it.
    p.prepareToPlay (sampleRate, blockSize);
    p.fadeRequested = false;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 60; ++block)
    {
        // Notes go on in block 0 and off in block 30; the last 30 blocks play only the release, so
        // a tail that turns non-finite or loud late is still measured.
        if (block == 0)
            for (int note : { 48, 55, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        if (block == 30)
            for (int note : { 48, 55, 64 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // Cleared each block so every block starts from silence rather than from the previous
        // block's output.
        buffer.clear();
        p.processBlock (buffer, midi);
        // Cleared after processing so each note event is delivered exactly once.
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample (ch, i);
                // Returns at the first non-finite sample; -1 can never be a peak, since peaks are
                // absolute values of 0 or more, which is why callers test the result with >= 0.
                if (!std::isfinite (x))
                    return -1.0f;
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}

// A processor away from its defaults, so a reset would show.
void makeDistinct (TestSynthAudioProcessor& p)
{
    // A fixed seed gives the same parameter values on every run, so failures repeat.
    juce::Random random (11);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    // Set after the random values so the level playChord hears does not depend on what the draw
    // gave the volume.
    p.apvts.getParameter ("VOLUME")->setValueNotifyingHost (0.7f);
    p.chorus.set (0.4f);
    p.lfoFadeTime = 0.3f;
    p.chaosAmount = 0.2f;
    p.arpeggiator.setPattern (3.0f);
    p.colourTheme = 3;
    p.guiScale = 0.9f;
    p.currentPresetPath = "/previous/Preset.tovu";
}

// The loudest a chord plays with sane settings is about 1; hostile values must not make it roar.
constexpr float loudestChord = 4.0f;

TEST (HostileInput, PresetFilesAreRefusedOrLimited)
{
    // The valid preset is saved from a processor moved away from its defaults, and every hostile
    // input below is made from that text.
    testhelpers::TempFolder temp;
    TestSynthAudioProcessor processor;
    makeDistinct (processor);
    const auto validFile = temp / "Valid.tovu";
    processor.saveState (validFile);
    const auto valid = validFile.loadFileAsString();

    // Both helpers are given bytesOf so their variants are written as plain file bytes; the third
    // field of each input says whether the file must be refused.
    auto inputs = testhelpers::hostileXml (valid, testhelpers::bytesOf);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::bytesOf))
        inputs.push_back (extreme);
    inputs.push_back (
        { "foreign XML without entries", testhelpers::bytesOf ("<Other><Thing/></Other>"), true });
    // A mebibyte of spaces before the closing tag keeps the XML well-formed, so only the size can
    // be the reason it is refused.
    inputs.push_back ({ "larger than any preset",
                        testhelpers::bytesOf (valid.replace (
                            "</VRSY01>", juce::String::repeatedString (" ", 1 << 20) + "</VRSY01>")),
                        true });

    const auto file = temp / "Hostile.tovu";
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.label);
        // Reset before each input so the baseline does not depend on what the previous input left
        // behind.
        makeDistinct (processor);
        const Snapshot before (processor);
        ASSERT_TRUE (testhelpers::writeBytes (file, input.bytes));

        juce::String whyNot;
        const bool loaded = processor.loadState (file, &whyNot);
        // An input marked refused must fail and one not marked must load; the reason text is
        // printed if they disagree.
        EXPECT_EQ (loaded, !input.refused) << whyNot;
        if (!loaded)
        {
            EXPECT_TRUE (whyNot.isNotEmpty());
            EXPECT_TRUE (Snapshot (processor) == before) << "a refused file changes nothing";
        }
        // Checked for loaded and refused inputs alike: a refusal must also leave every value
        // within its control.
        expectWithinControls (processor, input.label);
        EXPECT_GE (playChord (processor), 0.0f) << "the sound stays finite";
    }

    // Files that are not regular files are refused without waiting on them.
    const auto pipe = temp / "Pipe.tovu";
    // Opening a named pipe for reading blocks until a writer appears, so loadState has to refuse
    // it from its file type; the folder passed on the next line is refused the same way.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (processor.loadState (pipe));
    EXPECT_FALSE (processor.loadState (temp.get()));
}

TEST (HostileInput, SynthStatesAreRefusedOrLimited)
{
    TestSynthAudioProcessor source;
    makeDistinct (source);
    juce::MemoryBlock validBlock;
    source.getStateInformation (validBlock);
    // Skips the 8-byte header (magic and length) and the trailing nul byte of the state block,
    // leaving the XML text that the helpers change; binaryXmlEnvelope wraps each variant back up.
    const auto valid = juce::String::fromUTF8 (static_cast<const char*> (validBlock.getData()) + 8,
                                               (int) validBlock.getSize() - 9);

    auto inputs = testhelpers::hostileXml (valid, testhelpers::binaryXmlEnvelope);
    for (auto& extreme : testhelpers::extremeValues (valid, testhelpers::binaryXmlEnvelope))
        inputs.push_back (extreme);
    // The XML stays well-formed but carries a different root name, which the state reader must
    // refuse.
    inputs.push_back ({ "wrong root",
                        testhelpers::binaryXmlEnvelope (valid.replace ("Parameters", "VireoFXStrip")),
                        true });
    // Five mebibytes of spaces after the root make the state too large without making it
    // malformed.
    inputs.push_back ({ "larger than any state",
                        testhelpers::binaryXmlEnvelope (valid + juce::String::repeatedString (" ", 5 << 20)),
                        true });

    TestSynthAudioProcessor processor;
    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.label);
        makeDistinct (processor);
        const Snapshot before (processor);
        // setStateInformation returns nothing, so a refusal shows only as an unchanged snapshot.
        processor.setStateInformation (input.bytes.getData(), (int) input.bytes.getSize());
        if (input.refused)
        {
            EXPECT_TRUE (Snapshot (processor) == before) << "a refused state changes nothing";
        }
        else
        {
            // Values that are not finite numbers in their range leave the parameters where they were.
            for (size_t i = 0; i < before.parameters.size(); ++i)
                if (processor.getParameters()[(int) i]->getName (30) != "Chorus")
                    EXPECT_EQ (processor.getParameters()[(int) i]->getValue(), before.parameters[i])
                        << processor.getParameters()[(int) i]->getName (30);
        }
        expectWithinControls (processor, input.label);
        EXPECT_GE (playChord (processor), 0.0f) << "the sound stays finite";
    }
}

// The settings the issue was found with: each is limited to its control and the chord stays sane.
TEST (HostileInput, RestoredSettingsAreLimitedToTheirControls)
{
    // Each case adds its attributes to the root element and checks the settings that result.
    struct Case
    {
        const char* attributes;
        std::function<void (const PresetSettings&)> check;
    };
    const Case cases[] = {
        { R"(CHORUSSLIDER="1e30")", [] (const PresetSettings& s) { EXPECT_EQ (s.chorus, 1.0f); } },
        { R"(CHORUSSLIDER="50")", [] (const PresetSettings& s) { EXPECT_EQ (s.chorus, 1.0f); } },
        { R"(CHAOS="1e30")",
          [] (const PresetSettings& s) { EXPECT_EQ (s.chaos, PresetSettings::maxChaos); } },
        { R"(LFOFADE="-7")", [] (const PresetSettings& s) { EXPECT_EQ (s.lfoFade, 0.0f); } },
        { R"(ARP_ISON="1" ARP_PATTERN="2.25")",
          [] (const PresetSettings& s) { EXPECT_EQ (s.arpPattern, 2.0f); } },
        { R"(ARP_ISON="1" ARP_PATTERN="4.6" ARP_RANGE="9" ARP_SPEEDSYNC="0.2" ARP_SPEED="3")",
          [] (const PresetSettings& s)
          {
              EXPECT_EQ (s.arpPattern, 4.0f);
              // A range of 9 lies above the control, so it ends at 3; the speed of 3 likewise ends
              // at 1.
              EXPECT_EQ (s.arpRange, 3.0f);
              EXPECT_EQ (s.arpSpeedSync, 0.0f) << "the nearest step, 1/4d";
              EXPECT_EQ (s.arpSpeed, 1.0f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        TestSynthAudioProcessor processor;
        // The root element carries sane values for VERSION_NUMB, SIZE and VELOCITY, so only the
        // case's own attributes and the FILTERFREQ value of 1e30 are hostile; VOLUME at 0.7 keeps
        // the chord audible.
        const juce::String xml =
            juce::String ("<Parameters VERSION_NUMB=\"1.5\" SIZE=\"0.7\" VELOCITY=\"1\" ") + c.attributes +
            R"(><PARAM id="FILTERFREQ" value="1e30"/><PARAM id="OSCMIX" value="0.25"/><PARAM id="VOLUME" value="0.7"/></Parameters>)";
        // Read before loading: the out-of-range FILTERFREQ must leave the parameter at this value.
        const auto before = processor.apvts.getParameter ("FILTERFREQ")->getValue();
        const auto block = testhelpers::binaryXmlEnvelope (xml);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        c.check (processor.getPresetSettings());
        EXPECT_EQ (processor.apvts.getParameter ("FILTERFREQ")->getValue(), before) << "out of range: kept";
        expectWithinControls (processor, c.attributes);

        // A peak above 0.01 shows that sound is produced, and one below loudestChord shows that no
        // value made it run away.
        const float peak = playChord (processor);
        EXPECT_GT (peak, 0.01f) << "the chord (or the arpeggiator playing it) is heard";
        EXPECT_LT (peak, loudestChord);
    }
}
} // namespace
