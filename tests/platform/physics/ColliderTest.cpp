#include "SimTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim::platform::test {
namespace {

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

}  // namespace
}  // namespace rcsim::platform::test
