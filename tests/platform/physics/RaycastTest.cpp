#include "SimTestContext.h"

#include "platform/math/Ray.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace rcsim::platform::test {
namespace {

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

// Ground on layer 0; a unit box on layer 5 standing on it at the origin; a trigger box on layer 6 at
// x = 4; a body at x = -4 whose sphere sits on a child node ("arm") that a servo could move.
class RaycastScene : public ::testing::Test {
protected:
    void SetUp() override {
        sim.createGround();
        Node& box = sim.engine.createNode("box");
        box.setLayer(5);
        box.setPosition({0, 0.5f, 0});
        box.addComponent<BoxCollider>();
        Node& trigger = sim.engine.createNode("trigger");
        trigger.setLayer(6);
        trigger.setPosition({4, 1, 0});
        trigger.addComponent<BoxCollider>().setTrigger(true);
        body = &sim.createBox("body", {-4, 3, 0}, {0.2f, 0.2f, 0.2f});
        body->setKinematic(true);
        arm = &sim.engine.createNode("arm", &body->node());
        arm->addComponent<SphereCollider>().setRadius(0.5f);
    }

    SimTestContext sim;
    RigidBody* body = nullptr;
    Node* arm = nullptr;
};

TEST_F(RaycastScene, FindsTheClosestColliderByTheEnginesRules) {
    struct Row {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        LayerMask mask;
        const char* hitNode;  ///< null: no hit
        float distance;
    };
    const std::vector<Row> rows = {
        {"ground from above", {10, 5, 0}, {0, -2, 0}, kUnlimited, PhysicsWorld::kAllLayers, "Ground", 5.0f},
        {"box on top", {0, 5, 0}, {0, -1, 0}, kUnlimited, PhysicsWorld::kAllLayers, "box", 4.0f},
        {"mask without the box's layer", {0, 5, 0}, {0, -1, 0}, kUnlimited, ~(LayerMask{1} << 5), "Ground", 5.0f},
        {"mask with nothing", {0, 5, 0}, {0, -1, 0}, kUnlimited, 0, nullptr, 0.0f},
        {"trigger is hit", {4, 5, 0}, {0, -1, 0}, kUnlimited, PhysicsWorld::kAllLayers, "trigger", 3.5f},
        {"start inside the box", {0, 0.5f, 0}, {0, -1, 0}, kUnlimited, PhysicsWorld::kAllLayers, "Ground", 0.5f},
        {"start inside, going up", {0, 0.5f, 0}, {0, 1, 0}, kUnlimited, PhysicsWorld::kAllLayers, nullptr, 0.0f},
        {"max distance short of the box", {0, 5, 0}, {0, -1, 0}, 3.9f, PhysicsWorld::kAllLayers, nullptr, 0.0f},
        {"max distance just past the box", {0, 5, 0}, {0, -1, 0}, 4.1f, PhysicsWorld::kAllLayers, "box", 4.0f},
        {"unlimited from far away", {20, 3000, 0}, {0, -1, 0}, kUnlimited, PhysicsWorld::kAllLayers, "Ground", 3000.0f},
        {"sideways into the compound child", {-10, 3, 0}, {1, 0, 0}, kUnlimited, PhysicsWorld::kAllLayers, "arm", 5.5f},
        {"zero direction", {0, 5, 0}, {0, 0, 0}, kUnlimited, PhysicsWorld::kAllLayers, nullptr, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto hit = sim.world.raycast(row.origin, row.direction, row.maxDistance, row.mask);
        if (row.hitNode == nullptr) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        ASSERT_TRUE(hit->node);
        EXPECT_EQ(hit->node->name(), row.hitNode);
        EXPECT_NEAR(hit->distance, row.distance, row.distance * 1e-5f + 2e-3f);
        EXPECT_NEAR(Vec3::distance(hit->point, row.origin + row.direction.normalized() * hit->distance), 0.0f, 1e-3f);
        EXPECT_NEAR(Vec3::dot(hit->normal, row.direction.normalized()), -1.0f, 1e-3f);
    }
}

TEST_F(RaycastScene, ReportsColliderNodeAndBody) {
    const auto hit = Physics::raycast(sim.engine, {-10, 3, 0}, {1, 0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider.get(), arm->getComponent<Collider>());
    EXPECT_EQ(hit->node.get(), arm);
    EXPECT_EQ(hit->body.get(), body);
    const auto ground = Physics::raycast(sim.engine, {10, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(ground.has_value());
    EXPECT_FALSE(ground->body);
}

// The arm moves between steps (as a servo does in update): the next ray, and the next step, see it there.
TEST_F(RaycastScene, CompoundChildMovedByItsNodeIsHitWhereItIsNow) {
    sim.step();
    arm->setLocalPosition({0, 2, 0});
    const auto moved = sim.world.raycast({-10, 5, 0}, {1, 0, 0});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->node.get(), arm);
    EXPECT_NEAR(moved->distance, 5.5f, 1e-3f);
    EXPECT_FALSE(sim.world.raycast({-10, 3.3f, 0}, {1, 0, 0}, 8.0f).has_value());  // above the body's own box
    sim.step();
    const auto afterStep = sim.world.raycast({-4, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(afterStep.has_value());
    EXPECT_NEAR(afterStep->point.y, 5.5f, 1e-3f);
}

// A body whose colliders lie on different layers: a ray whose mask holds any of them must still see
// that one (the mask drops whole bodies before the narrow phase only when none of its colliders is in it).
TEST_F(RaycastScene, ABodyIsSkippedOnlyWhenNoneOfItsCollidersIsInTheMask) {
    body->node().setLayer(3);
    arm->setLayer(7);
    arm->setLocalPosition({0, 2, 0});
    sim.step();
    struct Row {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        LayerMask mask;
        const char* hitNode;  ///< null: no hit
        float distance;
    };
    const Vec3 across(1, 0, 0), down(0, -1, 0);
    const LayerMask layer3 = LayerMask{1} << 3, layer7 = LayerMask{1} << 7;
    const std::vector<Row> rows = {
        {"the arm's layer only: the arm", {-10, 5, 0}, across, layer7, "arm", 5.5f},
        {"the body's layer only: not the arm", {-10, 5, 0}, across, layer3, nullptr, 0.0f},
        {"the body's layer only: its own box", {-10, 3, 0}, across, layer3, "body", 5.9f},
        {"the arm's layer only: not the box", {-10, 3, 0}, across, layer7, nullptr, 0.0f},
        {"neither layer: down to the ground", {-4, 10, 0}, down, ~(layer3 | layer7), "Ground", 10.0f},
        {"both layers: the arm above the box", {-4, 10, 0}, down, layer3 | layer7, "arm", 4.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto hit = sim.world.raycast(row.origin, row.direction, 20.0f, row.mask);
        if (row.hitNode == nullptr) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        ASSERT_TRUE(hit->node);
        EXPECT_EQ(hit->node->name(), row.hitNode);
        EXPECT_NEAR(hit->distance, row.distance, 2e-3f);
    }
}

TEST_F(RaycastScene, RayAgainstOneColliderIgnoresTheOthersAndItsInside) {
    auto& box = *sim.engine.find("box")->getComponent<Collider>();
    const auto outside = box.raycast(Ray({0, 0.5f, -5}, {0, 0, 1}));
    ASSERT_TRUE(outside.has_value());
    EXPECT_NEAR(outside->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(outside->normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(box.raycast(Ray({0, 0.5f, 0}, {0, 0, 1})).has_value());
    EXPECT_FALSE(box.raycast(Ray({0, 0.5f, -5}, {0, 0, 1}), 4.0f).has_value());
    // The ground under the box does not count for the box alone.
    EXPECT_FALSE(box.raycast(Ray({3, 5, 0}, {0, -1, 0})).has_value());
}

TEST(ColliderRaycast, AShortRayStartingJustOutsideAColliderHitsIt) {
    struct Row {
        const char* what;
        bool sphere;
        float gap;  ///< m between the ray's start and the surface
    };
    // Bullet pads its shapes by a margin of a few centimetres; a ray starting inside the padding must still
    // meet the surface itself.
    const std::vector<Row> rows = {
        {"box, far", false, 0.5f},     {"box, 5 cm", false, 0.05f},  {"box, 5 mm", false, 0.005f},
        {"box, 0.1 mm", false, 1e-4f}, {"ball, 5 mm", true, 0.005f}, {"ball, far", true, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        Node& node = sim.engine.createNode("shape");
        node.setPosition({1, 2, 3});
        Collider* collider = nullptr;
        if (row.sphere) {
            auto& ball = node.addComponent<SphereCollider>();
            ball.setRadius(0.5f);
            collider = &ball;
        } else {
            auto& box = node.addComponent<BoxCollider>();
            box.setSize({1, 0.2f, 1});
            collider = &box;
        }
        const float half = row.sphere ? 0.5f : 0.1f;
        const float length = 2 * row.gap + 0.1f;
        // From below, up; and from above, down, 0.2 m off the centre line.
        const auto up = collider->raycast(Ray({1.2f, 2 - half - row.gap, 3}, {0, 1, 0}), length);
        const auto down = collider->raycast(Ray({1.2f, 2 + half + row.gap, 3}, {0, -1, 0}), length);
        const float sag = row.sphere ? 0.5f - std::sqrt(0.25f - 0.04f) : 0.0f;  // the ball's face off the pole
        ASSERT_TRUE(up.has_value());
        ASSERT_TRUE(down.has_value());
        // Bullet meets curved faces only to a few millimetres.
        const float tolerance = row.sphere ? 3e-3f : 2e-4f;
        EXPECT_NEAR(up->distance, row.gap + sag, tolerance);
        EXPECT_NEAR(down->distance, row.gap + sag, tolerance);
        if (!row.sphere) {
            EXPECT_NEAR(up->normal.y, -1.0f, 1e-3f);
        }
    }
}

}  // namespace
}  // namespace rcsim::platform::test

namespace rcsim::platform::test {
namespace {

// A wheel's or a float's ray starts just above the face it looks for, often within the box's collision
// margin; from anywhere the distance to a box face is exact, as it is for a mesh.
TEST_F(RaycastScene, MeetsABoxFaceExactlyFromAnyHeightAboveIt) {
    for (const float height : {0.001f, 0.01f, 0.03f, 0.05f, 0.3f, 2.0f, 40.0f}) {
        for (const float x : {0.0f, 0.21f, -0.37f, 0.45f}) {
            SCOPED_TRACE(testing::Message() << "height " << height << " x " << x);
            const auto hit = sim.world.raycast({x, 1.0f + height, 0.1f}, {0, -1, 0}, 50.0f, LayerMask{1} << 5);
            if (!hit) {
                ADD_FAILURE() << "missed";
                continue;
            }
            EXPECT_NEAR(hit->distance, height, 1e-4f);
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
        }
    }
}

TEST(WorldRaycast, MeetsATurnedScaledBoxWhereTheColliderOwnTestMeetsIt) {
    // The world query meets boxes by its own slab test; a collider's own ray test goes through Bullet's
    // convex cast. Both must find the same face, distance and normal on a box turned about two axes,
    // scaled and off its node's centre, from every side and at grazing angles.
    SimTestContext sim;
    Node& node = sim.engine.createNode("turned");
    node.setPosition({1, 2, -1});
    node.setRotation(Quat::euler(25, 40, -10));
    node.setLocalScale({2, 0.5f, 1.5f});
    auto& box = node.addComponent<BoxCollider>();
    box.setSize({1, 0.8f, 1.2f});
    box.setCenter({0.2f, 0, -0.1f});
    // Rays from all round at points on or near the box (in its node's frame), and two aimed beside it.
    struct Row {
        Vec3 from;    ///< world offset from the box's centre
        Vec3 target;  ///< node-local point aimed at
        bool hits;
    };
    const std::vector<Row> rows = {
        {{0, 6, 0}, {0.2f, 0, -0.1f}, true},  {{0, -6, 0}, {0.4f, 0.3f, 0.2f}, true},
        {{-7, 0, 0}, {0.2f, 0, -0.1f}, true}, {{7, 0.3f, 0.4f}, {0, -0.2f, 0}, true},
        {{0, 0, -8}, {0.3f, 0.1f, 0}, true},  {{0.3f, -0.4f, 8}, {0.1f, 0, -0.2f}, true},
        {{-5, 5, 5}, {0.2f, 0, -0.1f}, true}, {{5, -4, -5}, {0.6f, 0.35f, 0.4f}, true},
        {{0, 6, 0}, {3, 0, 0}, false},        {{-6, 2, 0}, {0, 3, 0}, false},
    };
    const Vec3 centre = node.transformPoint(box.center());
    for (const Row& row : rows) {
        const Vec3 from = centre + row.from;
        const Ray ray(from, node.transformPoint(row.target) - from);
        SCOPED_TRACE(testing::Message() << "from " << row.from.x << " " << row.from.y << " " << row.from.z);
        const auto reference = box.raycast(ray, 50.0f);
        const auto hit = sim.world.raycast(ray.origin(), ray.direction(), 50.0f);
        ASSERT_EQ(reference.has_value(), row.hits);
        ASSERT_EQ(hit.has_value(), row.hits);
        if (!hit) continue;
        EXPECT_EQ(hit->node->name(), "turned");
        EXPECT_NEAR(hit->distance, reference->distance, 2e-3f);  // the convex cast's own precision
        EXPECT_NEAR(Vec3::dot(hit->normal, reference->normal), 1.0f, 1e-4f);
        // The hit lies on the box's surface: on one face's plane, inside the other two extents.
        const Vec3 local = node.inverseTransformPoint(hit->point) - box.center();
        const Vec3 half = box.size() * 0.5f;
        const Vec3 out(std::fabs(local.x) - half.x, std::fabs(local.y) - half.y, std::fabs(local.z) - half.z);
        EXPECT_NEAR(std::max({out.x, out.y, out.z}), 0.0f, 1e-4f);
    }
    EXPECT_FALSE(sim.world.raycast(centre + Vec3(0, 6, 0), {0, 1, 0}, 50.0f).has_value()) << "the box lies behind";
}

}  // namespace
}  // namespace rcsim::platform::test
