#include "contact/CarControl.h"

#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "model/TestCar.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Quat.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Engine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using test::CarRig;
using Lines = std::vector<std::string>;

constexpr std::size_t LF = 0, LB = 1, RF = 2, RB = 3;
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;

TEST(CarControl, KeepsItsSectionAndAWeakLinkToItsModel) {
    pf::Engine engine;
    pf::Node& model = engine.createNode("Model");
    auto& owner = model.addComponent<ModelControl>();
    pf::Node& holder = engine.createNode("holder");
    auto& car = holder.addComponent<CarControl>();
    EXPECT_EQ(car.pr(), nullptr);
    EXPECT_EQ(car.mctx(), nullptr);
    ParamsRecord section;
    car.setPr(&section);
    car.setMctx(&owner);
    EXPECT_EQ(car.pr(), &section);
    EXPECT_EQ(car.mctx(), &owner);
    engine.destroyImmediate(model);
    EXPECT_EQ(car.mctx(), nullptr);
}

// A car on a real ground; the scene's first frame runs the car's set-up.
class CarControlTest : public ::testing::Test {
protected:
    CarControlTest() {
        sim.createGround();
        sim.step();  // a collider enters the physics with the step after it is made
    }
    ~CarControlTest() override { Controller::shared.reset(); }

    CarRig& build(const Lines& lines = {"CG 0 -0.02 0", "inertiaTensor 0.05 0.06 0.02"}, int skill = 3) {
        rig = std::make_unique<CarRig>(sim.engine, lines);
        rig->mc->curSkill = skill;
        return *rig;
    }

    // Yaw of the raycast wheel's node against the car, degrees, positive to the right.
    float wheelYaw(std::size_t corner) const {
        const Vec3 f = rig->root->inverseTransformDirection(rig->wheel(corner)->node().forward());
        return std::atan2(f.x, f.z) * kDegPerRad;
    }

    pf::test::SimTestContext sim;
    std::unique_ptr<CarRig> rig;
};

TEST_F(CarControlTest, SetUpReadsTheSectionScalesTorqueAndRollAndSteeringBySkill) {
    struct Row {
        Lines lines;
        int skill;
        float steerAngle, extraSteerAngle, maxTork, roll, deltaSpeed;
    };
    const std::vector<Row> rows = {
        {{}, 3, 45, 10, 100.0f / 1.2f, 12.5f, 5},
        {{}, 1, 18, 10, 100.0f / 1.2f, 12.5f, 5},
        {{}, 2, 31.5f, 10, 100.0f / 1.2f, 12.5f, 5},
        {{"maxTork 120", "fRollBarForce 24", "bRollBarForce 24", "steerAngle 30", "extraSteerAngle 4"},
         3,
         30,
         4,
         100,
         20,
         5},
        {{"deltaSpeed 0"}, 3, 45, 10, 100.0f / 1.2f, 12.5f, 5},   // a window of 0 would divide by zero
        {{"deltaSpeed -2"}, 3, 45, 10, 100.0f / 1.2f, 12.5f, 5},  // a negative window too
        {{"deltaSpeed 2"}, 3, 45, 10, 100.0f / 1.2f, 12.5f, 2},
    };
    for (const Row& row : rows) {
        pf::test::SimTestContext local;
        CarRig car(local.engine, row.lines);
        car.mc->curSkill = row.skill;
        local.step();
        SCOPED_TRACE(row.lines.empty() ? "defaults" : row.lines.front());
        EXPECT_EQ(car.car->carComplete, 1.0f);
        EXPECT_NEAR(car.car->steerAngle, row.steerAngle, 1e-4f);
        EXPECT_NEAR(car.car->extraSteerAngle, row.extraSteerAngle, 1e-4f);
        EXPECT_NEAR(car.car->maxTork, row.maxTork, 1e-3f);
        EXPECT_NEAR(car.car->fRollBarForce, row.roll, 1e-4f);
        EXPECT_NEAR(car.car->bRollBarForce, row.roll, 1e-4f);
        EXPECT_EQ(car.car->deltaSpeed, row.deltaSpeed);
        Controller::shared.reset();
    }
}

