#include "SimTestContext.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform::test {
namespace {

std::string hitName(const std::optional<RaycastHit>& hit) {
    return hit.has_value() && hit->node ? hit->node->name() : std::string("nothing");
}

TEST(Collider, WorldBoundsFollowNodeScaleAndRotation) {
    struct Row {
        const char* name;
        Vec3 scale;
        Quat rotation;
        Vec3 size;  ///< expected world size
    };
    const std::vector<Row> rows = {
        {"plain", {1, 1, 1}, {}, {1, 2, 3}},
        {"scaled", {2, 1, 0.5f}, {}, {2, 2, 1.5f}},
        {"turned about up", {1, 1, 1}, Quat::angleAxis(90, Vec3::up()), {3, 2, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        Node& node = sim.engine.createNode("box");
        node.setPosition({1, 2, 3});
        node.setLocalScale(row.scale);
        node.setRotation(row.rotation);
        auto& box = node.addComponent<BoxCollider>();
        box.setSize({1, 2, 3});
        const Bounds bounds = box.bounds();
        EXPECT_NEAR(Vec3::distance(bounds.center, {1, 2, 3}), 0.0f, 1e-4f);
        EXPECT_NEAR(Vec3::distance(bounds.size(), row.size), 0.0f, 1e-3f);
    }
}

TEST(Collider, OutOfTheWorldHasNoBoundsAndNoBody) {
    SimTestContext sim;
    RigidBody& body = sim.createBox("box", {0, 0, 0});
    auto& box = *body.node().getComponent<BoxCollider>();
    EXPECT_EQ(box.attachedRigidBody(), &body);
    box.setEnabled(false);
    EXPECT_EQ(box.attachedRigidBody(), nullptr);
    EXPECT_NEAR(box.bounds().size().magnitude(), 0.0f, 1e-6f);
}

// Colliders come and go at run time: the body rests while it has one and falls through when it has none.
TEST(Collider, AddingDisablingAndResizingAtRunTime) {
    SimTestContext sim;
    sim.createGround();
    Node& node = sim.engine.createNode("crate");
    node.setPosition({0, 1, 0});
    auto& body = node.addComponent<RigidBody>();
    sim.step();
    auto& box = node.addComponent<BoxCollider>();
    sim.simulate(1.5f);
    EXPECT_NEAR(body.position().y, 0.5f, 0.02f);
    box.setSize({2, 2, 2});
    sim.simulate(1.0f);
    EXPECT_NEAR(body.position().y, 1.0f, 0.02f);
    box.setEnabled(false);
    sim.simulate(1.0f);
    EXPECT_LT(body.position().y, -1.0f);
}

TEST(Collider, ConvexMeshRestsOnItsHullAndRefusesBadMeshes) {
    SimTestContext sim;
    sim.createGround();
    auto pyramid = std::make_shared<CollisionMesh>();
    pyramid->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}};
    Node& node = sim.engine.createNode("pyramid");
    node.setPosition({0, 2, 0});
    auto& mesh = node.addComponent<MeshCollider>();
    EXPECT_TRUE(mesh.setMesh(pyramid));
    auto& body = node.addComponent<RigidBody>();
    sim.simulate(2.0f);
    EXPECT_NEAR(body.position().y, 0.0f, 0.02f);  // its base lies on the ground

    auto broken = std::make_shared<CollisionMesh>(*pyramid);
    broken->triangles = {0, 1, 7};
    EXPECT_FALSE(mesh.setMesh(broken));
    EXPECT_EQ(mesh.mesh(), pyramid);
}

/// A tetrahedron on a flat base at y = 0 spanning x −1…3, y 0…1, z −0.5…2 (centre (1, 0.5, 0.75), size
/// (4, 1, 2.5)), with one triangle in each of two sub-meshes.
std::shared_ptr<Mesh> offsetMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{-1, 0, -0.5f}, {3, 0, -0.5f}, {1, 1, 0.5f}, {1, 0, 2}});
    mesh->setSubMeshCount(2);
    mesh->setTriangles({0, 1, 2}, 0);
    mesh->setTriangles({0, 2, 3}, 1);
    return mesh;
}

