/*
 * Prints every message right away under the program name and turns any exception escaping the
 * program's body into an error line and exit code 1.
 */
#include "render/ToolConsole.h"

#include <cstdio>
#include <exception>
#include <new>

void ToolConsole::error (const juce::String& message)
{
    std::fprintf (stderr, "%s: error: %s\n", programName, message.toRawUTF8());
    // Flushing at once makes each line appear as soon as it is reported.
    std::fflush (stderr);
}

void ToolConsole::warning (const juce::String& message)
{
    std::fprintf (stderr, "%s: warning: %s\n", programName, message.toRawUTF8());
    std::fflush (stderr);
}

int ToolConsole::fail (const juce::String& message, int exitCode)
{
    error (message);
    return exitCode;
}

void ToolConsole::print (const juce::String& line)
{
    std::fprintf (stdout, "%s\n", line.toRawUTF8());
    std::fflush (stdout);
}

juce::StringArray ToolConsole::arguments (int argc, char* argv[])
{
    juce::StringArray args;
    // Index 0 is the program's own path, so it is skipped.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}

int ToolConsole::runGuarded (const std::function<int()>& body)
{
    try
    {
        // The body's own exit code passes through unchanged when it returns normally.
        return body();
    }
    catch (const std::bad_alloc&)
    {
        error ("out of memory");
    }
    catch (const std::exception& e)
    {
        error (juce::String ("unexpected failure: ") + e.what());
    }
    catch (...)
    {
        error ("unexpected failure");
    }
    return exitFailure;
}