TEST_F(CarControlTest, AFailedRigLeavesItsCodeAndTheCarInert) {
    struct Row {
        Lines missing, noRig;
        float code;
    };
    const std::vector<Row> rows = {
        {{}, {}, 1},
        {{"WheelLF"}, {}, -1},
        {{"WheelLB"}, {}, -2},
        {{}, {"WheelRF"}, -3},
        {{"WheelRB"}, {}, -4},
        {{"WheelLB", "WheelRB"}, {}, -4},  // the last failing rig decides
        {{"WheelRF"}, {"WheelLF"}, -3},
    };
    for (const Row& row : rows) {
        pf::test::SimTestContext local;
        local.createGround();
        CarRig car(local.engine, {}, CarRig::kRideHeight, row.missing, row.noRig);
        local.step();
        car.drive(0.6f, 1.0f);
        car.mc->rpm = -7;
        local.step(3);
        SCOPED_TRACE(row.code);
        EXPECT_EQ(car.car->carComplete, row.code);
        if (row.code < 0) {
            EXPECT_EQ(car.mc->rpm, -7.0f);  // no engine value handed over
            EXPECT_EQ(car.car->steer, 0.0f);
            EXPECT_EQ(car.car->pedal, 0.0f);
        } else {
            EXPECT_NEAR(car.mc->rpm, 0.8f, 1e-6f);
            EXPECT_EQ(car.car->steer, 1.0f);
        }
        Controller::shared.reset();
    }
}

TEST_F(CarControlTest, SteeringGivesTheInnerFrontWheelTheLargerAngle) {
    struct Row {
        float rudder, gear, lf, rf;
    };
    const std::vector<Row> rows = {
        {1.0f, 1, 45, 55},     // right turn: the right wheel is inside
        {-1.0f, 1, -55, -45},  // left turn: the left wheel is inside
        {0.3f, 1, 13.5f, 16.5f}, {-0.5f, 1, -27.5f, -22.5f},
        {0.0f, 1, 0, 0},         {1.0f, 0, 0, 0},  // gear not converted yet: held straight
    };
    CarRig& car = build();
    sim.step();
    for (const Row& row : rows) {
        car.mc->transGearConv = row.gear;
        car.drive(-1, row.rudder);
        sim.step();
        SCOPED_TRACE(row.rudder);
        EXPECT_NEAR(car.car->LFWheel->steer, row.lf, 1e-4f);
        EXPECT_NEAR(car.car->RFWheel->steer, row.rf, 1e-4f);
        EXPECT_NEAR(wheelYaw(LF), row.lf, 1e-3f);
        EXPECT_NEAR(wheelYaw(RF), row.rf, 1e-3f);
        EXPECT_NEAR(wheelYaw(LB), 0, 1e-3f);  // the rear wheels never steer
        EXPECT_NEAR(wheelYaw(RB), 0, 1e-3f);
    }
}

