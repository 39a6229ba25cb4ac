/*
 * Checks whether the X display can provide the framebuffer the scope asks for. It opens the
 * default display, requires GLX 1.3 or later, and asks for a config with the declared bit depths.
 * On other platforms the answer is simply yes.
 */
#include "synth/editor/OpenGLAvailability.h"

#if defined(__linux__)
// Kept out of every file that includes the framework: the X11 headers define macros such as None
// and Bool.
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

namespace OpenGLAvailability
{
namespace
{
bool probeDisplay()
{
#if defined(__linux__)
    // A null name opens the display named by the DISPLAY environment variable. No display means no
    // OpenGL.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    // GLX 1.3 is the first version with glXChooseFBConfig. So 1.2 fails, while 1.4 and 2.0 pass.
    bool usable = glXQueryExtension (display, &errorBase, &eventBase) == True &&
                  glXQueryVersion (display, &major, &minor) == True && (major > 1 || minor >= 3);

    if (usable)
    {
        // Attribute and value pairs, ended by None.
        const int attributes[] = { GLX_RENDER_TYPE,
                                   GLX_RGBA_BIT,
                                   GLX_DOUBLEBUFFER,
                                   True,
                                   GLX_RED_SIZE,
                                   colourBits,
                                   GLX_GREEN_SIZE,
                                   colourBits,
                                   GLX_BLUE_SIZE,
                                   colourBits,
                                   GLX_ALPHA_SIZE,
                                   alphaBits,
                                   GLX_DEPTH_SIZE,
                                   depthBits,
                                   GLX_STENCIL_SIZE,
                                   stencilBits,
                                   None };
        int count = 0;
        // Any matching config is enough; the array is only counted, then freed.
        GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
        usable = configs != nullptr && count > 0;
        if (configs != nullptr)
            XFree (configs);
    }

    XCloseDisplay (display);
    return usable;
#else
    return true;
#endif
}
} // namespace

bool displayOffersOpenGL()
{
    // A function-local static, so the display is probed once, on the first call, and later calls
    // return that answer.
    static const bool offered = probeDisplay();
    return offered;
}
} // namespace OpenGLAvailability
