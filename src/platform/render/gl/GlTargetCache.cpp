/*
 * Keeps one framebuffer, with its colour and depth renderbuffers, per render target in a weakly
 * keyed cache. bind() builds the GL objects when it first meets a target and remembers whether
 * that worked. readBack() only consults an existing record, so it does nothing for a target bind()
 * has not met. The calls that reach GL need the context current.
 */
#include "platform/render/gl/GlTargetCache.h"

#include "platform/io/Log.h"

#include <epoxy/gl.h>

#include <string>

namespace rcsim::platform {

bool GlTargetCache::bind(const std::shared_ptr<RenderTarget>& target) {
    bool created = false;
    Framebuffer& entry = targets_.find(target, created);
    if (created) {
        // A record taken over from a dead target at the same address still holds that target's GL
        // names, which create() would overwrite and leak. A new record holds zeros and passes
        // through unchanged.
        release(entry);
        entry.complete = create(*target, entry);
        if (!entry.complete)
            Log::error("GlRenderer: no framebuffer for render target '" + target->name() + "' of " +
                       std::to_string(target->width()) + "x" + std::to_string(target->height()));
    }
    // A failed record stays cached, so later calls end here without another attempt.
    if (!entry.complete) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    return true;
}

bool GlTargetCache::create(const RenderTarget& target, Framebuffer& entry) {
    glGenFramebuffers(1, &entry.framebuffer);
    glGenRenderbuffers(1, &entry.color);
    glGenRenderbuffers(1, &entry.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, entry.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width(), target.height());
    glBindRenderbuffer(GL_RENDERBUFFER, entry.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width(), target.height());
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, entry.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, entry.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void GlTargetCache::readBack(const std::shared_ptr<RenderTarget>& target) {
    const Framebuffer* entry = targets_.peek(target);
    if (entry == nullptr || !entry->complete) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, entry->framebuffer);
    // Rows of width * 4 bytes are multiples of 4, so this alignment adds no padding: 3 pixels take
    // 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, target->width(), target->height(), GL_RGBA, GL_UNSIGNED_BYTE, target->pixelStorage().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GlTargetCache::release(Framebuffer& entry) {
    if (entry.framebuffer != 0) glDeleteFramebuffers(1, &entry.framebuffer);
    if (entry.color != 0) glDeleteRenderbuffers(1, &entry.color);
    if (entry.depth != 0) glDeleteRenderbuffers(1, &entry.depth);
    entry = Framebuffer{};
}

void GlTargetCache::sweep() {
    targets_.sweep(release);
}

void GlTargetCache::releaseAll() {
    targets_.clear(release);
}

}  // namespace rcsim::platform
