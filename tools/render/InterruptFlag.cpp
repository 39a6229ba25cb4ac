#include "render/InterruptFlag.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t interruptRaised = 0;

extern "C" void onInterrupt (int)
{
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
