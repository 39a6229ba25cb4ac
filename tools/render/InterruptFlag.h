#pragma once

// Ctrl-C (and a polite kill) during a render: the render loop notices, stops, and removes its
// temporary file instead of leaving a half-written one behind.
class InterruptFlag
{
public:
    // Catches SIGINT, SIGTERM and SIGHUP from now on; a second one ends the program at once.
    static void install();
    // True once one of them arrived.
    static bool raised() noexcept;
};
