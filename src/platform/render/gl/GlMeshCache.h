#pragma once
// Vertex arrays of the meshes in use: one buffer with the channels one after
// another (positions, then normals, UVs and colours where the mesh has them),
// one index buffer with every sub-mesh's triangles back to back. Uploaded on
// first use and again when the mesh's revision moves; dropped once the mesh
// is gone. A missing channel reads the constant attribute value (normal up,
// colour white), set once by the renderer.

#include "platform/render/Mesh.h"
#include "platform/render/gl/WeakKeyCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rcsim::platform {

struct GlMesh {
    struct Range {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::uint64_t revision = 0;
    bool uploadedOnce = false;
    std::vector<Range> subMeshes;

    /// Draws one sub-mesh (index checked by the caller) with the bound program.
    void draw(int subMesh) const;
};

class GlMeshCache {
public:
    /// The GPU copy of mesh, refreshed when it changed; null for a mesh without vertices.
    const GlMesh* prepare(const std::shared_ptr<Mesh>& mesh);
    void sweep();
    void releaseAll();
    std::size_t size() const { return meshes_.size(); }

private:
    static void upload(const Mesh& mesh, GlMesh& entry);
    static void release(GlMesh& entry);

    WeakKeyCache<Mesh, GlMesh> meshes_;
};

}  // namespace rcsim::platform
