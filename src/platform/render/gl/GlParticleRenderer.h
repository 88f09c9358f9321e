#pragma once
// Turns a particle system into camera-facing quads and draws them: each
// particle a square of its current size (clamped to the system's smallest and
// largest fraction of the viewport height at its distance), turned by its
// rotation (positive turns clockwise on screen), coloured by its current
// colour, texture coordinates (0, 0) bottom-left. The vertices are rebuilt
// per camera into buffers that only grow.

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/gl/GlIndexedVertexArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rcsim::platform {

class ParticleSystem;
struct GlCameraView;

class GlParticleRenderer {
public:
    void create();
    void release();

    /// The particle program is in use with the material bound, blending and depth state set.
    void draw(const ParticleSystem& system, const GlCameraView& view);

private:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };
    void ensureCapacity(std::size_t quads);

    GlIndexedVertexArray buffers_;
    std::size_t quadCapacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace rcsim::platform
