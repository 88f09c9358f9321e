/*
 * Builds a quad per visible particle on the CPU for each draw call, then streams all of them to
 * the GPU and draws them in one call. The index pattern is the same for every quad, so it is
 * written only when capacity grows, while the vertices are replaced on each draw. create() must
 * run before draw(), and release() resets the capacity so that a later create() allocates again.
 */
#include "platform/render/gl/GlParticleRenderer.h"

#include "platform/math/MathUtil.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/gl/GlCameraView.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

// Starting capacity; more particles than this make the buffers grow on demand.
constexpr std::size_t kInitialQuads = 256;

}  // namespace

void GlParticleRenderer::create() {
    // Location 1 is left out because particles carry no normal; the others match the locations
    // used for mesh channels.
    const GlVertexAttribute attributes[] = {
        {0, 3, GL_FLOAT, false, offsetof(Vertex, position)},
        {2, 2, GL_FLOAT, false, offsetof(Vertex, uv)},
        {3, 4, GL_FLOAT, false, offsetof(Vertex, color)},
    };
    buffers_.create(sizeof(Vertex), attributes);
    ensureCapacity(kInitialQuads);
}

void GlParticleRenderer::release() {
    buffers_.release();
    quadCapacity_ = 0;
}

void GlParticleRenderer::ensureCapacity(std::size_t quads) {
    if (quads <= quadCapacity_) return;
    // At least doubling keeps reallocations rare: from 256 quads, a request for 300 gives 512, and
    // one for 2000 gives 2000.
    quadCapacity_ = std::max(quads, quadCapacity_ * 2);
    indices_.resize(quadCapacity_ * 6);
    for (std::size_t q = 0; q < quadCapacity_; ++q) {
        const auto base = static_cast<std::uint32_t>(q * 4);
        // Two triangles share the diagonal from corner 0 to corner 2, so quad 1 uses vertices 4,
        // 5, 6 and 4, 6, 7.
        const std::uint32_t corners[6] = {0, 1, 2, 0, 2, 3};
        for (std::size_t k = 0; k < 6; ++k) indices_[q * 6 + k] = base + corners[k];
    }
    // The index buffer binding belongs to the vertex array, so that array is bound first.
    glBindVertexArray(buffers_.vertexArray());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_.indexBuffer());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_.vertexBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity_ * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
}

void GlParticleRenderer::draw(const ParticleSystem& system, const GlCameraView& view) {
    const auto particles = system.particles();
    if (particles.empty()) return;
    vertices_.clear();
    const float minFraction = std::max(system.rendering.minParticleSize, 0.0f);
    // Raised to the minimum if set lower, which keeps the clamp range below in order.
    const float maxFraction = std::max(system.rendering.maxParticleSize, minFraction);
    for (const ParticleSystem::Particle& particle : particles) {
        const Vec3 centre = system.worldPosition(particle);
        const float visible = view.visibleHeightAt(view.depthOf(centre));
        // Written as a negated comparison so that a NaN height is skipped too.
        if (!(visible > 0.0f)) continue;  // behind a perspective camera
        // The fractions scale with the view height at the particle's depth: with a height of 10
        // and fractions 0.01 and 0.5, the size stays between 0.1 and 5.
        const float size = mathf::clamp(system.currentSize(particle), minFraction * visible, maxFraction * visible);
        const float half = size * 0.5f;
        const float c = std::cos(particle.rotation);
        const float s = std::sin(particle.rotation);
        // Rotates the camera's axes within the view plane. At a quarter turn, right becomes the
        // camera's down and up becomes its right, which is a clockwise turn.
        const Vec3 right = (view.right * c - view.up * s) * half;
        const Vec3 up = (view.right * s + view.up * c) * half;
        const Color color = system.currentColor(particle);
        // Corners run bottom-left, bottom-right, top-right, top-left, the order the index pattern
        // expects.
        vertices_.push_back({centre - right - up, {0, 0}, color});
        vertices_.push_back({centre + right - up, {1, 0}, color});
        vertices_.push_back({centre + right + up, {1, 1}, color});
        vertices_.push_back({centre - right + up, {0, 1}, color});
    }
    const std::size_t quads = vertices_.size() / 4;
    // Every particle may have been skipped above, so this is checked apart from the empty system.
    if (quads == 0) return;
    ensureCapacity(quads);
    glBindVertexArray(buffers_.vertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, buffers_.vertexBuffer());
    // Orphan the old storage so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity_ * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    // Draws just the leading part of the index buffer, which covers the full capacity.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace rcsim::platform
