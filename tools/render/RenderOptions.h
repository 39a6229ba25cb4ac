#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// Everything vireo-render was asked to do, read from its command line. Both render programs (the
// synthesizer and the effect strip) parse the same command line with this class, so an option means
// the same thing, and is refused with the same words, whichever program ends up running it.
class RenderOptions
{
public:
    // What is rendered: MIDI or a note list through the synthesizer, or a WAV file through the
    // effect strip.
    enum class Mode
    {
        synth,
        fx
    };

    // Sample rates the synthesizer renders at, in Hz.
    static constexpr double allowedSampleRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
    static constexpr double defaultSampleRate = 48000.0; // Hz
    static constexpr int defaultBlockSize = 512;         // samples per processing call
    static constexpr int maximumBlockSize = 8192;        // samples
    static constexpr int defaultBitDepth = 24;           // 16 and 24 are integer, 32 is float
    static constexpr double defaultSynthTail = 2.0;      // seconds rendered after the last note
    static constexpr double maximumTail = 600.0;         // seconds
    static constexpr double defaultNoteLength = 1.0;     // seconds per chord of --notes
    static constexpr double maximumNoteLength = 3600.0;  // seconds
    static constexpr int defaultVelocity = 100;          // 1..127
    static constexpr double defaultTempo = 120.0;        // beats per minute
    static constexpr double minimumTempo = 20.0;         // the processors' own tempo range
    static constexpr double maximumTempo = 300.0;

    // Reads the arguments (without the program name). On failure the result carries a one-line
    // message and `options` is left partly filled; files are only named here, never opened.
    static juce::Result parse (const juce::StringArray& arguments, RenderOptions& options);

    // A duration such as "2s", "1.5", "750ms" in seconds; false when the text is not one.
    static bool parseDuration (const juce::String& text, double& seconds);
    // A plain decimal number ("-6", "0.25", "1e3"); false for anything else, including "6dB".
    static bool parseNumber (const juce::String& text, double& value);

    Mode mode = Mode::synth;
    bool showHelp = false;

    juce::File preset;  // synth: preset file to load (none: the instrument's own start-up sound)
    juce::File midi;    // synth: Standard MIDI File to play
    juce::String notes; // synth: note list of --notes ("C4 E4 G4 | F4 A4 C5"), empty when not given
    juce::File input;   // fx: WAV file to process
    juce::File output;  // WAV file to write
    juce::File state;   // saved plug-in state to start from (the data a host keeps in its project)
    juce::File scale;   // synth: Scala scale (.scl) to play in
    juce::File keymap;  // synth: Scala keyboard map (.kbm) for the scale (or standard tuning)

    double noteLength = defaultNoteLength; // seconds each chord of --notes is held
    int velocity = defaultVelocity;        // 1..127, for --notes
    double tempo = defaultTempo;           // BPM the play head reports for --notes and --fx
    double sampleRate = defaultSampleRate; // Hz, synth only (fx keeps the input's rate)
    int blockSize = defaultBlockSize;      // samples per processing call, 1..maximumBlockSize
    int bitDepth = defaultBitDepth;        // 16, 24 or 32 (float)
    double tail = -1.0;                    // seconds after the last note / the input; < 0: mode default
    std::optional<juce::int64> seed;       // --seed: fixed seed of every random generator

    // "--set ID=value" pairs in the order given (fx only); values are in the parameter's own units.
    std::vector<std::pair<juce::String, juce::String>> parameterSettings;

    // The tail to render: the one asked for, else the mode's default.
    double tailSeconds() const noexcept
    {
        return tail >= 0.0 ? tail : (mode == Mode::synth ? defaultSynthTail : 0.0);
    }
};
