/*
 * Makes the Bullet shape of a collider at a given scale and tells where it sits and what it adds
 * to the body's mass. build replaces the shape and triangle data held in the state, and leaves the
 * shape null when a mesh has nothing to build from. massElement measures the built shape, so build
 * must come first, and scale and padding are already in its numbers. Box and sphere centres are
 * not part of the shape; shapeOrigin returns them unscaled.
 */
#include "platform/physics/internal/ShapeBuilder.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/internal/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <numbers>

namespace rcsim::platform::detail {

namespace {

/// Bullet misbehaves with flat or point-sized shapes; thinner ones are padded to this (m).
constexpr float kMinExtent = 1e-4f;

btVector3 scaled(const Vec3& v, const btVector3& scale) {
    return {v.x * scale.x(), v.y * scale.y(), v.z * scale.z()};
}

std::unique_ptr<btCollisionShape> makeBox(const BoxCollider& box, const btVector3& scale) {
    btVector3 half = scaled(box.size(), scale) * 0.5f;
    // Padded per axis: a 2 × 0 × 2 box at scale 1 gets the half extents 1, 0.0001, 1.
    half.setMax(btVector3(kMinExtent, kMinExtent, kMinExtent));
    return std::make_unique<btBoxShape>(half);
}

std::unique_ptr<btCollisionShape> makeSphere(const SphereCollider& sphere, const btVector3& scale) {
    // A Bullet sphere has a single radius, so the largest scaled one is taken: 0.5 at scale (1, 3,
    // 2) gives 1.5.
    const float radius =
        std::max(sphere.radius() * scale.x(), std::max(sphere.radius() * scale.y(), sphere.radius() * scale.z()));
    return std::make_unique<btSphereShape>(std::max(radius, kMinExtent));
}

std::unique_ptr<btCollisionShape> makeHull(const CollisionMesh& mesh, const btVector3& scale) {
    auto hull = std::make_unique<btConvexHullShape>();
    // The false puts off the bounds update, which would otherwise run for each point.
    for (const Vec3& vertex : mesh.vertices) hull->addPoint(scaled(vertex, scale), false);
    hull->optimizeConvexHull();
    hull->setMargin(kConvexMargin);
    // Comes last because the cached bounds depend on both the final points and the margin.
    hull->recalcLocalAabb();
    return hull;
}

void makeTriangleMesh(const CollisionMesh& mesh, const btVector3& scale, ColliderState& state) {
    auto triangles = std::make_unique<btTriangleMesh>(true, false);
    // The bound leaves out an incomplete triple at the end: 7 indices give two triangles, from 0
    // and 3.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3)
        triangles->addTriangle(scaled(mesh.vertices[mesh.triangles[i]], scale),
                               scaled(mesh.vertices[mesh.triangles[i + 1]], scale),
                               scaled(mesh.vertices[mesh.triangles[i + 2]], scale));
    // The shape keeps a plain pointer to the triangle data and does not own it, so the state has
    // to hold both, and the data must outlive the shape.
    state.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
    state.triangles = std::move(triangles);
}

}  // namespace

void ShapeBuilder::build(const Collider& collider, ColliderState& state, const btVector3& scale) {
    state.shape.reset();  // the shape refers to the mesh data: release it first
    state.triangles.reset();
    state.builtScale = scale;
    // Cleared before the outcome is known, so a mesh that yields no shape counts as built too.
    state.shapeDirty = false;
    switch (collider.kind()) {
        case ColliderKind::Box:
            state.shape = makeBox(static_cast<const BoxCollider&>(collider), scale);
            break;
        case ColliderKind::Sphere:
            state.shape = makeSphere(static_cast<const SphereCollider&>(collider), scale);
            break;
        case ColliderKind::ConvexMesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider).mesh();
            if (mesh != nullptr && !mesh->vertices.empty()) state.shape = makeHull(*mesh, scale);
            break;
        }
        case ColliderKind::TriangleMesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider).mesh();
            if (mesh != nullptr && mesh->triangles.size() >= 3) makeTriangleMesh(*mesh, scale, state);
            break;
        }
    }
}

Vec3 ShapeBuilder::shapeOrigin(const Collider& collider) {
    switch (collider.kind()) {
        case ColliderKind::Box:
            return static_cast<const BoxCollider&>(collider).center();
        case ColliderKind::Sphere:
            return static_cast<const SphereCollider&>(collider).center();
        default:
            // Mesh vertices carry their position themselves, so a mesh shape needs no offset.
            return Vec3::zero();
    }
}

ShapeBuilder::MassElement ShapeBuilder::massElement(const Collider& collider, const ColliderState& state) {
    MassElement element;
    if (state.shape == nullptr) return element;
    if (collider.kind() == ColliderKind::Sphere) {
        // Read back from the shape, not the collider, so that the largest-axis scale and the
        // minimum size count.
        const float radius = static_cast<const btSphereShape&>(*state.shape).getRadius();
        element.volume = 4.0f / 3.0f * std::numbers::pi_v<float> * radius * radius * radius;
        // A solid sphere has 2/5 r² per unit mass: radius 0.5 gives 0.1.
        const float moment = 0.4f * radius * radius;
        element.unitInertia.setValue(moment, moment, moment);
        return element;
    }
    // Boxes exactly, convex meshes as their bounding box.
    btVector3 min;
    btVector3 max;
    // For a convex hull these bounds include the collision margin, so its volume comes out
    // slightly larger than that of the bare points.
    state.shape->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 half = (max - min) * 0.5f;
    element.centroid = (max + min) * 0.5f;
    element.volume = 8.0f * half.x() * half.y() * half.z();
    const btVector3 sq = half * half;
    // With half extents the usual 1/12 of the squared sides becomes 1/3. A 2 × 4 × 6 box has half
    // = (1, 2, 3), volume 48 and unit inertia (13/3, 10/3, 5/3).
    element.unitInertia.setValue((sq.y() + sq.z()) / 3.0f, (sq.x() + sq.z()) / 3.0f, (sq.x() + sq.y()) / 3.0f);
    return element;
}

}  // namespace rcsim::platform::detail
