#pragma once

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
} // namespace testhelpers
