#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

#include <memory>

namespace rcsim::platform {

/// Collider from a mesh. Convex (the default): the convex hull of the vertices, for moving bodies.
/// Not convex: the triangles themselves, for static scenery only (on a rigid body it is left out,
/// with a log line). Without a mesh of its own when it is added, it takes its node's MeshFilter mesh, so its
/// bounds are right at once.
class MeshCollider final : public Cloneable<MeshCollider, Collider> {
public:
    MeshCollider() : Cloneable(ColliderKind::ConvexMesh) {}

    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
    /// Refuses (log line, mesh unchanged) non-finite vertices, an index out of range or an index count
    /// that is not a multiple of 3. Null removes the shape.
    bool setMesh(std::shared_ptr<const CollisionMesh> mesh);

    bool convex() const { return kind() == ColliderKind::ConvexMesh; }
    void setConvex(bool convex);

private:
    void fitToMesh(const Mesh& mesh) override;

    std::shared_ptr<const CollisionMesh> mesh_;
};

}  // namespace rcsim::platform
