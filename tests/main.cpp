// Test entry point: keeps every test process away from the user's real data folder and keeps the
// framework's message manager alive for the parameter tree's timers.
#include "helpers/XlibForTests.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
bool dataHomeIsPrivate()
{
    const char* home = std::getenv ("XDG_DATA_HOME");
    return home != nullptr && std::string (home).find ("vireo-test") != std::string::npos;
}
} // namespace

int main (int argc, char** argv)
{
    // The data paths are fixed at static initialisation, so the variable has to be set before the
    // process starts: re-run ourselves with a private folder when a caller forgot it.
    if (!dataHomeIsPrivate())
    {
        const std::string privateHome = std::string (VIREO_BUILD_DIR) + "/vireo-test-data-home";
        ::setenv ("XDG_DATA_HOME", privateHome.c_str(), 1);
        ::execv ("/proc/self/exe", argv);
        return 2; // exec failed: refuse to run against the real data folder
    }

    testhelpers::prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);

    // ctest's side-by-side runs say so; tests that need the display to themselves read this.
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]) == "--vireo-shared-display")
            ::setenv ("VIREO_SHARED_DISPLAY", "1", 1);
    return RUN_ALL_TESTS();
}
