#include "render/InterruptFlag.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t interruptRaised = 0;

extern "C" void onInterrupt (int signalNumber)
{
    // The render loop stops cleanly at the next block. Work that never reaches the loop cannot
    // hold the program: a second signal ends it the default way.
    if (interruptRaised != 0)
    {
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
        return;
    }
    interruptRaised = 1;
}
} // namespace

void InterruptFlag::install()
{
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
    std::signal (SIGHUP, onInterrupt);
}

bool InterruptFlag::raised() noexcept
{
    return interruptRaised != 0;
}
