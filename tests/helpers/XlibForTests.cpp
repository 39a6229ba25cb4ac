#include "helpers/XlibForTests.h"

#if defined(__linux__)
#include <atomic>
#include <initializer_list>
#include <dlfcn.h>
#include <X11/Xlib.h>
#endif

namespace testhelpers
{
#if defined(__linux__)
namespace
{
std::atomic<int> errors{ 0 };

int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}
} // namespace

void prepareXlibForTests()
{
    // Loaded at run time like the framework does, so test programs need not link libX11.
    void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr)
        return;

    using InitThreads = Status (*)();
    using SetErrorHandler = XErrorHandler (*) (XErrorHandler);
    using OpenDisplay = Display* (*) (const char*);
    using InternAtom = Atom (*) (Display*, const char*, Bool);

    const auto initThreads = reinterpret_cast<InitThreads> (dlsym (xlib, "XInitThreads"));
    const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler"));
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (xlib, "XInternAtom"));
    if (initThreads == nullptr || setErrorHandler == nullptr || openDisplay == nullptr ||
        internAtom == nullptr)
        return;

    initThreads();
    setErrorHandler (countError);

    // Kept open for the whole run, so the atoms live on even when the server resets between clients.
    Display* display = openDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, False);
}

int xErrorCount()
{
    return errors.load();
}
#else
void prepareXlibForTests() {}

int xErrorCount()
{
    return 0;
}
#endif
} // namespace testhelpers
