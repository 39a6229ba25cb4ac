/*
 * Loads libX11 at run time on Linux so tests can use a display without linking it.
 * prepareXlibForTests enables threading, installs an error counter and opens a display that stays
 * open and interns window-manager atoms. captureWindow uses that display to read a window's pixels
 * back as ARGB, and xErrorCount reports how many X errors were counted. prepareXlibForTests must
 * run first, because without its display captureWindow returns false. On other platforms the
 * functions are stubs returning false and 0.
 */
#include "helpers/XlibForTests.h"

#if defined(__linux__)
#include <atomic>
#include <dlfcn.h>
#include <initializer_list>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace testhelpers
{
#if defined(__linux__)
namespace
{
// Atomic because the handler may run on any thread using Xlib while tests read the count.
std::atomic<int> errors{ 0 };
void* xlib = nullptr;
Display* display = nullptr;

// Yields null when the library did not load or lacks the name, and each caller checks every
// pointer before use.
template <typename Function>
Function symbol (const char* name)
{
    return xlib != nullptr ? reinterpret_cast<Function> (dlsym (xlib, name)) : nullptr;
}

// Installing any handler replaces Xlib's default one, which ends the process; this one only counts
// the error.
int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}
} // namespace

void prepareXlibForTests()
{
    // Loaded at run time like the framework does, so test programs need not link libX11.
    xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    const auto initThreads = symbol<Status (*)()> ("XInitThreads");
    const auto setErrorHandler = symbol<XErrorHandler (*) (XErrorHandler)> ("XSetErrorHandler");
    const auto openDisplay = symbol<Display* (*) (const char*)> ("XOpenDisplay");
    const auto internAtom = symbol<Atom (*) (Display*, const char*, Bool)> ("XInternAtom");
    if (initThreads == nullptr || setErrorHandler == nullptr || openDisplay == nullptr ||
        internAtom == nullptr)
        return;

    // XInitThreads runs before the display is opened, as Xlib requires for thread support.
    initThreads();
    setErrorHandler (countError);

    // Kept open for the whole run, so the atoms live on even when the server resets between clients.
    display = openDisplay (nullptr);
    if (display == nullptr)
        return;
    // False for only_if_exists makes the server create each atom if it is not there yet.
    for (const char* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, False);
}

bool captureWindow (unsigned long window, int width, int height, std::vector<Argb>& pixels)
{
    const auto sync = symbol<int (*) (Display*, Bool)> ("XSync");
    const auto queryTree =
        symbol<Status (*) (Display*, Window, Window*, Window*, Window**, unsigned int*)> ("XQueryTree");
    const auto getImage =
        symbol<XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)> (
            "XGetImage");
    const auto xFree = symbol<int (*) (void*)> ("XFree");
    if (display == nullptr || sync == nullptr || queryTree == nullptr || getImage == nullptr ||
        xFree == nullptr)
        return false;

    // Waits until every request sent so far has been handled, so the image reflects finished
    // drawing.
    sync (display, False);

    // What the screen shows is in the topmost child window when there is one (an OpenGL surface).
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    Window source = window;
    if (queryTree (display, window, &root, &parent, &children, &numChildren) != 0 && children != nullptr)
    {
        if (numChildren > 0)
            source = children[numChildren - 1];
        xFree (children);
    }

    XImage* image = getImage (display, source, 0, 0, static_cast<unsigned int> (width),
                              static_cast<unsigned int> (height), AllPlanes, ZPixmap);
    // XGetImage returns null when the rectangle does not fit the drawable, and the error also
    // reaches countError.
    if (image == nullptr)
        return false;

    const auto channel = [] (unsigned long pixel, unsigned long mask) -> Argb
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        // Shifts the mask down to its lowest set bit and keeps 8 bits: mask 0xff0000 with pixel
        // 0x12abcd gives 0x12.
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        return static_cast<Argb> (((pixel & mask) >> shift) & 0xffu);
    };

    pixels.resize (static_cast<size_t> (width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            pixels[static_cast<size_t> (y * width + x)] = 0xff000000u | (channel (p, image->red_mask) << 16) |
                                                          (channel (p, image->green_mask) << 8) |
                                                          channel (p, image->blue_mask);
        }
    // XGetPixel and XDestroyImage are Xutil macros that call through the image's own functions, so
    // they need no looked-up symbol.
    XDestroyImage (image);
    return true;
}

int xErrorCount()
{
    return errors.load();
}
#else
void prepareXlibForTests() {}

bool captureWindow (unsigned long, int, int, std::vector<Argb>&)
{
    return false;
}

int xErrorCount()
{
    return 0;
}
#endif
} // namespace testhelpers
