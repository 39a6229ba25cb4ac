/*
 * Turns the command-line arguments into a RenderOptions. parse reads them left to right, accepting
 * "--name value" and "--name=value", validates and stores each value as it comes, and records
 * which options were given. Only after the whole list does it check what depends on the mode,
 * because --fx may appear anywhere; a help request skips those checks. The helpers accept only
 * text they can read completely and report failure instead of a partial value.
 */
#include "render/RenderOptions.h"

#include <cmath>
#include <set>

namespace
{
juce::File fileFromArgument (const juce::String& path)
{
    // Relative paths are resolved against the current working directory; an absolute path stays as
    // it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "48000", "48000Hz", "48k", "48kHz", "44.1k" -> Hz; 0 when the text is no rate.
double parseSampleRate (juce::String text)
{
    text = text.trim();
    double scale = 1.0;
    // "44.1kHz" loses "Hz", then "k" sets the scale to 1000, and "44.1" becomes 44100 Hz; the
    // suffixes are only stripped in that order, so "48hzk" fails.
    if (text.endsWithIgnoreCase ("hz"))
        text = text.dropLastCharacters (2);
    if (text.endsWithIgnoreCase ("k"))
    {
        text = text.dropLastCharacters (1);
        scale = 1000.0;
    }
    double value = 0.0;
    return RenderOptions::parseNumber (text, value) ? value * scale : 0.0;
}

bool parseInteger (const juce::String& text, int& value)
{
    const auto t = text.trim();
    // At most nine characters, so any accepted value fits an int; one optional leading minus is
    // allowed, while "+5" or "1.0" are refused.
    if (t.isEmpty() || t.length() > 9 ||
        !t.substring (t.startsWithChar ('-') ? 1 : 0).containsOnly ("0123456789"))
        return false;
    // A lone "-" passes the test above because its digit part is empty, so it is refused here.
    if (t == "-")
        return false;
    value = t.getIntValue();
    return true;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

bool RenderOptions::parseNumber (const juce::String& text, double& value)
{
    const auto t = text.trim();
    // The character filter rules out words strtod would also read, such as "inf", "nan" or
    // hexadecimal, and at least one digit is required, so "." or "e" alone fail early.
    if (t.isEmpty() || !t.containsOnly ("0123456789.+-eE") || !t.containsAnyOf ("0123456789"))
        return false;

    // strtod must consume the whole text: "1.2.3" or "5-" are not numbers.
    const auto utf8 = t.toStdString();
    char* end = nullptr;
    const double parsed = std::strtod (utf8.c_str(), &end);
    // Leftover text or an overflow to infinity such as "1e999" fails, and value is left unchanged.
    if (end == nullptr || *end != '\0' || !std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

bool RenderOptions::parseDuration (const juce::String& text, double& seconds)
{
    auto t = text.trim();
    double scale = 1.0;
    // "ms" is tested before "s" because "750ms" also ends in "s"; "750ms" gives 0.75, "2" and "2s"
    // give 2. A negative duration fails; zero passes here and is refused by callers that need
    // more.
    if (t.endsWithIgnoreCase ("ms"))
    {
        t = t.dropLastCharacters (2);
        scale = 0.001;
    }
    else if (t.endsWithIgnoreCase ("s"))
    {
        t = t.dropLastCharacters (1);
    }

    double value = 0.0;
    if (!parseNumber (t, value) || value < 0.0)
        return false;
    seconds = value * scale;
    return true;
}

juce::Result RenderOptions::parse (const juce::StringArray& arguments, RenderOptions& options)
{
    // Options that take a value, and the ones that belong to one mode only.
    static const juce::StringArray valueOptions{ "--preset", "--midi",  "--notes", "--length", "--velocity",
                                                 "--tempo",  "--in",    "--out",   "--rate",   "--block",
                                                 "--bits",   "--tail",  "--set",   "--state",  "--seed",
                                                 "--scale",  "--keymap" };
    static const juce::StringArray flagOptions{ "--fx", "--help", "-h" };
    static const juce::StringArray synthOnly{ "--preset",   "--midi", "--notes", "--length",
                                              "--velocity", "--rate", "--scale", "--keymap" };
    static const juce::StringArray fxOnly{ "--in", "--set" };

    // Options seen so far, used after the loop for the mode and requirement checks; a repeated
    // option overwrites its earlier value, except --set, which adds another entry.
    std::set<juce::String> given;

    for (int i = 0; i < arguments.size(); ++i)
    {
        juce::String name = arguments[i];
        juce::String value;
        bool hasInlineValue = false;

        // Only words starting with "--" are split, at the first '=', so "--set=CUTOFF=800" yields
        // the value "CUTOFF=800", while "-h=1" stays one unknown word.
        if (name.startsWith ("--") && name.containsChar ('='))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        if (flagOptions.contains (name))
        {
            // "--fx=1" is an error rather than an ignored value.
            if (hasInlineValue)
                return juce::Result::fail ("option " + name + " takes no value");
            if (name == "--fx")
                options.mode = Mode::fx;
            else
                options.showHelp = true;
            given.insert (name);
            continue;
        }

        if (!valueOptions.contains (name))
        {
            // Any other word starting with '-' is an unknown option; one without is a stray
            // argument, since positional arguments are not accepted.
            if (name.startsWith ("-"))
                return juce::Result::fail ("unknown option " + name + " (see --help)");
            return juce::Result::fail ("unexpected argument " + quoted (name) + " (see --help)");
        }

        if (!hasInlineValue)
        {
            // The next argument is the value whatever it looks like, so "--out --fx" names a file
            // called "--fx".
            if (i + 1 >= arguments.size())
                return juce::Result::fail ("option " + name + " needs a value (see --help)");
            value = arguments[++i];
        }
        given.insert (name);

        if (name == "--preset" || name == "--midi" || name == "--in" || name == "--out" ||
            name == "--state" || name == "--scale" || name == "--keymap")
        {
            // Whitespace-only names are refused; the file options share this branch and differ
            // only in the field they set.
            if (value.trim().isEmpty())
                return juce::Result::fail ("option " + name + " needs a file name");
            const auto file = fileFromArgument (value);
            if (name == "--preset")
                options.preset = file;
            else if (name == "--midi")
                options.midi = file;
            else if (name == "--in")
                options.input = file;
            else if (name == "--state")
                options.state = file;
            else if (name == "--scale")
                options.scale = file;
            else if (name == "--keymap")
                options.keymap = file;
            else
                options.output = file;
        }
        else if (name == "--notes")
        {
            if (value.trim().isEmpty())
                return juce::Result::fail (
                    "option --notes needs at least one note, e.g. --notes \"C4 E4 G4\"");
            options.notes = value;
        }
        else if (name == "--length")
        {
            double seconds = 0.0;
            // The note length must be above zero and at most maximumNoteLength, while the tail
            // below may be zero.
            if (!parseDuration (value, seconds) || seconds <= 0.0 || seconds > maximumNoteLength)
                return juce::Result::fail ("--length " + quoted (value) +
                                           " is not a duration between 0 and 3600 s (e.g. 2s, 500ms)");
            options.noteLength = seconds;
        }
        else if (name == "--tail")
        {
            double seconds = 0.0;
            if (!parseDuration (value, seconds) || seconds > maximumTail)
                return juce::Result::fail ("--tail " + quoted (value) +
                                           " is not a duration between 0 and 600 s (e.g. 3s, 0)");
            options.tail = seconds;
        }
        else if (name == "--velocity")
        {
            int v = 0;
            if (!parseInteger (value, v) || v < 1 || v > 127)
                return juce::Result::fail ("--velocity " + quoted (value) +
                                           " is not a whole number from 1 to 127");
            options.velocity = v;
        }
        else if (name == "--tempo")
        {
            double bpm = 0.0;
            if (!parseNumber (value, bpm) || bpm < minimumTempo || bpm > maximumTempo)
                return juce::Result::fail ("--tempo " + quoted (value) +
                                           " is not a tempo from 20 to 300 BPM");
            options.tempo = bpm;
        }
        else if (name == "--rate")
        {
            const double rate = parseSampleRate (value);
            // The parsed rate must equal an entry of allowedSampleRates exactly; "48k" and
            // "48000Hz" both reach 48000.
            bool allowed = false;
            for (double r : allowedSampleRates)
                allowed = allowed || rate == r;
            if (!allowed)
                return juce::Result::fail (
                    "--rate " + quoted (value) +
                    " is not one of 44100, 48000, 88200, 96000 (or 44.1k, 48k, 88.2k, 96k)");
            options.sampleRate = rate;
        }
        else if (name == "--block")
        {
            int samples = 0;
            if (!parseInteger (value, samples) || samples < 1 || samples > maximumBlockSize)
                return juce::Result::fail ("--block " + quoted (value) +
                                           " is not a block size from 1 to 8192 samples");
            options.blockSize = samples;
        }
        else if (name == "--bits")
        {
            int bits = 0;
            if (!parseInteger (value, bits) || (bits != 16 && bits != 24 && bits != 32))
                return juce::Result::fail ("--bits " + quoted (value) + " is not 16, 24 or 32 (32 = float)");
            options.bitDepth = bits;
        }
        else if (name == "--seed")
        {
            const auto text = value.trim();
            // At most 18 digits, so any accepted seed fits a signed 64-bit value; no sign is
            // accepted, so it is never negative.
            if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 18)
                return juce::Result::fail ("--seed " + quoted (value) +
                                           " is not a whole number from 0 to 999999999999999999");
            options.seed = text.getLargeIntValue();
        }
        else if (name == "--set")
        {
            // Split at the first '=', so "NAME=a=b" gives the id NAME and the setting "a=b"; both
            // sides are trimmed and must be non-empty. The id is not checked against any parameter
            // here.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto setting = value.fromFirstOccurrenceOf ("=", false, false).trim();
            if (!value.containsChar ('=') || id.isEmpty() || setting.isEmpty())
                return juce::Result::fail ("--set " + quoted (value) +
                                           " is not ID=value (e.g. --set CUTOFF=800)");
            // Settings keep command-line order, and a repeated ID adds another entry.
            options.parameterSettings.emplace_back (id, setting);
        }
    }

    // A help request returns before the mode and requirement checks, so --help works with any
    // otherwise valid options.
    if (options.showHelp)
        return juce::Result::ok();

    const auto has = [&given] (const char* option) { return given.count (option) > 0; };

    if (options.mode == Mode::fx)
    {
        // In fx mode each synth-only option is an error, with an extra hint for --rate; --tempo is
        // not in that list, so it stays usable for the synced delay.
        for (const auto& option : synthOnly)
            if (given.count (option) > 0)
                return juce::Result::fail ("option " + option + " cannot be used with --fx" +
                                           (option == "--rate"
                                                ? juce::String (" (the output keeps the input's sample rate)")
                                                : juce::String()));
        if (!has ("--in"))
            return juce::Result::fail ("--fx needs an input file: --in FILE.wav");
    }
    else
    {
        for (const auto& option : fxOnly)
            if (given.count (option) > 0)
                return juce::Result::fail ("option " + option + " only works with --fx");

        // Synthesizer mode needs exactly one source: --midi or --notes, not both and not neither.
        if (has ("--midi") && has ("--notes"))
            return juce::Result::fail ("give either --midi or --notes, not both");
        if (!has ("--midi") && !has ("--notes"))
            return juce::Result::fail ("nothing to play: give --midi FILE.mid or --notes \"C4 E4 G4\"");
        // --length, --velocity and --tempo describe a note list, so without --notes they are
        // refused rather than ignored.
        for (const char* option : { "--length", "--velocity", "--tempo" })
            if (has (option) && !has ("--notes"))
                return juce::Result::fail (juce::String ("option ") + option +
                                           " only works with --notes (a MIDI file brings its own)");
    }

    if (!has ("--out"))
        return juce::Result::fail ("no output file: give --out FILE.wav");

    if (!options.output.hasFileExtension ("wav;wave"))
        return juce::Result::fail ("the output file must end in .wav: " + options.output.getFullPathName());

    // Each input is compared with the output by resolved path; inputs not given stay the default
    // juce::File and are skipped.
    for (const auto& source :
         { options.preset, options.midi, options.input, options.state, options.scale, options.keymap })
        if (source != juce::File() && source == options.output)
            return juce::Result::fail ("the output would overwrite an input file: " +
                                       options.output.getFullPathName());

    return juce::Result::ok();
}
