// The test plane built from its files, launched level with the throttle idle high over nothing: it
// settles into a steady, shallow glide at a glider's speed in which its lifting surfaces carry its
// weight (its wing is set a few degrees nose-up against the tailplane). Held through an input hub, its
// elevator follows the stick both ways and pitches the plane the way the stick points.

#include "aero/PhysicsWing.h"
#include "model/ModelControl.h"
#include "platform/physics/RigidBody.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "../model/TestPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

namespace rcsim {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kLaunchSpeed = 12;     ///< m/s, level along the nose
constexpr float kLaunchHeight = 3000;  ///< m: room for the whole glide, no ground in the scene
constexpr float kSettle = 40;          ///< s before the glide is measured
constexpr float kMeasure = 10;         ///< s of the measured glide
constexpr float kMaxGlideAngle = 15;   ///< degrees below the horizon: steeper is a dive, not a glide
constexpr float kMinGlideSpeed = 6;    ///< m/s: a glider's band for a 1.1 kg, 1.5 m span model
constexpr float kMaxGlideSpeed = 18;
constexpr float kRadToDeg = 57.29578f;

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

    /// The plane's surface of that name; null when it has none.
    const PhysicsWing* surface(std::string_view name) const {
        if (plane.controller == nullptr || !plane.controller->wings) return nullptr;
        for (const auto& handle : *plane.controller->wings)
            if (const PhysicsWing* wing = handle.get(); wing != nullptr && wing->name() == name) return wing;
        return nullptr;
    }

    test::TestPlane plane;
};

/// The glide with an input hub on the model (stick mode 2: the elevator on the right stick's vertical,
/// the throttle on the left's) and full stick travel (skill level 3).
struct Flight : Glide {
    static constexpr int kElevatorStick = 2;
    static constexpr int kThrottleStick = 3;

    explicit Flight(pf::Engine& engine)
        : Glide(engine), engine(engine), hub(engine.createNode("Controller2").addComponent<Controller>()) {
        Controller::shared.reset();
        hub.cd = std::make_shared<ControlerData>();
        if (plane.controller == nullptr) return;
        plane.controller->ctl = hub.handle<Controller>();
        plane.controller->curSkill = 3;
    }
    ~Flight() { Controller::shared.reset(); }
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    /// The start-up frame: the surfaces measure their meshes, the hub starts with every stick at -1;
    /// then the sticks are centred and the throttle idles.
    void start() {
        engine.runFrame(0);
        for (int stick = 1; stick <= 4; ++stick) hub.setAxis(stick, 0);
        hub.setAxis(kThrottleStick, -1);
    }

    pf::Engine& engine;
    Controller& hub;
};

/// Degrees the elevator's trailing edge stands up from the tailplane's plane (negative: down).
float elevatorUp(const PhysicsWing& elevator, const PhysicsWing& tailplane) {
    const pf::Vec3 chord = tailplane.node().inverseTransformDirection(elevator.node().forward());
    return std::atan2(-chord.y, chord.z) * kRadToDeg;
}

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
    // A glide, not a dive: a shallow path at a glider's speed.
    const pf::Vec3 v = body->velocity();
    const float pathAngle = std::atan2(-v.y, std::hypot(v.x, v.z)) * kRadToDeg;
    EXPECT_GT(pathAngle, 0) << "it sinks";
    EXPECT_LT(pathAngle, kMaxGlideAngle);
    EXPECT_GT(slowest, kMinGlideSpeed);
    EXPECT_LT(fastest, kMaxGlideSpeed);
    // The mean surface force holds the weight up: straight up and as large, within 5 %.
    EXPECT_NEAR(force.y, weight, 0.05f * weight);
    EXPECT_NEAR(std::hypot(force.x, force.z), 0, 0.05f * weight);
    EXPECT_GT(root.position().y, 0);
}

// The elevator stick turns the elevator about its hinge both ways, as far as the servo's link allows
// (22.5 degrees at full stick), through the hub's response curve; stick forward puts the trailing edge
// down.
TEST(GlideScenario, TheElevatorFollowsTheStickBothWays) {
    pf::Engine engine;
    Flight flight(engine);
    ASSERT_NE(flight.plane.controller, nullptr);
    const PhysicsWing* elevator = flight.surface("Elevator");
    const PhysicsWing* tailplane = flight.surface("Tailplane");
    ASSERT_NE(elevator, nullptr);
    ASSERT_NE(tailplane, nullptr);
    flight.plane.root->setPosition({0, kLaunchHeight, 0});
    const float dt = engine.time().fixedDeltaTime();
    flight.start();

    constexpr float kFullUp = 22.5f;  ///< degrees at full back stick
    for (float stick : {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 0.0f}) {
        flight.hub.setAxis(Flight::kElevatorStick, stick);
        for (int i = 0; i < static_cast<int>(0.5f / dt); ++i) engine.runFrame(dt);  // the servo gets there
        const float expected = -kFullUp * Controller::calcExpo(flight.hub.expo, stick);
        EXPECT_NEAR(elevatorUp(*elevator, *tailplane), expected, 0.2f) << "stick " << stick;
    }
}

// Launched level at a glider's speed with the elevator held, the plane's nose rises with back stick and
// drops with forward stick, against the same launch with the stick centred.
TEST(GlideScenario, TheElevatorPitchesThePlaneTheWayTheStickPoints) {
    constexpr float kHold = 0.6f;  ///< s the stick is held
    const std::array<float, 3> sticks = {-1, 0, 1};
    std::array<float, 3> nose{};  // the nose's height over the horizon at the end, as sin(pitch)
    for (std::size_t k = 0; k < sticks.size(); ++k) {
        pf::Engine engine;
        Flight flight(engine);
        ASSERT_NE(flight.plane.controller, nullptr);
        pf::RigidBody* body = flight.plane.controller->body.get();
        ASSERT_NE(body, nullptr);
        pf::Node& root = *flight.plane.root;
        root.setPosition({0, kLaunchHeight, 0});
        const float dt = engine.time().fixedDeltaTime();
        flight.start();
        flight.hub.setAxis(Flight::kElevatorStick, sticks[k]);
        body->setVelocity(root.forward() * kLaunchSpeed);
        for (int i = 0; i < static_cast<int>(kHold / dt); ++i) engine.runFrame(dt);
        nose[k] = root.forward().y;
    }
    const float margin = std::sin(5 / kRadToDeg);
    EXPECT_GT(nose[0], nose[1] + margin) << "back stick raises the nose";
    EXPECT_LT(nose[2], nose[1] - margin) << "forward stick drops the nose";
}

}  // namespace
}  // namespace rcsim