TEST_F(CarControlTest, TorqueSplitFollowsTheSteering) {
    // At idle the brake of each wheel is exactly its torque share (0.25 × 4).
    struct Row {
        float rudder, steerDiff, fDrive, bDrive, left, right;
    };
    const std::vector<Row> rows = {
        {0.0f, 0.9f, 1, 1, 1.0f, 1.0f},    {1.0f, 0.9f, 1, 1, 1.9f, 0.1f}, {-1.0f, 0.9f, 1, 1, 0.1f, 1.9f},
        {0.5f, 0.9f, 1, 1, 1.45f, 0.55f},  {1.0f, 1.5f, 1, 1, 2.5f, 0.0f},  // a factor never goes below 0
        {0.0f, 0.9f, 0.5f, 2, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        pf::test::SimTestContext local;
        local.createGround();
        CarRig car(local.engine, {"steerDiff " + std::to_string(row.steerDiff), "fDrive " + std::to_string(row.fDrive),
                                  "bDrive " + std::to_string(row.bDrive)});
        local.step();
        car.drive(-1, row.rudder);
        local.step();
        const float tork = car.car->maxTork;
        SCOPED_TRACE(row.rudder);
        EXPECT_NEAR(car.wheel(LF)->axisBrake, row.fDrive * tork * row.left, 1e-3f);
        EXPECT_NEAR(car.wheel(RF)->axisBrake, row.fDrive * tork * row.right, 1e-3f);
        EXPECT_NEAR(car.wheel(LB)->axisBrake, row.bDrive * tork * row.left, 1e-3f);
        EXPECT_NEAR(car.wheel(RB)->axisBrake, row.bDrive * tork * row.right, 1e-3f);
        EXPECT_EQ(car.wheel(LF)->axisTorque, 0.0f);  // target speed 0, standing wheel
        EXPECT_EQ(car.mc->rpm, 0.0f);
        Controller::shared.reset();
    }
}

TEST_F(CarControlTest, TheThrottleSeenAtTheFirstStepReadsAsIdle) {
    CarRig& car = build();
    car.drive(0, 0);  // half throttle at the car's first step
    sim.step(3);
    EXPECT_EQ(car.car->pedal1, 0.0f);
    EXPECT_EQ(car.car->pedal, -1.0f);  // kept exactly: idle, not half throttle
    EXPECT_EQ(car.mc->rpm, 0.0f);
    struct Row {
        float throttle, crash, engine, rpm, brakeShare;
    };
    const std::vector<Row> rows = {
        {0.2f, 0, 1, 0.6f, 0},     {-1.0f, 0, 1, 0.0f, 1},  // idle
        {0.0f, 0, 1, 0.0f, 1},                              // back at the first-step value: idle again
        {-0.6f, 0, 1, 0.2f, 0.2f},                          // (0.25 - 0.2) × 4
        {0.5f, 1, 1, 0.0f, 1},                              // crashed: idle
        {0.5f, 0, 0, -3, 0},                                // engine off: no value handed over, no brake above 0.25
        {-1.0f, 0, 0, -3, 0.1f},                            // engine off: a tenth of the brake
    };
    for (const Row& row : rows) {
        car.mc->modelCrashFlag = row.crash;
        car.mc->transCarEngine = row.engine;
        car.mc->rpm = -3;
        car.drive(row.throttle, 0);
        sim.step();
        SCOPED_TRACE(row.throttle);
        EXPECT_NEAR(car.mc->rpm, row.rpm, 1e-6f);
        EXPECT_NEAR(car.wheel(RB)->axisBrake, row.brakeShare * car.car->maxTork, 1e-3f);
        if (row.engine == 0) {
            EXPECT_EQ(car.wheel(RB)->axisTorque, 0.0f);
        }
    }
}

TEST_F(CarControlTest, SetsTheBodysMassPropertiesEachStepWhileTheEngineRuns) {
    CarRig& car = build({"mass 3", "CG 0 -0.05 0.01", "inertiaTensor 0.1 0.2 0.3"});
    car.body->setDrag(2);
    sim.step(2);
    EXPECT_EQ(car.body->mass(), 3.0f);
    EXPECT_NEAR(Vec3(car.body->centerOfMass() - Vec3(0, -0.05f, 0.01f)).magnitude(), 0, 1e-6f);
    EXPECT_NEAR(Vec3(car.body->inertiaTensor() - Vec3(0.1f, 0.2f, 0.3f)).magnitude(), 0, 1e-6f);
    EXPECT_EQ(car.body->drag(), 0.0f);
    car.mc->transCarEngine = 0;
    car.body->setMass(5);
    sim.step();
    EXPECT_EQ(car.body->mass(), 5.0f);  // not the car's business while its engine is off
}

TEST_F(CarControlTest, TheGearChannelsDriveTheWheelsSuspensionAndFriction) {
    CarRig& car = build();
    sim.step();
    const float full = car.car->LFWheel->suspensionDistance;
    EXPECT_NEAR(full, 0.03f, 1e-6f);  // the fixture's travel key
    struct Row {
        float friction, suspension;
        bool param1, param2;
    };
    const std::vector<Row> rows = {
        {1, 1, true, true}, {0.5f, 1, false, true}, {1, 0.5f, true, true}, {1, 0.1f, true, false}, {0, 0, false, false},
    };
    for (const Row& row : rows) {
        car.mc->sChan[static_cast<std::size_t>(car.mc->cbaseCar + 1)] = row.friction;
        car.mc->sChan[static_cast<std::size_t>(car.mc->cbaseCar + 2)] = row.suspension;
        sim.step();
        for (std::size_t corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(corner);
            EXPECT_NEAR(car.wheel(corner)->suspensionTravel, full * row.suspension, 1e-7f);
            EXPECT_EQ(car.wheel(corner)->param1, row.param1);
            EXPECT_EQ(car.wheel(corner)->param2, row.param2);
        }
    }
    car.mc->cbaseCar = ModelControl::sChanNum;  // out of range: the channels read 0
    sim.step();
    EXPECT_EQ(car.wheel(LF)->suspensionTravel, 0.0f);
}

TEST_F(CarControlTest, TheEngineSoundFollowsTheThrottle) {
    CarRig& car = build();
    auto& source = car.root->addComponent<pf::AudioSource>();
    sim.step();  // the first step at idle
    struct Row {
        float throttle, pitch;
        bool mute;
    };
    const std::vector<Row> rows = {
        {1.0f, 0.8f, false},
        {0.0f, 0.5f, false},
        {-0.95f, 0.215f, true},  // (pedal + 1) / 2 = 0.025: below the audible share
        {-1.0f, 0.2f, true},
    };
    for (const Row& row : rows) {
        car.drive(row.throttle, 0);
        sim.step();
        SCOPED_TRACE(row.throttle);
        EXPECT_NEAR(source.pitch(), row.pitch, 1e-5f);
        EXPECT_EQ(source.mute(), row.mute);
    }
}

TEST_F(CarControlTest, AntiRollPushesTheCompressedSideFromScaledWheelNodes) {
    // The wheels keep the contact state set here; the body floats so that only the roll forces act.
    struct Row {
        float leftScale, rightScale;
        bool leftContact, rightContact;
    };
    const std::vector<Row> rows = {
        {1, 1, true, true},  // unscaled nodes: both fractions are 1, no force
        {1, 2, true, true}, {2, 1, true, true}, {1, 2, true, false}, {1, 2, false, false},  // both in the air: nothing
    };
    for (const Row& row : rows) {
        pf::test::SimTestContext local;
        local.world.setGravity({0, 0, 0});
        CarRig car(local.engine, {"CG 0 0 0", "inertiaTensor 0.05 0.05 0.05", "bRollBarForce 0"}, 1.0f);
        local.step();
        UniversalWheel* left = car.wheel(LF);
        UniversalWheel* right = car.wheel(RF);
        const float down = 0.02f;
        const std::array<std::pair<UniversalWheel*, float>, 2> wheels = {
            {{left, row.leftScale}, {right, row.rightScale}}};
        for (const auto& [uw, scale] : wheels) {
            uw->setEnabled(false);
            uw->node().setLocalScale({1, scale, 1});
            uw->wheelDownTravel = down;
            uw->hit.point = uw->node().position() - Vec3::up() * (down + uw->radius);
        }
        for (UniversalWheel* uw : {car.wheel(LB), car.wheel(RB)}) uw->setEnabled(false);
        left->contact = row.leftContact;
        right->contact = row.rightContact;
        car.body->setVelocity(Vec3::zero());
        car.body->setAngularVelocity(Vec3::zero());
        local.step();

        const auto fraction = [&](float scale, bool contact) {
            return contact ? ((down + CarRig::kWheelRadius) / scale - CarRig::kWheelRadius) / down : 1.0f;
        };
        const float f = (fraction(row.leftScale, row.leftContact) - fraction(row.rightScale, row.rightContact)) *
                        car.car->fRollBarForce;
        // The left front node (x = -track/2, z = wheelbase/2) is pushed down by f, the right one up by f.
        Vec3 torque;
        const float arm = CarRig::kTrack / 2, ahead = CarRig::kWheelBase / 2;
        if (row.leftContact) torque = torque + Vec3(ahead * f, 0, arm * f);
        if (row.rightContact) torque = torque + Vec3(-ahead * f, 0, arm * f);
        const Vec3 expected = torque * (local.dt() / 0.05f);
        SCOPED_TRACE(row.leftScale * 10 + row.rightScale);
        EXPECT_NEAR(car.body->angularVelocity().z, expected.z, 1e-3f * std::max(1.0f, std::fabs(expected.z)));
        EXPECT_NEAR(car.body->angularVelocity().x, expected.x, 1e-3f * std::max(1.0f, std::fabs(expected.x)));
        EXPECT_NEAR(car.body->velocity().magnitude(), 0, 1e-5f);  // a pair pushes no net force
        Controller::shared.reset();
    }
}

// Centre and radius of the circle through points in the x-z plane (least squares).
std::pair<Vec3, float> fitCircle(const std::vector<Vec3>& points) {
    // x² + z² + D x + E z + F = 0, normal equations of the linear fit.
    double a[3][4] = {};
    for (const Vec3& p : points) {
        const double row[3] = {p.x, p.z, 1.0};
        const double rhs = -(double(p.x) * p.x + double(p.z) * p.z);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) a[i][j] += row[i] * row[j];
            a[i][3] += row[i] * rhs;
        }
    }
    for (int c = 0; c < 3; ++c)
        for (int r = c + 1; r < 3; ++r) {
            const double k = a[r][c] / a[c][c];
            for (int j = c; j < 4; ++j) a[r][j] -= k * a[c][j];
        }
    double s[3];
    for (int r = 2; r >= 0; --r) {
        double v = a[r][3];
        for (int j = r + 1; j < 3; ++j) v -= a[r][j] * s[j];
        s[r] = v / a[r][r];
    }
    const Vec3 centre(static_cast<float>(-s[0] / 2), 0, static_cast<float>(-s[1] / 2));
    return {centre, static_cast<float>(std::sqrt(s[0] * s[0] / 4 + s[1] * s[1] / 4 - s[2]))};
}

