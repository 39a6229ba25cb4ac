#pragma once

#include "render/LevelMeter.h"

#include <juce_core/juce_core.h>

// Tells the user how far a render has come. On a terminal it draws a bar that redraws in place; when
// the output goes to a file or a pipe it prints a plain line every 10 %. Renders of a second of audio
// or less show no progress at all. Progress goes to stderr, the summary to stdout.
class ProgressReporter
{
public:
    // totalSamples of audio at sampleRate (Hz) are about to be rendered.
    ProgressReporter (juce::int64 totalSamples, double sampleRate);

    // samplesDone of the total are finished.
    void update (juce::int64 samplesDone);

    // Closes the bar (a terminal line ends here). Call once the render has finished or failed.
    void finish();

    // The one-line summary of a finished render: file, duration, format, peak, RMS and how many times
    // faster than real time it ran (wallSeconds of work for the whole render).
    static juce::String summaryLine (const juce::File& output, juce::int64 samples, double sampleRate,
                                     int numChannels, int bitDepth, const LevelMeter& levels,
                                     double wallSeconds);

    // Prints the summary on stdout, after warnings on stderr about samples that were not finite and
    // about clipping in an integer file.
    static void printSummary (const juce::File& output, juce::int64 samples, double sampleRate,
                              int numChannels, int bitDepth, const LevelMeter& levels, double wallSeconds);

private:
    static constexpr double minimumSecondsShown = 1.0; // shorter renders show no progress
    static constexpr int barWidth = 40;                // characters
    static constexpr int plainStepPercent = 10;        // plain lines every this many percent

    const juce::int64 total;
    const double rate;
    const bool enabled;
    const bool terminal;
    int lastPercent = -1;
    int lastPlainStep = -1;
    bool drewBar = false;
};
