/*
 * Expands each debug line into two coloured vertices and streams them all through one buffer for a
 * single GL_LINES draw. create() has to run before draw(), because it makes the vertex array and
 * records the layout there; both, like release(), need the current GL context.
 */
#include "platform/render/gl/GlDebugLineRenderer.h"

#include "platform/render/DebugLines.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace rcsim::platform {

void GlDebugLineRenderer::create() {
    glGenVertexArrays(1, &array_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    // This call captures the buffer bound to GL_ARRAY_BUFFER, so the bind above must precede it.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
}

void GlDebugLineRenderer::release() {
    if (array_ != 0) glDeleteVertexArrays(1, &array_);
    if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
    // Zeroed names make a second release() do nothing.
    array_ = buffer_ = 0;
}

void GlDebugLineRenderer::draw(std::span<const DebugLine> lines) {
    if (lines.empty()) return;
    vertices_.clear();
    for (const DebugLine& line : lines) {
        const Color& c = line.color;
        vertices_.push_back({{line.from.x, line.from.y, line.from.z}, {c.r, c.g, c.b, c.a}});
        vertices_.push_back({{line.to.x, line.to.y, line.to.z}, {c.r, c.g, c.b, c.a}});
    }
    glBindVertexArray(array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // New storage on each draw lets the driver keep the old block for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
}

}  // namespace rcsim::platform
