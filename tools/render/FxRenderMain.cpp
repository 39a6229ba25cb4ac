// vireo-render-fx: the effect-strip half of vireo-render, started by "vireo-render --fx" with the
// same command line (it also runs on its own, with or without "--fx").
#include "render/FxRenderer.h"
#include "render/HelpText.h"
#include "render/InterruptFlag.h"
#include "render/RenderOptions.h"
#include "render/ToolConsole.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    return ToolConsole::runGuarded (
        [&]
        {
            auto arguments = ToolConsole::arguments (argc, argv);
            if (!arguments.contains ("--fx"))
                arguments.insert (0, "--fx");

            RenderOptions options;
            if (auto parsed = RenderOptions::parse (arguments, options); parsed.failed())
                return ToolConsole::fail (parsed.getErrorMessage(), ToolConsole::exitUsage);

            juce::ScopedJuceInitialiser_GUI framework;

            if (options.showHelp)
            {
                ToolConsole::print (HelpText::effectText() + "\n" + FxRenderer::parameterTable());
                return ToolConsole::exitSuccess;
            }

            InterruptFlag::install();
            return FxRenderer (options).run();
        });
}
