#pragma once
// Framebuffers for the off-screen render targets cameras draw into: an RGBA8
// colour and a 24-bit depth renderbuffer of the target's size, made on first
// use and dropped once the target is gone. readBack() copies the colour into
// the target's CPU pixels; glReadPixels delivers the bottom row first, which
// is RenderTarget's own row order, so no flip is needed.

#include "platform/render/RenderTarget.h"
#include "platform/render/gl/WeakKeyCache.h"

#include <memory>

namespace rcsim::platform {

class GlTargetCache {
public:
    /// Binds target's framebuffer for drawing; false (logged once per target) when it cannot be made.
    bool bind(const std::shared_ptr<RenderTarget>& target);
    /// Reads the colour of target's framebuffer into target (after it was drawn this frame).
    void readBack(const std::shared_ptr<RenderTarget>& target);
    void sweep();
    void releaseAll();
    std::size_t size() const { return targets_.size(); }

private:
    struct Framebuffer {
        unsigned framebuffer = 0;
        unsigned color = 0;
        unsigned depth = 0;
        bool complete = false;
    };
    static bool create(const RenderTarget& target, Framebuffer& entry);
    static void release(Framebuffer& entry);

    WeakKeyCache<RenderTarget, Framebuffer> targets_;
};

}  // namespace rcsim::platform