// A box or sphere added next to a mesh fits the mesh's local bounds, except what was set explicitly; without a
// mesh (or when the mesh comes later) it keeps its defaults.
TEST(Collider, BoxAndSphereFitTheMeshOfTheirNode) {
    enum class Setup { MeshFirst, NoFilter, FilterWithoutMesh, MeshAfter, SetAfterwards };
    struct Row {
        const char* name;
        Setup setup;
        Vec3 boxCenter;
        Vec3 boxSize;
        Vec3 sphereCenter;
        float sphereRadius;
    };
    const std::vector<Row> rows = {
        {"fitted to the bounds", Setup::MeshFirst, {1, 0.5f, 0.75f}, {4, 1, 2.5f}, {1, 0.5f, 0.75f}, 2.0f},
        {"no mesh filter", Setup::NoFilter, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0.5f},
        {"filter without a mesh", Setup::FilterWithoutMesh, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0.5f},
        {"mesh given after the collider", Setup::MeshAfter, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0.5f},
        // Set after the fit: the given values win, the others stay fitted.
        {"size and radius set afterwards", Setup::SetAfterwards, {1, 0.5f, 0.75f}, {2, 2, 2}, {1, 0.5f, 0.75f}, 0.3f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        Node& node = sim.engine.createNode("hull");
        node.setPosition({10, 20, 30});
        if (row.setup != Setup::NoFilter) {
            auto& filter = node.addComponent<MeshFilter>();
            if (row.setup != Setup::FilterWithoutMesh && row.setup != Setup::MeshAfter)
                filter.setSharedMesh(offsetMesh());
        }
        auto& box = node.addComponent<BoxCollider>();
        auto& sphere = node.addComponent<SphereCollider>();
        if (row.setup == Setup::MeshAfter) node.getComponent<MeshFilter>()->setSharedMesh(offsetMesh());
        if (row.setup == Setup::SetAfterwards) {
            box.setSize({2, 2, 2});
            sphere.setRadius(0.3f);
        }
        EXPECT_NEAR(Vec3::distance(box.center(), row.boxCenter), 0.0f, 1e-6f);
        EXPECT_NEAR(Vec3::distance(box.size(), row.boxSize), 0.0f, 1e-6f);
        EXPECT_NEAR(Vec3::distance(sphere.center(), row.sphereCenter), 0.0f, 1e-6f);
        EXPECT_NEAR(sphere.radius(), row.sphereRadius, 1e-6f);
        // The shape in the world is built from those values.
        const Bounds world = box.bounds();
        EXPECT_NEAR(Vec3::distance(world.center, Vec3(10, 20, 30) + row.boxCenter), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::distance(world.size(), row.boxSize), 0.0f, 0.02f);
    }
}

// A copy keeps the collider's values instead of fitting them again.
TEST(Collider, CopiedColliderKeepsItsSizeNextToAMesh) {
    SimTestContext sim;
    Node& node = sim.engine.createNode("hull");
    node.addComponent<MeshFilter>().setSharedMesh(offsetMesh());
    node.addComponent<BoxCollider>().setSize({0.2f, 0.3f, 0.4f});
    Node& copy = sim.engine.instantiate(node);
    const auto* box = copy.getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(Vec3::distance(box->size(), {0.2f, 0.3f, 0.4f}), 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3::distance(box->center(), {1, 0.5f, 0.75f}), 0.0f, 1e-6f);
}

// Without a mesh of its own a mesh collider takes its node's mesh as soon as it is added: every vertex and
// the triangles of all sub-meshes, with its bounds right at once. One with a mesh keeps it.
TEST(Collider, MeshColliderTakesTheMeshOfItsNodeWhenAdded) {
    SimTestContext sim;
    sim.createGround();
    Node& node = sim.engine.createNode("hull");
    node.setPosition({0, 3, 0});
    node.addComponent<MeshFilter>().setSharedMesh(offsetMesh());
    auto& collider = node.addComponent<MeshCollider>();
    auto& body = node.addComponent<RigidBody>();
    ASSERT_NE(collider.mesh(), nullptr);
    EXPECT_EQ(collider.mesh()->vertices.size(), 4u);
    EXPECT_EQ(collider.mesh()->triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    const Bounds bounds = collider.bounds();
    EXPECT_NEAR(Vec3::distance(bounds.min(), {-1, 3, -0.5f}), 0.0f, 0.1f);  // Bullet's margin
    EXPECT_NEAR(Vec3::distance(bounds.max(), {3, 4, 2}), 0.0f, 0.1f);
    sim.simulate(2.0f);
    EXPECT_NEAR(body.position().y, 0.0f, 0.02f);  // the hull's base (y = 0) lies on the ground

    auto own = std::make_shared<CollisionMesh>();
    own->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Node& other = sim.engine.createNode("other");
    other.addComponent<MeshFilter>().setSharedMesh(offsetMesh());
    auto& kept = other.addComponent<MeshCollider>();
    kept.setMesh(own);
    sim.step();
    EXPECT_EQ(kept.mesh(), own);
}

// A node carrying colliders that moves to another parent takes them to the body of its new ancestor, or to
// none, where it now is in the world.
TEST(Collider, ReparentedCollidersJoinTheBodyOfTheirNewAncestor) {
    enum class Place { Scenery, BodyA, BodyB, Root };
    struct Row {
        const char* name;
        Place from;
        Place to;
    };
    const std::vector<Row> rows = {
        {"scenery to a body", Place::Scenery, Place::BodyA},   {"one body to another", Place::BodyA, Place::BodyB},
        {"body to the scenery", Place::BodyA, Place::Scenery}, {"body to a root of its own", Place::BodyA, Place::Root},
        {"root into a body", Place::Root, Place::BodyB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimTestContext sim;
        sim.world.setGravity(Vec3::zero());
        Node& scenery = sim.engine.createNode("scenery");
        scenery.setPosition({-10, 0, 0});
        RigidBody& a = sim.createBox("A", {0, 5, 0});
        RigidBody& b = sim.createBox("B", {10, 5, 0});
        b.node().setRotation(Quat::angleAxis(90, Vec3::up()));
        const auto parentOf = [&](Place place) -> Node* {
            switch (place) {
                case Place::Scenery:
                    return &scenery;
                case Place::BodyA:
                    return &a.node();
                case Place::BodyB:
                    return &b.node();
                case Place::Root:
                    return nullptr;
            }
            return nullptr;
        };
        const auto bodyOf = [&](Place place) -> RigidBody* {
            return place == Place::BodyA ? &a : place == Place::BodyB ? &b : nullptr;
        };
        Node& part = sim.engine.createNode("part", parentOf(row.from));
        part.setLocalPosition({0, 3, 0});
        Node& tip = sim.engine.createNode("tip", &part);
        tip.setLocalPosition({1, 0, 0});
        auto& collider = tip.addComponent<SphereCollider>();
        collider.setRadius(0.25f);
        sim.step();
        ASSERT_EQ(collider.attachedRigidBody(), bodyOf(row.from));

        part.setParent(parentOf(row.to), false);
        EXPECT_EQ(collider.attachedRigidBody(), bodyOf(row.to));
        const Vec3 centre = tip.position();
        const auto hit = sim.world.raycast(centre + Vec3(0, 10, 0), {0, -1, 0});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider.get(), &collider);
        EXPECT_EQ(hit->body.get(), bodyOf(row.to));
        EXPECT_NEAR(hit->distance, 9.75f, 1e-3f);
        sim.step();
        EXPECT_NEAR(Vec3::distance(tip.position(), centre), 0.0f, 1e-4f);
        EXPECT_EQ(hitName(sim.world.raycast(centre + Vec3(0, 10, 0), {0, -1, 0})), "tip");
    }
}

}  // namespace
}  // namespace rcsim::platform::test
