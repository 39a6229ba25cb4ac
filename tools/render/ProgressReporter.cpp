/*
 * Reports render progress on stderr and prints the final summary on stdout. The constructor
 * decides once whether progress is shown and whether stderr is a terminal. update takes the
 * running sample count and prints only when the whole percentage changes: on a terminal it redraws
 * a bar, otherwise it writes a line at each new 10 % step. finish ends the bar's line;
 * printSummary writes warnings before the summary.
 */
#include "render/ProgressReporter.h"

#include "render/ToolConsole.h"

#include <cstdio>
#include <unistd.h>

ProgressReporter::ProgressReporter (juce::int64 totalSamples, double sampleRate)
    : total (totalSamples)
    , rate (sampleRate)
    , enabled ((double) totalSamples / sampleRate > minimumSecondsShown)
    , terminal (::isatty (::fileno (stderr)) != 0)
{
}

void ProgressReporter::update (juce::int64 samplesDone)
{
    if (!enabled || total <= 0)
        return;

    // samplesDone is clamped to 0..total before scaling; with a total of 96000, 24000 done gives
    // 25.
    const int percent = (int) (100 * juce::jlimit ((juce::int64) 0, total, samplesDone) / total);
    if (percent == lastPercent)
        return;

    const double doneSeconds = (double) samplesDone / rate;
    const double totalSeconds = (double) total / rate;

    if (terminal)
    {
        // At 25 % the 40-character bar holds 10 '#' followed by 30 '-'.
        const int filled = percent * barWidth / 100;
        const auto bar = juce::String::repeatedString ("#", filled) +
                         juce::String::repeatedString ("-", barWidth - filled);
        // The leading carriage return goes back to the start of the line, so each update
        // overwrites the previous one.
        std::fprintf (stderr, "\r[%s] %3d%%  %.1f / %.1f s", bar.toRawUTF8(), percent, doneSeconds,
                      totalSeconds);
        std::fflush (stderr);
        drewBar = true;
    }
    else if (const int step = percent / plainStepPercent; step != lastPlainStep)
    {
        std::fprintf (stderr, "vireo-render: %3d%% (%.1f of %.1f s)\n", step * plainStepPercent, doneSeconds,
                      totalSeconds);
        std::fflush (stderr);
        lastPlainStep = step;
    }
    lastPercent = percent;
}

void ProgressReporter::finish()
{
    if (drewBar)
    {
        // Only a terminal bar leaves the cursor mid-line, so only then does later output need a
        // newline first.
        std::fputc ('\n', stderr);
        std::fflush (stderr);
        drewBar = false;
    }
}

juce::String ProgressReporter::summaryLine (const juce::File& output, juce::int64 samples, double sampleRate,
                                            int numChannels, int bitDepth, const LevelMeter& levels,
                                            double wallSeconds)
{
    const double seconds = (double) samples / sampleRate;
    const auto format = bitDepth == 32 ? juce::String ("32-bit float") : juce::String (bitDepth) + "-bit";
    // Speed is render seconds per wall-clock second; a zero wall time would divide by zero, so it
    // prints "instant".
    const auto speed = wallSeconds > 0.0 ? juce::String (seconds / wallSeconds, 1) + "x real time"
                                         : juce::String ("instant");

    return "wrote " + output.getFullPathName() + ": " + juce::String (seconds, 3) + " s, " +
           juce::String ((int) sampleRate) + " Hz, " + (numChannels == 1 ? "mono" : "stereo") + ", " +
           format + "; peak " + LevelMeter::toDecibelText (levels.peak()) + ", RMS " +
           LevelMeter::toDecibelText (levels.rms()) + "; " + speed;
}

void ProgressReporter::printSummary (const juce::File& output, juce::int64 samples, double sampleRate,
                                     int numChannels, int bitDepth, const LevelMeter& levels,
                                     double wallSeconds)
{
    if (levels.nonFiniteSamples() > 0)
        ToolConsole::warning (juce::String (levels.nonFiniteSamples()) +
                              " samples were not finite numbers and were written as silence");
    // Only 16 and 24 bits get this warning, as the 32-bit float file keeps levels above full
    // scale.
    if (bitDepth != 32 && levels.peak() > 1.0f)
        ToolConsole::warning ("the peak is above 0 dBFS and was clipped in the " + juce::String (bitDepth) +
                              "-bit file (--bits 32 keeps it)");
    ToolConsole::print (
        summaryLine (output, samples, sampleRate, numChannels, bitDepth, levels, wallSeconds));
}
