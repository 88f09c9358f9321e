/*
 * Flattens a render mesh into one vertex list and one triangle list; indices are appended
 * unshifted, so each sub-mesh must index the mesh's whole vertex array.
 */
#include "platform/physics/CollisionMesh.h"

#include "platform/render/Mesh.h"

namespace rcsim::platform {

std::shared_ptr<const CollisionMesh> CollisionMesh::fromMesh(const Mesh& mesh) {
    auto shape = std::make_shared<CollisionMesh>();
    shape->vertices = mesh.vertices();
    for (int subMesh = 0; subMesh < mesh.subMeshCount(); ++subMesh) {
        const auto& triangles = mesh.triangles(subMesh);
        shape->triangles.insert(shape->triangles.end(), triangles.begin(), triangles.end());
    }
    return shape;
}

}  // namespace rcsim::platform
