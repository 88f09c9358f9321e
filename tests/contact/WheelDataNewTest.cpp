/*
 * Checks how WheelDataNew ties the nodes of one wheel corner together and drives its
 * UniversalWheel. Corner builds a small model with the nodes and keys a test asks for, rig() makes
 * the object for corner "W", and init() must then return 0 before the collider is bound. After
 * that, setSteerAngle turns the collider node, UpdateWheel sets the suspension from the
 * controller's channels, and setTargetSpeed turns pedal and wheel speed into torque, brake and
 * friction. Results are read from the UniversalWheel and the nodes, which the rig shares with the
 * corner.
 */
#include "contact/WheelDataNew.h"

#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/math/Quat.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using Lines = std::vector<std::string>;

constexpr float kRadius = 0.05f;
// Default spring and damper grow with this mass: 40 × 2 = 80 and 4 × 2 = 8.
constexpr float kCarMass = 2.0f;

// Which nodes of one corner the model carries.
struct Tree {
    // Without it the node still exists but is called "fmodel", so the rest of the tree keeps its
    // parent and only the lookup by name fails.
    bool body = true;
    bool wheel = true;
    bool col = true;
    bool raycastWheel = true;
    bool sph = true;
};

// A model root with its body and controller and one corner "W" as a wheel part leaves it; the car
// section holds lines.
struct Corner {
    explicit Corner(const Tree& tree = {}, const Lines& lines = {}) {
        engine.addModule<pf::PhysicsWorld>();
        root = &engine.createNode("Model");
        body = &root->addComponent<pf::RigidBody>();
        mc = &root->addComponent<ModelControl>();
        mc->model = root->handle();
        // The keys only count inside the section's begin and end lines; getComponentPR below
        // fetches that section from the loaded parameters.
        Lines text = {"#begin control.car"};
        text.insert(text.end(), lines.begin(), lines.end());
        text.emplace_back("#end control.car");
        mc->mParams.loadParams(text);
        section = mc->mParams.getComponentPR("control", "car");
        pf::Node& bodyNode = engine.createNode(tree.body ? "body" : "fmodel", root);
        pf::Node& pivot = engine.createNode("W-col1", &bodyNode);
        if (tree.wheel) wheel = &engine.createNode("W", &engine.createNode("W_rot", &bodyNode));
        if (tree.col) {
            col = &engine.createNode("W-col", &pivot);
            // The starting yaw as the wheel part leaves it, so that init() has a turn to replace.
            col->setLocalRotation(pf::Quat::euler(0, 90, 0));
            if (tree.raycastWheel) {
                uw = &col->addComponent<UniversalWheel>();
                uw->radius = kRadius;
            }
        }
        if (tree.sph) sph = &engine.createNode("W-sph", &bodyNode);
    }

    // Hands over pointers into this corner, so the corner must outlive the rig.
    WheelDataNew rig(const std::string& prefix = "") { return WheelDataNew(true, "W", prefix, mc, section, kCarMass); }

    pf::Engine engine;
    pf::Node* root = nullptr;
    pf::RigidBody* body = nullptr;
    ModelControl* mc = nullptr;
    ParamsRecord* section = nullptr;
    pf::Node* wheel = nullptr;
    pf::Node* col = nullptr;
    pf::Node* sph = nullptr;
    UniversalWheel* uw = nullptr;
};

TEST(WheelDataNew, EachMissingNodeGivesItsCodeAndNothingIsBound) {
    struct Row {
        const char* what;
        Tree tree;
        float code;
    };
    const std::vector<Row> rows = {
        {"complete", {}, 0},
        {"no -sph node (tolerated)", {.sph = false}, 0},
        {"no body node", {.body = false}, WheelDataNew::kNoBodyOrWheel},
        {"no visible wheel", {.wheel = false}, WheelDataNew::kNoBodyOrWheel},
        {"no -col node", {.col = false}, WheelDataNew::kNoCollider},
        {"no raycast wheel", {.raycastWheel = false}, WheelDataNew::kNoRaycastWheel},
    };
    for (const Row& row : rows) {
        Corner corner(row.tree);
        WheelDataNew rig = corner.rig();
        SCOPED_TRACE(row.what);
        EXPECT_EQ(rig.init(), row.code);
        EXPECT_EQ(rig.getCol() != nullptr, row.code == 0);
        // A missing raycast wheel is found last: the visible wheel and the sphere are bound by
        // then, while the collider is not. The other codes leave all three unbound.
        EXPECT_EQ(rig.getWheel() != nullptr, row.code == 0 || row.code == WheelDataNew::kNoRaycastWheel);
        EXPECT_EQ(rig.spObject.get() != nullptr,
                  row.tree.sph && (row.code == 0 || row.code == WheelDataNew::kNoRaycastWheel));
        // A rig without raycast wheel takes the car's calls without effect.
        rig.setTargetSpeed(1, 20, 5, 100, 0);
        rig.setMotorTorque(3);
        rig.UpdateWheel();
        rig.setSteerAngle(10);
    }
    // With neither controller nor section there is no model to search, which gives the same code
    // as a missing body.
    WheelDataNew orphan(false, "W", "", nullptr, nullptr, 1);
    EXPECT_EQ(orphan.init(), WheelDataNew::kNoBodyOrWheel);  // no model controller
}

