#pragma once
// Geometry for a MeshCollider: vertices in the collider node's local space and
// triangles as index triples. Shared between colliders (std::shared_ptr) so a
// copied model does not copy its meshes.

#include "platform/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rcsim::platform {

class Mesh;

struct CollisionMesh {
    std::vector<Vec3> vertices;            ///< m, node-local
    std::vector<std::uint32_t> triangles;  ///< three vertex indices per triangle (unused by convex colliders)

    /// A render mesh's vertices and the triangles of all its sub-meshes.
    static std::shared_ptr<const CollisionMesh> fromMesh(const Mesh& mesh);
};

}  // namespace rcsim::platform
