// The test plane built from its files, launched level with the throttle idle high over nothing: it
// settles into a steady glide in which its lifting surfaces carry its weight. Its surfaces all sit at
// zero incidence and lift at their centres, so it trims at a fraction of a degree: the glide is steep
// (about 60 degrees down at about 31 m/s), but steady.

#include "aero/PhysicsWing.h"
#include "model/ModelControl.h"
#include "platform/physics/RigidBody.h"

#include "../model/TestPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rcsim {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kLaunchSpeed = 12;     ///< m/s, level along the nose
constexpr float kLaunchHeight = 3000;  ///< m: room for the whole glide, no ground in the scene
constexpr float kSettle = 40;          ///< s before the glide is measured
constexpr float kMeasure = 10;         ///< s of the measured glide

struct Glide {
    explicit Glide(pf::Engine& engine) : plane(engine) {
        engine.setHeadless(true);
        plane.build(engine);
    }

    /// The force of every lifting surface in the step just run (N, world): each keeps a tenth of it.
    pf::Vec3 surfaceForce() const {
        pf::Vec3 sum;
        if (!plane.controller->wings) return sum;
        for (const auto& handle : *plane.controller->wings)
            if (const PhysicsWing* wing = handle.get()) sum = sum + (wing->worldLiftVect + wing->worldDragVect) * 10.0f;
        return sum;
    }

    test::TestPlane plane;
};

TEST(GlideScenario, TheTestPlaneSettlesIntoASteadyGlideCarriedByItsSurfaces) {
    pf::Engine engine;
    Glide glide(engine);
    ModelControl* model = glide.plane.controller;
    ASSERT_NE(model, nullptr);
    pf::RigidBody* body = model->body.get();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(model->wings && !model->wings->empty());

    pf::Node& root = *glide.plane.root;
    root.setPosition({0, kLaunchHeight, 0});
    const float dt = engine.time().fixedDeltaTime();
    engine.runFrame(0);  // start-up: the surfaces measure their meshes
    body->setVelocity(root.forward() * kLaunchSpeed);
    for (int i = 0; i < static_cast<int>(kSettle / dt); ++i) engine.runFrame(dt);

    float slowest = body->velocity().magnitude();
    float fastest = slowest;
    pf::Vec3 force;
    const int steps = static_cast<int>(kMeasure / dt);
    for (int i = 0; i < steps; ++i) {
        engine.runFrame(dt);
        const float speed = body->velocity().magnitude();
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
        force = force + glide.surfaceForce();
    }
    force = force / static_cast<float>(steps);
    const float weight = body->mass() * kGravity;
    EXPECT_GT(slowest, 1);  // it flies, it has not stopped or fallen to the ground
    EXPECT_LE(fastest - slowest, 0.02f * slowest) << "speed between " << slowest << " and " << fastest;
    // The mean surface force holds the weight up: straight up and as large, within 5 %.
    EXPECT_NEAR(force.y, weight, 0.05f * weight);
    EXPECT_NEAR(std::hypot(force.x, force.z), 0, 0.05f * weight);
    EXPECT_GT(root.position().y, 0);
}

}  // namespace
}  // namespace rcsim
