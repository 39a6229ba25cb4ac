#pragma once

// Whether the display this program draws on can give a window an OpenGL context at all. The
// framework's context creation takes that for granted (on X11 a display without a matching
// frame-buffer configuration brings the program down), so the scope asks here first. The answer is
// worked out once per process; message thread.
namespace OpenGLAvailability
{
// The pixel format the scope's context asks for (8 bits per colour channel and alpha, 16-bit
// depth, no stencil): the probe looks for exactly this.
static constexpr int colourBits = 8, alphaBits = 8, depthBits = 16, stencilBits = 0;

bool displayOffersOpenGL();
} // namespace OpenGLAvailability
