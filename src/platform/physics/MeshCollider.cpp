/*
 * Guards the mesh a collider holds: a candidate is checked in full before it replaces the current
 * one, and only an accepted mesh, or null, triggers the shape change.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/render/Mesh.h"

namespace rcsim::platform {

namespace {

bool valid(const CollisionMesh& mesh) {
    for (const Vec3& vertex : mesh.vertices)
        if (!mathf::isFinite(vertex)) return false;
    if (mesh.triangles.size() % 3 != 0) return false;
    // With 4 vertices, index 3 passes and index 4 refuses the whole mesh.
    for (std::uint32_t index : mesh.triangles)
        if (index >= mesh.vertices.size()) return false;
    return true;
}

}  // namespace

bool MeshCollider::setMesh(std::shared_ptr<const CollisionMesh> mesh) {
    if (mesh != nullptr && !valid(*mesh)) {
        warnOnce("mesh with non-finite vertices or bad triangle indices refused");
        return false;
    }
    mesh_ = std::move(mesh);
    shapeChanged();
    return true;
}

void MeshCollider::fitToMesh(const Mesh& mesh) {
    // An explicitly set mesh wins over the one offered here.
    if (mesh_ == nullptr) setMesh(CollisionMesh::fromMesh(mesh));
}

void MeshCollider::setConvex(bool convex) {
    setKind(convex ? ColliderKind::ConvexMesh : ColliderKind::TriangleMesh);
}

}  // namespace rcsim::platform
