#include "platform/render/gl/GlParticleRenderer.h"

#include "platform/math/MathUtil.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlCameraView.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

constexpr std::size_t kInitialQuads = 256;

}  // namespace

void GlParticleRenderer::create() {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBindVertexArray(0);
    ensureCapacity(kInitialQuads);
}

void GlParticleRenderer::release() {
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
    }
    vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
    quadCapacity_ = 0;
}

void GlParticleRenderer::ensureCapacity(std::size_t quads) {
    if (quads <= quadCapacity_) return;
    quadCapacity_ = std::max(quads, quadCapacity_ * 2);
    indices_.resize(quadCapacity_ * 6);
    for (std::size_t q = 0; q < quadCapacity_; ++q) {
        const auto base = static_cast<std::uint32_t>(q * 4);
        const std::uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
        for (std::size_t k = 0; k < 6; ++k) indices_[q * 6 + k] = base + corners[k];
    }
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity_ * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
}

void GlParticleRenderer::draw(const ParticleSystem& system, const GlCameraView& view) {
    const auto particles = system.particles();
    if (particles.empty()) return;
    vertices_.clear();
    const float minFraction = std::max(system.rendering.minParticleSize, 0.0f);
    const float maxFraction = std::max(system.rendering.maxParticleSize, minFraction);
    for (const ParticleSystem::Particle& particle : particles) {
        const Vec3 centre = system.worldPosition(particle);
        const float visible = view.visibleHeightAt(view.depthOf(centre));
        if (!(visible > 0.0f)) continue;  // behind a perspective camera
        const float size = mathf::clamp(system.currentSize(particle), minFraction * visible, maxFraction * visible);
        const float half = size * 0.5f;
        const float c = std::cos(particle.rotation);
        const float s = std::sin(particle.rotation);
        const Vec3 right = (view.right * c - view.up * s) * half;
        const Vec3 up = (view.right * s + view.up * c) * half;
        const Color color = system.currentColor(particle);
        vertices_.push_back({centre - right - up, {0, 0}, color});
        vertices_.push_back({centre + right - up, {1, 0}, color});
        vertices_.push_back({centre + right + up, {1, 1}, color});
        vertices_.push_back({centre - right + up, {0, 1}, color});
    }
    const std::size_t quads = vertices_.size() / 4;
    if (quads == 0) return;
    ensureCapacity(quads);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Orphan the old storage so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity_ * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace rcsim::platform
