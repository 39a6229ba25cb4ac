#pragma once

#include <cstdint>
#include <vector>

namespace testhelpers
{
// Prepares Xlib the way a desktop host does before its first window: thread support (OpenGL renders
// on its own thread), an error handler that counts failed requests instead of ending the process (a
// bare virtual X server has no window manager, so some of the framework's window-manager requests
// fail) and the window-manager atoms the framework only looks up. Call first thing in main; does
// nothing without libX11 or a display.
void prepareXlibForTests();

// Failed X requests seen since prepareXlibForTests.
int xErrorCount();

using Argb = std::uint32_t; // 0xAARRGGBB

// What the screen shows in the top-left width x height pixels of an X window (the framework's
// native window handle), row by row, as opaque ARGB; false without a display.
bool captureWindow (unsigned long window, int width, int height, std::vector<Argb>& pixels);
} // namespace testhelpers
