#pragma once
// What the GL renderer needs from a window: an OpenGL 3.3 core context it can
// make current, a back buffer to present and the drawable size in pixels
// (which differs from the window size on high-DPI screens). The window
// backend (SDL, in platform/input) implements it; the renderer keeps a
// reference, so the surface must outlive the renderer (add the window module
// to the engine before the renderer). No GL or SDL type appears here.

namespace rcsim::platform {

class GlSurface {
public:
    virtual ~GlSurface() = default;

    /// True once a GL context was created and while it exists; false in headless runs or when creating it
    /// failed (the renderer then draws nothing).
    virtual bool hasContext() const = 0;
    /// Makes the context current on the calling thread; false (with a log line) when there is none or it
    /// failed.
    virtual bool makeCurrent() = 0;
    /// Presents the back buffer (waits for vsync when enabled).
    virtual void swapBuffers() = 0;
    /// Size of the default framebuffer, pixels (0 without a context).
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;  ///< pixels
};

}  // namespace rcsim::platform
