#pragma once
// The draws of one camera, sorted the way they must reach the GPU: by render
// queue; within the opaque queues (up to 2500) by program, then near to far
// (fewer program changes, early depth rejection); within the transparent
// queues far to near, so blending composes correctly. Ties keep the order of
// collection. The list keeps its memory from frame to frame.

#include "platform/math/Mat4.h"
#include "platform/render/gl/GlProgramKind.h"
#include "platform/render/gl/GlShaderTraits.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rcsim::platform {

class Material;
class ParticleSystem;
struct GlMesh;

struct GlDrawItem {
    int queue = 0;
    float depth = 0.0f;  ///< m along the camera's forward
    GlProgramKind program = GlProgramKind::Standard;
    GlShaderTraits::Mode mode;
    const GlShaderTraits* traits = nullptr;
    const Material* material = nullptr;
    // A mesh draw:
    const GlMesh* mesh = nullptr;
    int subMesh = 0;
    const Mat4* model = nullptr;
    bool mirrored = false;  ///< the model matrix flips handedness
    // Or a particle system:
    const ParticleSystem* particles = nullptr;
    std::uint32_t sequence = 0;
};

class GlDrawList {
public:
    void clear() { items_.clear(); }
    void add(GlDrawItem item);
    void sort();

    /// Items up to the opaque queues' end, after sort().
    std::span<const GlDrawItem> opaque() const { return std::span(items_).first(firstTransparent_); }
    std::span<const GlDrawItem> transparent() const { return std::span(items_).subspan(firstTransparent_); }

private:
    std::vector<GlDrawItem> items_;
    std::size_t firstTransparent_ = 0;
};

}  // namespace rcsim::platform
