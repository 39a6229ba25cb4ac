// Builds the factory content under factory/ from sources kept in this folder:
//   - every preset of presets.txt, written through the synthesizer's own preset saver, so the files
//     are exactly what the instrument writes (factory/presets/<pack>/<name>.tovu), and the init
//     preset (factory/settings/00 INIT.tovu);
//   - the pack thumbnails, the default pack image and the stock images for new packs, drawn here
//     (factory/settings/thumbnails, factory/settings/generic);
//   - an example tuning: a 19-tone equal scale and a keyboard map that lays twelve of its tones on
//     each octave of an ordinary keyboard with A4 at 440 Hz (factory/settings/tunings).
// The output is deterministic: running it twice gives the same bytes.
//
//   make_factory_content <repository root>
#include "common/Global.h"
#include "synth/PluginProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <map>
#include <vector>

namespace
{
struct PresetSource
{
    // The base section's settings are applied before every preset, so a preset only needs to list
    // the keys where it differs from the base.
    juce::String pack, name; // name without extension; an empty pack marks the base section
    juce::StringPairArray values;
    // A repeated key changes its value in values, but keeps the position where it first appeared.
    // For example, "a=1 b=2 a=3" applies a=3 and then b=2.
    juce::StringArray order; // keys in the order they were written (later keys win)
    // The 1-based line of the section's header in presets.txt. Error messages about this section
    // report it.
    int line = 0;
};

// Prints the message with the tool's name to standard error and ends the process with status 1.
// Because it never returns, callers such as number can use it on a failing path without returning
// a value afterwards.
[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "make_factory_content: " << message << std::endl;
    std::exit (1);
}

//==================================================================================================
// presets.txt: "base:" or "preset: <pack> / <name>" starts a section; the indented lines after it
// hold KEY=VALUE pairs separated by spaces; "#" starts a comment.
std::vector<PresetSource> readSources (const juce::File& file)
{
    // A missing source is fatal: the tool never writes presets from an empty table.
    if (!file.existsAsFile())
        fail ("missing " + file.getFullPathName());

    std::vector<PresetSource> sources;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (int i = 0; i < lines.size(); ++i)
    {
        // Only the right end is trimmed, so the leading space that marks a KEY=VALUE line survives
        // the comment strip. The whole-line trim below only decides whether the line is blank.
        auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trimEnd();
        if (line.trim().isEmpty())
            continue;

        if (line.startsWith ("base:"))
        {
            // An empty PresetSource is the base section. writePresets checks that the first
            // section is the base and that no other section is.
            sources.push_back ({});
            sources.back().line = i + 1;
        }
        else if (line.startsWith ("preset:"))
        {
            const auto rest = line.fromFirstOccurrenceOf ("preset:", false, false);
            PresetSource source;
            // "preset: BASS / Sub Drop" gives pack "BASS" and name "Sub Drop". A line with no "/"
            // gives an empty name and fails below.
            source.pack = rest.upToFirstOccurrenceOf ("/", false, false).trim();
            source.name = rest.fromFirstOccurrenceOf ("/", false, false).trim();
            source.line = i + 1;
            if (source.pack.isEmpty() || source.name.isEmpty())
                fail ("line " + juce::String (i + 1) + ": expected 'preset: <pack> / <name>'");
            sources.push_back (source);
        }
        else if (line.startsWithChar (' ') && !sources.empty())
        {
            // Tokens are split on single spaces, so a run of spaces yields empty tokens, which are
            // skipped. A value can therefore never contain a space.
            for (const auto& token : juce::StringArray::fromTokens (line, " ", ""))
            {
                if (token.isEmpty())
                    continue;
                // Any token after the first "=" is kept whole as the value, so "k=a=b" stores key
                // "k" with value "a=b".
                if (!token.containsChar ('='))
                    fail ("line " + juce::String (i + 1) + ": expected KEY=VALUE, got " + token);
                const auto key = token.upToFirstOccurrenceOf ("=", false, false);
                sources.back().values.set (key, token.fromFirstOccurrenceOf ("=", false, false));
                sources.back().order.addIfNotAlreadyThere (key);
            }
        }
        else
        {
            // This catches an indented line before any section header, a line indented with a tab,
            // and any other header word.
            fail ("line " + juce::String (i + 1) + ": cannot read '" + line + "'");
        }
    }
    return sources;
}

//==================================================================================================
float number (const juce::String& text, const juce::String& where)
{
    // The test only limits the characters, so "1e-3" and "-0.5" pass. Words such as "on" fail here
    // rather than silently becoming 0 through getFloatValue.
    if (!text.containsOnly ("0123456789.-+e") || text.isEmpty())
        fail (where + ": not a number: " + text);
    return text.getFloatValue();
}

// Settings that are not parameters, by their key in presets.txt.
bool applySetting (TestSynthAudioProcessor& processor, const juce::String& key, float value)
{
    // Returns true when the key named a setting and false otherwise. apply uses this result to
    // reject keys that are neither a parameter nor a setting.
    auto& arp = processor.arpeggiator;
    if (key == "chorus")
        processor.chorus.set (value);
    else if (key == "lfoFade")
        processor.lfoFadeTime = value;
    else if (key == "chaos")
    {
        // Loading limits the chaos to its control's range; a source value above it would be a lie.
        if (value < 0.0f || value > PresetSettings::maxChaos)
            fail ("chaos " + juce::String (value) + " is outside 0.." +
                  juce::String (PresetSettings::maxChaos));
        // resetToDefaults also passes through the range check above, so a default chaos outside
        // the range stops the tool as well.
        processor.chaosAmount = value;
    }
    else if (key == "arpOn")
        arp.setOn (value);
    else if (key == "arpSync")
        arp.setSync (value);
    else if (key == "arpSpeed")
        arp.setSpeed (value);
    else if (key == "arpSpeedSync")
        arp.setSpeedSync (value);
    else if (key == "arpPattern")
        arp.setPattern (value);
    else if (key == "arpRange")
        arp.setRange (value);
    else
        return false;
    // The arpeggiator values arrive as floats, and each setter receives them as they are.
    return true;
}

void apply (TestSynthAudioProcessor& processor, const PresetSource& source)
{
    // Keys are applied in the order they were first written in the section. Parameters come first
    // when the section lists them first, because each key is looked up as a parameter before it is
    // tried as a setting.
    for (const auto& key : source.order)
    {
        const auto text = source.values[key];
        const auto where = "line " + juce::String (source.line) + " (" + source.name + ") " + key;

        // Keys go to the parameter tree first. Only a key with no parameter is tried as a plain
        // setting, and its text must then be numeric.
        auto* parameter = processor.apvts.getParameter (key);
        if (parameter == nullptr)
        {
            if (!applySetting (processor, key, number (text, where)))
                fail (where + ": no such parameter or setting");
            continue;
        }

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            // A choice can be written by its exact name or by its index. "Saw" finds its position
            // in the list; "2" is not a name, so it is read as index 2. Either way the index must
            // lie within the list.
            int index = choice->choices.indexOf (text);
            if (index < 0)
                index = (int) number (text, where);
            if (index < 0 || index >= choice->choices.size())
                fail (where + ": no such choice: " + text);
            // The host sees the normalised form: the plain index is mapped through the parameter's
            // own range, the same way the plain values below are.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
            continue;
        }

        const auto plain = number (text, where);
        const auto& range = parameter->getNormalisableRange();
        // The range is checked in plain units, before normalising. A value outside it would
        // otherwise be clamped without notice when converted.
        if (plain < range.start || plain > range.end)
            fail (where + ": " + text + " is outside " + juce::String (range.start) + ".." +
                  juce::String (range.end));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
}

// Every parameter at its default and the settings at the processor's start values.
void resetToDefaults (TestSynthAudioProcessor& processor)
{
    // getDefaultValue is already normalised, so it goes straight to setValueNotifyingHost without
    // conversion.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    // A fresh PresetSettings supplies the start values. They go through applySetting so that they
    // reach the processor by the same path as the values from presets.txt.
    const PresetSettings defaults;
    applySetting (processor, "chorus", defaults.chorus);
    applySetting (processor, "lfoFade", defaults.lfoFade);
    applySetting (processor, "chaos", defaults.chaos);
    applySetting (processor, "arpOn", defaults.arpOn);
    applySetting (processor, "arpSync", defaults.arpSync);
    applySetting (processor, "arpSpeed", defaults.arpSpeed);
    applySetting (processor, "arpSpeedSync", defaults.arpSpeedSync);
    applySetting (processor, "arpPattern", defaults.arpPattern);
    applySetting (processor, "arpRange", defaults.arpRange);
}

void writePresets (const juce::File& root, const std::vector<PresetSource>& sources)
{
    // Every later section is applied on top of the base, so the base must come first.
    if (sources.empty() || sources.front().pack.isNotEmpty())
        fail ("presets.txt must start with the base section");
    const auto& base = sources.front();

    // Presets go under factory/presets/<pack>/, while the init preset and the artwork go under
    // factory/settings.
    const auto presetRoot = root.getChildFile ("factory/presets");
    const auto settings = root.getChildFile ("factory/settings");
    settings.createDirectory();

    // The factory packs hold exactly what the table lists.
    for (int i = 0; i < 8; ++i)
    {
        // Only the first eight stock packs are cleared and recreated. The duplicate check further
        // down relies on this clearing, because any preset file that exists afterwards was written
        // in this run.
        const auto pack = presetRoot.getChildFile (Global::stockPacks[i]);
        for (const auto& old : pack.findChildFiles (juce::File::findFiles, false, "*.tovu"))
            old.deleteFile();
        pack.createDirectory();
    }
    // The empty USER folder is kept in place by an empty .gitkeep file.
    presetRoot.getChildFile ("USER").createDirectory();
    presetRoot.getChildFile ("USER/.gitkeep").replaceWithText ("");

    // One processor is reused for every preset. The reset before each preset stops values set for
    // the previous preset from leaking into the next one.
    TestSynthAudioProcessor processor;
    resetToDefaults (processor);
    apply (processor, base);
    // The init preset is the defaults plus the base section, saved through the instrument's own
    // saver.
    processor.saveState (settings.getChildFile ("00 INIT.tovu"));

    std::map<juce::String, int> counts;
    for (size_t i = 1; i < sources.size(); ++i)
    {
        const auto& source = sources[i];
        if (source.pack.isEmpty())
            fail ("line " + juce::String (source.line) + ": only one base section");
        if (!Global::stockPacks.contains (source.pack))
            fail ("line " + juce::String (source.line) + ": not a factory pack: " + source.pack);

        // Each preset is built in the same order: defaults first, then the base, then its own
        // keys, so later writes win.
        resetToDefaults (processor);
        apply (processor, base);
        apply (processor, source);
        const auto file = presetRoot.getChildFile (source.pack).getChildFile (source.name + ".tovu");
        // A file that already exists here was written earlier in this run, so the same pack and
        // name appeared twice in the table.
        if (file.existsAsFile())
            fail ("line " + juce::String (source.line) + ": preset listed twice: " + source.name);
        processor.saveState (file);
        // The save call reports nothing here, so success is judged by whether the file now exists.
        if (!file.existsAsFile())
            fail ("could not write " + file.getFullPathName());
        ++counts[source.pack];
    }

    // std::map keeps the packs in sorted order, so the summary lines come out in the same order on
    // every run.
    for (const auto& [pack, count] : counts)
        std::cout << pack << ": " << count << " presets" << std::endl;
}

//==================================================================================================
// Artwork. Every picture is a square of flat shapes and gradients (no text: the browser draws the
// pack names), drawn from a fixed seed.
constexpr int imageSize = 512;

juce::Colour hsv (float hue, float saturation, float value, float alpha = 1.0f)
{
    // The hue is wrapped into 0..1 so that callers can add offsets freely. For example, 1.336
    // becomes 0.336, and 0.09 - 0.06 stays at 0.03.
    return juce::Colour::fromHSV (hue - std::floor (hue), saturation, value, alpha);
}

void backdrop (juce::Graphics& g, float hue, float hueSpread)
{
    // The gradient runs diagonally from the top-left corner to the bottom-right corner. The hue
    // drifts by hueSpread along the way while the brightness falls, with a middle stop at 55%.
    const float s = (float) imageSize;
    juce::ColourGradient gradient (hsv (hue, 0.75f, 0.32f), 0.0f, 0.0f, hsv (hue + hueSpread, 0.85f, 0.08f),
                                   s, s, false);
    gradient.addColour (0.55, hsv (hue + 0.5f * hueSpread, 0.8f, 0.18f));
    g.setGradientFill (gradient);
    g.fillAll();
}

void glow (juce::Graphics& g, float x, float y, float radius, juce::Colour colour)
{
    // This is a radial gradient (the last argument is true). It fades from the colour at the
    // centre to fully transparent at the radius, and only the circle of that radius is filled.
    juce::ColourGradient gradient (colour, x, y, colour.withAlpha (0.0f), x + radius, y, true);
    g.setGradientFill (gradient);
    g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
}

// A horizontal wave across the picture: shape 0 sine, 1 saw, 2 square, 3 triangle.
juce::Path wave (int shape, float centreY, float amplitude, float cycles, float phase)
{
    juce::Path path;
    // Points are placed every 2 pixels from x = 0 to x = 512, which makes 257 points. t counts
    // cycles from the left edge, and f is the position within the current cycle.
    for (int i = 0; i <= imageSize; i += 2)
    {
        const float t = (float) i / (float) imageSize * cycles + phase;
        const float f = t - std::floor (t);
        float v = 0.0f;
        switch (shape)
        {
            case 0:
                v = std::sin (juce::MathConstants<float>::twoPi * t);
                break;
            case 1:
                // A saw rises from -1 to 1 over each cycle. With cycles 3 and phase 0.1, x = 256
                // gives t = 1.6, f = 0.6, and v = 0.2.
                v = 2.0f * f - 1.0f;
                break;
            case 2:
                v = f < 0.5f ? 1.0f : -1.0f;
                break;
            default:
                // A triangle reaches 1 at mid-cycle (f = 0.5) and -1 at the cycle edges.
                v = 1.0f - 4.0f * std::abs (f - 0.5f);
                break;
        }
        // Screen y grows downward, so v is subtracted to make positive values rise above centreY.
        const float y = centreY - amplitude * v;
        if (i == 0)
            path.startNewSubPath ((float) i, y);
        else
            path.lineTo ((float) i, y);
    }
    return path;
}

void strokeGlowing (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    // The stroke is drawn three times, at widths 4x, 2x and 1x with alpha 0.18, 0.35 and 1, so a
    // faint halo surrounds a solid core.
    g.setColour (colour.withAlpha (0.18f));
    g.strokePath (path, juce::PathStrokeType (width * 4.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    g.setColour (colour.withAlpha (0.35f));
    g.strokePath (path, juce::PathStrokeType (width * 2.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (path,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawPack (juce::Graphics& g, int pack)
{
    const float s = (float) imageSize;
    // Each pack has a fixed seed, so the random shapes are the same on every run. Only cases 2 and
    // the default draw from it.
    juce::Random random (1000 + pack);
    switch (pack)
    {
        case 0: // brass and strings: warm gold, bowed strings and a bell's arc
        {
            backdrop (g, 0.09f, -0.06f);
            glow (g, 0.7f * s, 0.3f * s, 0.55f * s, hsv (0.11f, 0.7f, 1.0f, 0.55f));
            for (int i = 0; i < 7; ++i)
            {
                // Seven slanted lines are placed every 0.11 of the width from 0.16, and each one
                // is half a pixel thicker than the one before.
                const float x = s * (0.16f + 0.11f * (float) i);
                g.setColour (hsv (0.12f, 0.35f, 1.0f, 0.55f));
                g.drawLine (x, 0.08f * s, x + 0.04f * s, 0.92f * s, 2.0f + 0.5f * (float) i);
            }
            juce::Path bell;
            bell.addCentredArc (0.78f * s, 0.72f * s, 0.42f * s, 0.42f * s, 0.0f, -2.6f, -0.3f, true);
            strokeGlowing (g, bell, hsv (0.1f, 0.5f, 1.0f), 6.0f);
            break;
        }
        case 1: // bass: deep blue, one slow heavy wave
        {
            backdrop (g, 0.66f, 0.08f);
            glow (g, 0.5f * s, 0.85f * s, 0.7f * s, hsv (0.7f, 0.8f, 0.9f, 0.5f));
            // A thick one-cycle sine is drawn under a thinner two-cycle sine at half the height,
            // both centred at 58% of the height.
            strokeGlowing (g, wave (0, 0.58f * s, 0.2f * s, 1.0f, 0.25f), hsv (0.58f, 0.6f, 1.0f), 12.0f);
            strokeGlowing (g, wave (0, 0.58f * s, 0.1f * s, 2.0f, 0.25f), hsv (0.72f, 0.5f, 1.0f, 0.6f),
                           4.0f);
            break;
        }
        case 2: // pads: soft clouds in teal
        {
            backdrop (g, 0.47f, 0.1f);
            for (int i = 0; i < 14; ++i)
                glow (g, random.nextFloat() * s, (0.2f + 0.6f * random.nextFloat()) * s,
                      (0.15f + 0.25f * random.nextFloat()) * s,
                      hsv (0.45f + 0.12f * random.nextFloat(), 0.5f, 1.0f, 0.35f));
            break;
        }
        case 3: // leads: a bright saw cutting through red
        {
            backdrop (g, 0.99f, 0.06f);
            glow (g, 0.2f * s, 0.2f * s, 0.6f * s, hsv (0.04f, 0.8f, 1.0f, 0.5f));
            strokeGlowing (g, wave (1, 0.5f * s, 0.22f * s, 3.0f, 0.1f), hsv (0.07f, 0.45f, 1.0f), 7.0f);
            break;
        }
        case 4: // plucks and arps: a staircase of notes
        {
            backdrop (g, 0.36f, 0.14f);
            for (int i = 0; i < 12; ++i)
            {
                const float x = s * (0.08f + 0.075f * (float) i);
                // The twelve dots climb in two runs of six. The second run starts 0.12 higher; for
                // example, i = 7 sits at 0.78 - 0.055 - 0.12 = 0.605 of the height.
                const float y = s * (0.78f - 0.055f * (float) (i % 6) - 0.12f * (float) (i / 6));
                glow (g, x, y, 0.07f * s, hsv (0.38f + 0.02f * (float) i, 0.5f, 1.0f, 0.9f));
                g.setColour (hsv (0.4f, 0.2f, 1.0f));
                g.fillEllipse (x - 7.0f, y - 7.0f, 14.0f, 14.0f);
            }
            break;
        }
        case 5: // keys and organs: ivory bars and pipes
        {
            backdrop (g, 0.07f, 0.04f);
            for (int i = 0; i < 9; ++i)
            {
                const float x = s * (0.1f + 0.09f * (float) i);
                // The bars are shortest in the middle (i = 4, 0.25 of the size) and longest at the
                // ends (0.45).
                const float h = s * (0.25f + 0.05f * (float) std::abs (4 - i));
                g.setGradientFill (juce::ColourGradient (hsv (0.12f, 0.15f, 0.95f), x, 0.2f * s,
                                                         hsv (0.08f, 0.4f, 0.4f), x, 0.2f * s + h, false));
                g.fillRoundedRectangle (x, 0.2f * s, 0.06f * s, h, 6.0f);
            }
            for (int i = 0; i < 14; ++i)
            {
                const float x = s * (0.04f + 0.066f * (float) i);
                g.setColour (hsv (0.12f, 0.1f, 0.95f));
                g.fillRect (x, 0.7f * s, 0.058f * s, 0.24f * s);
                // Every key gets a dark overlay except those at positions 2 and 6 of each group of
                // seven, which follows the gap pattern of a piano keyboard.
                if (i % 7 != 2 && i % 7 != 6)
                {
                    g.setColour (juce::Colours::black.withAlpha (0.85f));
                    g.fillRect (x + 0.04f * s, 0.7f * s, 0.036f * s, 0.14f * s);
                }
            }
            break;
        }
        case 6: // synths and drones: rings spreading slowly
        {
            backdrop (g, 0.8f, -0.3f);
            for (int i = 0; i < 9; ++i)
            {
                // The rings widen by 0.06 of the size each time and grow fainter, from alpha 0.65
                // down to 0.17.
                const float r = s * (0.08f + 0.06f * (float) i);
                g.setColour (hsv (0.8f - 0.04f * (float) i, 0.55f, 1.0f, 0.65f - 0.06f * (float) i));
                g.drawEllipse (0.5f * s - r, 0.5f * s - r, 2.0f * r, 2.0f * r, 3.0f + (float) (i % 3));
            }
            glow (g, 0.5f * s, 0.5f * s, 0.2f * s, hsv (0.55f, 0.4f, 1.0f, 0.8f));
            break;
        }
        default: // effects and percussion: sparks
        {
            backdrop (g, 0.9f, 0.1f);
            for (int i = 0; i < 26; ++i)
            {
                const float x = random.nextFloat() * s, y = random.nextFloat() * s;
                const float length = (0.03f + 0.12f * random.nextFloat()) * s;
                const float angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
                g.setColour (hsv (0.88f + 0.15f * random.nextFloat(), 0.6f, 1.0f, 0.8f));
                g.drawLine (x, y, x + length * std::cos (angle), y + length * std::sin (angle),
                            2.0f + 3.0f * random.nextFloat());
            }
            glow (g, 0.5f * s, 0.5f * s, 0.35f * s, hsv (0.95f, 0.5f, 1.0f, 0.6f));
            break;
        }
    }
}

void drawDefault (juce::Graphics& g)
{
    const float s = (float) imageSize;
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff3a3a3a), 0.0f, 0.0f, juce::Colour (0xff0e0e0e), s, s, false));
    g.fillAll();
    strokeGlowing (g, wave (0, 0.5f * s, 0.12f * s, 1.5f, 0.0f), juce::Colour (0xffbdbdbd), 5.0f);
}

// Stock images for packs the user creates: colour fields with a wave of one of the four shapes.
void drawGeneric (juce::Graphics& g, int index)
{
    const float s = (float) imageSize;
    // The seed depends only on the index, so each generic image can be reproduced on its own.
    juce::Random random (7919 * (index + 1));
    // The hue moves by 0.618 per image and is then wrapped by hsv: index 1 gives 0.718, and index
    // 2 gives 1.336, which wraps to 0.336.
    const float hue = 0.1f + 0.618034f * (float) index; // golden-ratio steps keep neighbours apart
    backdrop (g, hue, 0.15f + 0.2f * random.nextFloat());
    for (int i = 0; i < 5; ++i)
        glow (g, random.nextFloat() * s, random.nextFloat() * s, (0.2f + 0.3f * random.nextFloat()) * s,
              hsv (hue + 0.3f * random.nextFloat(), 0.6f, 1.0f, 0.35f));
    // The wave shape cycles through all four shapes by index % 4, and the number of cycles through
    // 1 to 3 by index % 3.
    strokeGlowing (g,
                   wave (index % 4, (0.35f + 0.3f * random.nextFloat()) * s, 0.12f * s,
                         1.0f + (float) (index % 3), random.nextFloat()),
                   hsv (hue + 0.5f, 0.3f, 1.0f), 5.0f);
}

template <typename Draw>
void writeImage (const juce::File& file, Draw&& draw)
{
    // The image is opaque RGB, cleared to black before drawing.
    juce::Image image (juce::Image::RGB, imageSize, imageSize, true);
    {
        // The Graphics object is closed in its own scope before the image is encoded, so all
        // drawing into the image has finished first.
        juce::Graphics g (image);
        draw (g);
    }
    file.getParentDirectory().createDirectory();
    // The old file is deleted first because juce::FileOutputStream appends to an existing file.
    // Without this, the new PNG would be written after the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.failedToOpen() || !png.writeImageToStream (image, out))
        fail ("could not write " + file.getFullPathName());
}

constexpr int genericImageCount = 6;

void writeImages (const juce::File& root)
{
    const auto settings = root.getChildFile ("factory/settings");
    // Thumbnails are named after the first eight stock packs. drawPack gives index 7 the default
    // case.
    for (int i = 0; i < 8; ++i)
        writeImage (settings.getChildFile ("thumbnails/" + Global::stockPacks[i] + ".png"),
                    [i] (juce::Graphics& g) { drawPack (g, i); });
    writeImage (settings.getChildFile ("thumbnails/_DEFAULT.png"),
                [] (juce::Graphics& g) { drawDefault (g); });
    // The generic images are numbered from 1 and padded to two digits, from "generic 01.png" to
    // "generic 06.png".
    for (int i = 0; i < genericImageCount; ++i)
        writeImage (
            settings.getChildFile ("generic/generic " + juce::String (i + 1).paddedLeft ('0', 2) + ".png"),
            [i] (juce::Graphics& g) { drawGeneric (g, i); });
}
// Scala files with LF line ends; the scale's degrees in cents to six decimals.
void writeTunings (const juce::File& root)
{
    const auto folder = root.getChildFile ("factory/settings/tunings");
    folder.createDirectory();

    // Each step is 1200/19 cents. Step 1 is written as 63.157895 and step 18 as 1136.842105, while
    // the octave is written as the ratio 2/1.
    constexpr int steps = 19;
    juce::String scale =
        "! 19-tone equal.scl\n!\n19-tone equal temperament: the octave in 19 equal steps\n " +
        juce::String (steps) + "\n!\n";
    for (int i = 1; i < steps; ++i)
        scale << " " << juce::String (1200.0 * i / steps, 6) << "\n";
    scale << " 2/1\n";
    // The two false arguments write plain text with no Unicode header, and "\n" fixes the line
    // ends on every platform.
    folder.getChildFile ("19-tone equal.scl").replaceWithText (scale, false, false, "\n");

    // The twelve keys of an octave play the 19-tone tones nearest the usual note names (C, C#, D, Eb,
    // E, F, F#, G, G#, A, Bb, B); A4 keeps 440 Hz.
    juce::String map = "! 19-tone keyboard.kbm\n"
                       "!\n"
                       "! Twelve tones of the 19-tone equal scale on each octave of the keyboard.\n"
                       "! Map size\n12\n"
                       "! First and last MIDI key\n0\n127\n"
                       "! Middle key (degree 0)\n60\n"
                       "! Reference key and its frequency\n69\n440.0\n"
                       "! Formal octave degree\n19\n"
                       "! Mapping\n";
    // The twelve entries map keys 60 to 71 in turn. Key 69 gets degree 14 (about 884 cents above
    // key 60), and key 72 starts the next formal octave of 19 degrees.
    for (int degree : { 0, 1, 3, 5, 6, 8, 9, 11, 12, 14, 16, 17 })
        map << degree << "\n";
    folder.getChildFile ("19-tone keyboard.kbm").replaceWithText (map, false, false, "\n");
}
} // namespace

int main (int argc, char** argv)
{
    // Any other argument count stops the tool with status 2, before anything is written.
    if (argc != 2)
    {
        std::cerr << "usage: make_factory_content <repository root>" << std::endl;
        return 2;
    }
    // JUCE is set up for the whole run, which the image and graphics code above relies on.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A relative argument is resolved against the working directory.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // Presets are written first, then the images, then the tunings. Any failure exits through
    // fail, but files already written by earlier steps remain.
    writePresets (root, readSources (root.getChildFile ("tools/factory/presets.txt")));
    writeImages (root);
    writeTunings (root);
    std::cout << "factory content written to " << root.getChildFile ("factory").getFullPathName()
              << std::endl;
    return 0;
}
