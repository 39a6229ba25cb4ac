// vireo-render: the command-line front. Renders through the synthesizer itself; "--fx" hands the
// whole command line to vireo-render-fx next to it, which holds the effect strip (each product
// defines the framework's plug-in entry points, so one program cannot hold both).
#include "render/HelpText.h"
#include "render/InterruptFlag.h"
#include "render/RenderOptions.h"
#include "render/SynthRenderer.h"
#include "render/ToolConsole.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* effectProgramName = "vireo-render-fx";

// Replaces this process by the effect program with the same arguments (an argv array, no shell).
// Returns only when that fails.
int startEffectProgram (int argc, char* argv[])
{
    char self[PATH_MAX] = {};
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return ToolConsole::fail ("cannot find where vireo-render is installed: " +
                                      juce::String (std::strerror (errno)),
                                  ToolConsole::exitFailure);

    std::string path (self, (size_t) length);
    path = path.substr (0, path.find_last_of ('/') + 1) + effectProgramName;

    std::vector<char*> arguments;
    arguments.push_back (path.data());
    for (int i = 1; i < argc; ++i)
        arguments.push_back (argv[i]);
    arguments.push_back (nullptr);

    ::execv (path.c_str(), arguments.data());
    return ToolConsole::fail ("cannot start " + juce::String (path) +
                                  " for --fx: " + juce::String (std::strerror (errno)),
                              ToolConsole::exitFailure);
}
} // namespace

int main (int argc, char* argv[])
{
    return ToolConsole::runGuarded (
        [&]
        {
            RenderOptions options;
            if (auto parsed = RenderOptions::parse (ToolConsole::arguments (argc, argv), options);
                parsed.failed())
                return ToolConsole::fail (parsed.getErrorMessage(), ToolConsole::exitUsage);

            if (options.mode == RenderOptions::Mode::fx)
                return startEffectProgram (argc, argv);

            if (options.showHelp)
            {
                ToolConsole::print (HelpText::text());
                return ToolConsole::exitSuccess;
            }

            // The processor's parameter tree and timer need the framework's message machinery, though no
            // message loop ever runs here.
            juce::ScopedJuceInitialiser_GUI framework;
            InterruptFlag::install();
            return SynthRenderer (options).run();
        });
}
