#pragma once

#include "render/RenderOptions.h"

// Processes a WAV file through the effect strip processor into a new WAV file, with the parameters
// given on the command line in their own units and everything else at its default.
class FxRenderer
{
public:
    explicit FxRenderer (const RenderOptions& options);

    // Checks the input and the settings, renders, writes the file and prints the summary. Returns the
    // exit code.
    int run();

    // The --set IDs with their names, ranges, choices and defaults, for --fx --help.
    static juce::String parameterTable();

private:
    const RenderOptions& options;
};