TEST(WheelDataNew, ConfiguresTheRaycastWheelFromItsKeys) {
    struct Row {
        Lines lines;
        const char* prefix;
        float mass, travel, spring, preload, damper, ffc, fsc, sfc, ssc, restCoef, travelCoef;
    };
    // The least suspension travel is a fifth of the radius, 0.2 × 0.05 = 0.01. It also serves as
    // the default, and a key of 0.001 is raised to it.
    const float floor = 0.2f * kRadius;
    // In ffc and sfc the first number is the friction and the second the slip; a missing second
    // one is 1. wheelTravelCoef takes the fifth of its numbers, so a list of two falls back to 1.
    // Only keys with the rig's own prefix count, and a spring of nan gives the default 80.
    const std::vector<Row> rows = {
        {{}, "", 0.01f, floor, 40 * kCarMass, 0, 4 * kCarMass, 1, 1, 1, 1, 0.1f, 1},
        {{"f.wc.mass 0.3", "f.wc.suspensionDistance 0.03", "f.wc.spring 90", "f.wc.targetPosition 0.1", "f.wc.damper 7",
          "f.wc.ffc 0.8 0.7", "f.wc.sfc 1.2 0.9", "f.wc.restCoef 0.4", "wheelTravelCoef 1 2 3 4 5"},
         "f",
         0.3f,
         0.03f,
         90,
         0.1f,
         7,
         0.8f,
         0.7f,
         1.2f,
         0.9f,
         0.4f,
         5},
        {{"f.wc.suspensionDistance 0.001", "f.wc.ffc 0.8", "wheelTravelCoef 1 2"},  // below the floor; short lists
         "f",
         0.01f,
         floor,
         40 * kCarMass,
         0,
         4 * kCarMass,
         0.8f,
         1,
         1,
         1,
         0.1f,
         1},
        {{"f.wc.spring 90", "g.wc.spring 50"}, "g", 0.01f, floor, 50, 0, 4 * kCarMass, 1, 1, 1, 1, 0.1f, 1},
        {{"f.wc.spring nan"}, "f", 0.01f, floor, 40 * kCarMass, 0, 4 * kCarMass, 1, 1, 1, 1, 0.1f, 1},
    };
    for (const Row& row : rows) {
        Corner corner({}, row.lines);
        WheelDataNew rig = corner.rig(row.prefix);
        SCOPED_TRACE(row.lines.empty() ? "defaults" : row.lines.front());
        ASSERT_EQ(rig.init(), 0.0f);
        const UniversalWheel& uw = *corner.uw;
        EXPECT_EQ(rig.wheelRadius, kRadius);
        EXPECT_EQ(uw.radius, kRadius);
        EXPECT_NEAR(uw.mass, row.mass, 1e-7f);
        EXPECT_NEAR(uw.suspensionTravel, row.travel, 1e-7f);
        EXPECT_NEAR(rig.suspensionDistance, row.travel, 1e-7f);
        EXPECT_NEAR(uw.springRate, row.spring, 1e-5f);
        EXPECT_EQ(rig.wheelSpring, uw.springRate);
        EXPECT_NEAR(uw.springPreload, row.preload, 1e-7f);
        EXPECT_NEAR(uw.damping, row.damper, 1e-5f);
        EXPECT_EQ(rig.wheelDamp, uw.damping);
        EXPECT_NEAR(uw.forwardFrictionCoef, row.ffc, 1e-6f);
        EXPECT_NEAR(uw.forwardSlipCoef, row.fsc, 1e-6f);
        EXPECT_NEAR(uw.sidewayFrictionCoef, row.sfc, 1e-6f);
        EXPECT_NEAR(uw.sidewaySlipCoef, row.ssc, 1e-6f);
        EXPECT_NEAR(rig.restCoef, row.restCoef, 1e-6f);
        EXPECT_EQ(rig.wheelTravelCoef, row.travelCoef);
        EXPECT_EQ(uw.rigidBody.get(), corner.body);
        EXPECT_EQ(uw.visualWheel.get(), corner.wheel);
        // The wheel part leaves the node yawed by +90 degrees; the rig turns it to -90.
        EXPECT_NEAR(pf::Quat::angle(corner.col->localRotation(), pf::Quat::euler(0, -90, 0)), 0, 1e-3f);
    }
}