// --- the test car made of files ---------------------------------------------------------------------

class TestCarScenario : public ::testing::Test {
protected:
    TestCarScenario() : car(engine) {
        engine.setHeadless(true);
        pf::Node& ground = engine.createNode("Ground");
        auto mesh = std::make_shared<pf::CollisionMesh>();
        mesh->vertices = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
        mesh->triangles = {0, 2, 1, 0, 3, 2};
        auto& collider = ground.addComponent<pf::MeshCollider>();
        collider.setConvex(false);
        collider.setMesh(mesh);
        car.build(engine, {0, 0.09f, 0});
    }
    ~TestCarScenario() override { Controller::shared.reset(); }

    void simulate(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) engine.runFrame(kStep);
    }

    /// Runs until the gear is down and settled; false, with the worst moment, if the car left its wheels
    /// on the way: a suspension growing under it must lift it, never rock it over or throw it up.
    ::testing::AssertionResult settleOnItsWheels() {
        const float startHeight = car.root->position().y;
        for (int i = 0; i < static_cast<int>(std::lround(kSettle / kStep)); ++i) {
            engine.runFrame(kStep);
            const float up = car.root->up().y;
            const float rise = car.root->position().y - startHeight;
            if (up < 0.99f || rise > kMaxRise)
                return ::testing::AssertionFailure()
                       << "at " << (i + 1) * kStep << " s: up.y " << up << ", rise " << rise;
        }
        return ::testing::AssertionSuccess();
    }

    static constexpr float kStep = pf::Time::kDefaultFixedDeltaTime;
    /// s: the gear is down after 5 s; the wobble of its coming down has died away by then
    static constexpr float kSettle = 10.0f;
    /// m: the car is set down 2.4 cm over its wheel spheres; the grown suspension raises it 1 cm more
    static constexpr float kMaxRise = 0.02f;
    pf::Engine engine;
    test::TestCar car;
};

