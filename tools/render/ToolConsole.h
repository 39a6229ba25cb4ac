#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// How the render programs talk to the shell: one-line messages prefixed with the program name, exit
// codes, and a guard that turns any escaped exception into an error line instead of a crash.
class ToolConsole
{
public:
    // The name users type; the effect program reports under it too, since users start it through it.
    static constexpr const char* programName = "vireo-render";

    // Exit codes: 0 done, 1 a file or render failed, 2 the command line was wrong, 130 interrupted.
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1;
    static constexpr int exitUsage = 2;
    static constexpr int exitInterrupted = 130;

    // "vireo-render: error: <message>" on stderr.
    static void error (const juce::String& message);
    // "vireo-render: warning: <message>" on stderr.
    static void warning (const juce::String& message);
    // Prints an error and hands back the exit code, for `return ToolConsole::fail (...)`.
    static int fail (const juce::String& message, int exitCode);
    // One line on stdout.
    static void print (const juce::String& line);

    // argv[1..] as strings (UTF-8).
    static juce::StringArray arguments (int argc, char* argv[]);

    // Runs body and returns its exit code; an exception becomes an error line and exitFailure.
    static int runGuarded (const std::function<int()>& body);
};