TEST(WheelDataNew, SteeringYawsTheColliderNodeAndTheSphereFollowsTheSuspension) {
    Corner corner;
    WheelDataNew rig = corner.rig();
    ASSERT_EQ(rig.init(), 0.0f);
    for (const float angle : {0.0f, 20.0f, -35.0f}) {
        rig.setSteerAngle(angle);
        EXPECT_EQ(rig.steer, angle);
        // Steering is an absolute yaw on top of the -90 from init(), not added to the last angle:
        // 20 gives -70, then -35 gives -125.
        EXPECT_NEAR(pf::Quat::angle(corner.col->localRotation(), pf::Quat::euler(0, angle - 90, 0)), 0, 1e-3f);
    }
    rig.setSteerAngle(std::nanf(""));
    EXPECT_EQ(rig.steer, -35.0f);  // a non-finite angle changes nothing

    // These channel values halve the travel: with the default distance of 0.01 it becomes 0.005,
    // and the sphere sits at -0.0025. The rig's own suspensionDistance stays the unscaled base, so
    // repeated updates do not shrink it.
    corner.mc->cbaseCar = 0;
    corner.mc->sChan[1] = 1;
    corner.mc->sChan[2] = 0.5f;
    rig.UpdateWheel();
    EXPECT_NEAR(corner.uw->suspensionTravel, 0.5f * rig.suspensionDistance, 1e-7f);
    EXPECT_NEAR(corner.sph->localPosition().y, -0.25f * rig.suspensionDistance, 1e-7f);
    EXPECT_TRUE(corner.uw->param1);
    EXPECT_TRUE(corner.uw->param2);
}

TEST(WheelDataNew, TheSpeedControllerDrivesBrakesAndEasesTheTyreAtRest) {
    // One metre per second in wheel turns per minute, about 191 for this radius; the rows can then
    // state wheel speeds in m/s.
    const float rpmPerMs = 60.0f / (2.0f * std::numbers::pi_v<float> * kRadius);
    struct Row {
        const char* what;
        float engine, pedal, maxSpeed, window, maxTork, wheelSpeed;
        float torque, brake, k;
    };
    // Torque is (pedal × maxSpeed - wheel speed) / window, limited to 1, times maxTork. Pedal 0.1
    // from rest: 2 / 5 = 0.4 gives 40, and the brake takes the other 60. Pedal 0.5 at 14 m/s: -4 /
    // 5 gives -80, halved to -40. The default window is 5, as 1 / 5 of 100 is 20.
    const std::vector<Row> rows = {
        {"full throttle from rest: clamped to the window", 1, 1, 20, 5, 100, 0, 100, 0, 1},
        {"low throttle from rest: brake and rest grip", 1, 0.1f, 20, 5, 100, 0, 40, 60, 0.1f},
        {"faster than the target: half the reverse torque", 1, 0.5f, 20, 5, 100, 14, -40, 0, 1},
        {"idle, standing", 1, 0, 20, 5, 100, 0, 0, 100, 0.1f},
        {"a window of 0 takes the default", 1, 0.5f, 20, 0, 100, 9, 20, 0, 1},
        {"a negative window takes the default", 1, 0.5f, 20, -1, 100, 9, 20, 0, 1},
        {"engine off: no drive, a tenth of the brake", 0, 0, 20, 5, 100, 3, 0, 10, -1},
        {"engine off above the brake pedal", 0, 0.6f, 20, 5, 100, 3, 0, 0, -1},
    };
    for (const Row& row : rows) {
        Corner corner({}, {"p.wc.ffc 0.8 0.6", "p.wc.sfc 1.2 0.9", "p.wc.restCoef 0.1"});
        WheelDataNew rig = corner.rig("p");
        ASSERT_EQ(rig.init(), 0.0f);
        UniversalWheel& uw = *corner.uw;
        // Marks the four values so that a coefficient the call did not write can be told from one
        // it did.
        uw.forwardFrictionCoef = uw.forwardSlipCoef = uw.sidewayFrictionCoef = uw.sidewaySlipCoef = -1;
        uw.realRPM = row.wheelSpeed * rpmPerMs;
        corner.mc->transCarEngine = row.engine;
        rig.setTargetSpeed(row.pedal, row.maxSpeed, row.window, row.maxTork, 123);
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(uw.axisTorque, row.torque, 1e-3f);
        EXPECT_NEAR(uw.axisBrake, row.brake, 1e-3f);
        // A negative k in a row means the engine is off, where friction must keep the marker.
        if (row.k < 0) {
            EXPECT_EQ(uw.forwardFrictionCoef, -1.0f);  // untouched while the engine is off
            continue;
        }
        // The friction from the keys is scaled by k, 0.1 × 0.8 = 0.08 at rest with a low pedal,
        // and always from the configured value, not from the marker.
        EXPECT_NEAR(uw.forwardFrictionCoef, row.k * 0.8f, 1e-6f);
        EXPECT_NEAR(uw.forwardSlipCoef, row.k * 0.6f, 1e-6f);
        EXPECT_NEAR(uw.sidewayFrictionCoef, row.k * 1.2f, 1e-6f);
        EXPECT_NEAR(uw.sidewaySlipCoef, row.k * 0.9f, 1e-6f);
    }
}

}  // namespace
}  // namespace rcsim