TEST_F(TestCarScenario, ComesAliveInCarModeThenAcceleratesAndStopsUnderBraking) {
    ASSERT_NE(car.controller, nullptr);
    ASSERT_TRUE(settleOnItsWheels());
    CarControl* control = car.car();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->carComplete, 1.0f);
    EXPECT_EQ(car.controller->transCarEngine, 1.0f);
    EXPECT_EQ(car.controller->transGearConv, 1.0f);
    EXPECT_NEAR(control->LFWheel->wheelRadius, 0.06f, 1e-4f);  // the tyre mesh's half-extent
    EXPECT_NEAR(control->LFWheel->suspensionDistance, 0.03f, 1e-6f);
    // Each tyre rolls on the one raycast wheel its wheel part built, bound by its rig.
    const std::array<const WheelDataNew*, 4> rigs = {&*control->LFWheel, &*control->LBWheel, &*control->RFWheel,
                                                     &*control->RBWheel};
    for (std::size_t i = 0; i < rigs.size(); ++i) {
        SCOPED_TRACE(test::TestCar::kTyres[i]);
        EXPECT_EQ(test::TestCar::raycastWheelsOf(*car.root, test::TestCar::kTyres[i]), 1);
        ASSERT_NE(rigs[i]->getCol(), nullptr);
        EXPECT_EQ(rigs[i]->getCol()->node().name(), std::string(test::TestCar::kTyres[i]) + "-col");
    }
    pf::RigidBody& body = *car.controller->body.get();
    EXPECT_EQ(body.mass(), 2.0f);
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
    EXPECT_LT(body.angularVelocity().magnitude(), 0.05f);
    EXPECT_GT(car.root->up().y, 0.99f);  // on its wheels

    const Vec3 start = car.root->position();
    const Vec3 heading = car.root->forward();
    car.drive(0.0f, 0);  // half throttle: 3 m/s
    simulate(3.0f);
    const Vec3 moved = car.root->position() - start;
    EXPECT_GT(Vec3::dot(moved, heading), 3.0f);
    EXPECT_LT(Vec3(moved - heading * Vec3::dot(moved, heading)).magnitude(), 0.1f * moved.magnitude());
    EXPECT_NEAR(body.velocity().magnitude(), 3.0f, 0.6f);
    EXPECT_NEAR(car.controller->rpm, 0.5f, 1e-6f);
    car.drive(-1, 0);
    float slowest = 1;
    for (int i = 0; i < 1500; ++i) {
        engine.runFrame(kStep);
        slowest = std::min(slowest, Vec3::dot(body.velocity(), car.root->forward()));
    }
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
    EXPECT_GT(slowest, -0.01f);
    EXPECT_EQ(car.controller->rpm, 0.0f);
}

