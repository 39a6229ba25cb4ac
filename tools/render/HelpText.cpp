/*
 * Builds the two help screens of vireo-render by joining fixed text blocks kept in an anonymous
 * namespace. Each block is a raw string literal, so its line breaks and indentation reach the
 * terminal exactly as written. Each block but the last ends in a blank line, so blocks joined one
 * after another stay separated. text() joins all of them; effectText() joins only the blocks about
 * the effect strip and leaves the parameter list to its caller.
 */
#include "render/HelpText.h"

namespace
{
// The heading both screens start with; the literal closes after an empty line, so a blank line
// follows the heading.
const juce::String intro = R"(vireo-render: render Vireo offline, without a display or an audio device.

)";

// Usage lines for the two ways of feeding the synthesizer, a MIDI file or a note list; only the
// full help shows them.
const juce::String synthUsage =
    R"(Synthesizer: play a MIDI file or a note list through Vireo and write a WAV file
  vireo-render --midi FILE.mid [--preset FILE.tovu] --out FILE.wav [options]
  vireo-render --notes "C4 E4 G4" [--length 2s] [--preset FILE.tovu] --out FILE.wav [options]

)";

// Usage of the effect-strip mode, the one usage block that both screens share.
const juce::String effectUsage = R"(Effect strip: process a WAV file through Vireo FX Strip
  vireo-render --fx --in FILE.wav [--set ID=VALUE ...] --out FILE.wav [options]

)";

// The ranges written here repeat the ones RenderOptions::parse and NotePhrase check and quote in
// their error messages, so changing a limit means editing both places.
const juce::String synthOptions = R"(Synthesizer options
  --preset FILE      preset (.tovu) to play with; without it Vireo starts as it does
                     on first launch (the factory default preset when it is installed,
                     otherwise every control at its default)
  --midi FILE        Standard MIDI File, type 0 or 1; all tracks and channels are
                     played, tempo changes are followed
  --notes "LIST"     notes instead of a MIDI file: "C4 E4 G4" is a chord, "|" starts
                     the next chord ("C4 E4 G4 | F4 A4 C5"); C4 is middle C (MIDI 60),
                     sharps '#', flats 'b', octaves -1..9, or MIDI numbers 0..127
  --length DUR       how long each chord of --notes is held (default 1s)
  --velocity N       note velocity of --notes, 1..127 (default 100)
  --tempo BPM        tempo reported to the instrument for --notes, 20..300 (default
                     120); it sets the beat-synced delay, LFO and arpeggiator
  --rate HZ          sample rate: 44100, 48000, 88200 or 96000, also written 44.1k,
                     48k, 88.2k, 96k (default 48000)
  --scale FILE       play in the tuning of a Scala scale (.scl); without --keymap its
                     first degree sits on middle C (MIDI 60) at 261.6256 Hz
  --keymap FILE      Scala keyboard map (.kbm) for the scale (or for standard tuning)

)";

// --tempo is listed here as well as in the synthesizer block because parse accepts it in both
// modes.
const juce::String effectOptions = R"(Effect strip options
  --fx               process a WAV file through the effect strip
  --in FILE          mono or stereo WAV file to process; the output keeps its sample
                     rate and is stereo (a mono input feeds both sides)
  --set ID=VALUE     set one effect parameter in its own units (Hz, dB, seconds, or a
                     choice by name or number); repeat for more parameters; the
                     rest keep their defaults. IDs are not case-sensitive.
                     "vireo-render --fx --help" lists every ID with its range
  --tempo BPM        tempo for the synced delay, 20..300 (default 120)

)";

// Options valid in both modes, followed by the duration syntax, where progress and summary go, and
// the exit codes.
const juce::String commonOptions = R"(Common options
  --out FILE         WAV file to write (required); it appears only when the render
                     has finished: a failed or interrupted render leaves no file
  --state FILE       start from a saved plug-in state (the data a host keeps in its
                     project for Vireo, or for the strip with --fx); --preset and
                     --set are applied on top of it
  --bits N           16 or 24 (integer) or 32 (float) bits per sample (default 24)
  --block N          samples per processing block, 1..8192 (default 512)
  --tail DUR         extra time rendered after the last note or after the input, so
                     releases, echoes and reverb can ring out (default 2s for the
                     synthesizer, 0 for --fx)
  --seed N           seed of every random generator (the synthesizer's drift, noise,
                     chaos and arpeggiator, the speaker's noise): the same seed and
                     command line give the same file, bit for bit; without it every
                     run differs slightly
  --help, -h         this text

Durations are seconds ("2", "2s", "1.5s") or milliseconds ("750ms").
Progress goes to stderr (a bar on a terminal, plain lines otherwise) for renders
longer than a second; a one-line summary goes to stdout.
Exit status: 0 done, 1 a file could not be read, rendered or written, 2 the command
line is wrong, 130 interrupted.

)";

// The last block of the full help, so it ends in a single newline rather than a blank line.
const juce::String examples = R"(Examples
  vireo-render --preset "Warm Pad.tovu" --midi song.mid --out song.wav
  vireo-render --midi song.mid --out song.wav --rate 96k --bits 32 --tail 5s
  vireo-render --notes "C4 E4 G4" --length 2s --out chord.wav
  vireo-render --notes "A2 | C3 | E3 | A3" --length 250ms --velocity 80 --out arp.wav
  vireo-render --fx --in drums.wav --set DRIVEAMT=8 --set CUTOFF=2500 --out drums-fx.wav
  vireo-render --fx --in vocal.wav --set REVAMT=0.4 --set DELAYSYNC=on --set DELAYLENGTHS=4 \
               --tempo 96 --tail 3s --out vocal-fx.wav
)";

// The effect-strip examples again, alone, for effectText(); they duplicate the last two entries of
// examples, so an edit to one belongs in the other too.
const juce::String effectExamples = R"(Examples
  vireo-render --fx --in drums.wav --set DRIVEAMT=8 --set CUTOFF=2500 --out drums-fx.wav
  vireo-render --fx --in vocal.wav --set REVAMT=0.4 --set DELAYSYNC=on --set DELAYLENGTHS=4 \
               --tempo 96 --tail 3s --out vocal-fx.wav
)";
} // namespace

juce::String HelpText::text()
{
    // Order of the full help: heading, both usages, per-mode options, common options, then
    // examples.
    return intro + synthUsage + effectUsage + synthOptions + effectOptions + commonOptions + examples;
}

juce::String HelpText::effectText()
{
    return intro + effectUsage + effectOptions + commonOptions + effectExamples;
}