TEST_F(TestCarScenario, AtSkillThreeItDrivesTheAckermannCircle) {
    ASSERT_NE(car.controller, nullptr);
    ASSERT_TRUE(settleOnItsWheels());
    car.drive(-0.4f, 0.3f);  // 0.3 × 6 m/s = 1.8 m/s
    simulate(4.0f);
    pf::RigidBody& body = *car.controller->body.get();
    EXPECT_LE(body.velocity().magnitude(), 2.0f);
    CarControl& control = *car.car();
    const float mean = (control.LFWheel->steer + control.RFWheel->steer) / 2;
    EXPECT_NEAR(mean, 15.0f, 1e-4f);
    const float expected = test::TestCar::kWheelBase / std::tan(mean / kDegPerRad);
    std::vector<Vec3> track;
    for (int i = 0; i < 800; ++i) {
        engine.runFrame(kStep);
        track.push_back(car.rearAxleCentre());
    }
    const auto [centre, radius] = fitCircle(track);
    EXPECT_NEAR(radius, expected, 0.1f * expected);
    float worst = 0;
    for (const Vec3& p : track) worst = std::max(worst, std::fabs(std::hypot(p.x - centre.x, p.z - centre.z) - radius));
    EXPECT_LT(worst, 0.05f * expected);  // a circle, not a spiral
    // A right turn: the centre lies on the car's right.
    EXPECT_GT(car.root->inverseTransformPoint(centre).x, 0.0f);
}

TEST_F(CarControlTest, TheStepsOfTheCarAndItsWheelsAllocateNothing) {
    CarRig& car = build();
    sim.simulate(0.5f);
    car.drive(0.2f, 0.4f);
    sim.step(2);
    std::array<UniversalWheel*, 4> wheels = {car.wheel(LF), car.wheel(LB), car.wheel(RF), car.wheel(RB)};
    test::allocationCount = 0;
    test::countingAllocations = true;
    for (int step = 0; step < 1000; ++step) {
        car.car->physicsStep();
        for (UniversalWheel* wheel : wheels) wheel->physicsStep(sim.dt());
        car.car->frameStep();
    }
    test::countingAllocations = false;
    EXPECT_EQ(test::allocationCount.load(), 0);
    EXPECT_GT(car.wheel(LF)->axisTorque, 0.0f);  // the steps did drive

    test::countingAllocations = true;
    auto probe = std::make_unique<int>(1);
    test::countingAllocations = false;
    EXPECT_GE(test::allocationCount.load(), 1);
}

}  // namespace
}  // namespace rcsim
