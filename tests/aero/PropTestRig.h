#pragma once

// Test doubles and the model body shared by the propeller and rotor tests.

#include "aero/Wind.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "radio/GearBoxInterface.h"
#include "radio/SimPart.h"

#include "platform/math/Quat.h"
#include "platform/physics/SimTestContext.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim::test {

/// Keys and values of one section, in order.
using Lines = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// A drive turning at a set speed with a set shaft torque and throttle position; keeps the load it was handed.
class FixedDrive : public GearBoxInterface {
public:
    float getNumberOfDriveshafts() const override { return 1; }
    float getDrifeshaftRPM(float /*shaft*/, float /*rMI*/, float appliedTorque, float /*fdt*/) override {
        load = appliedTorque;
        return rpm;
    }
    float getDrifeshaftRPM(float /*shaft*/) override { return rpm; }
    float getTorque(float /*shaft*/) const override { return torque; }
    float getThrotPos() const override { return throttle; }
    float rpm = 0;
    float torque = 0;
    float throttle = 1;
    float load = 0;
};

/// A radio part answering one value on every channel and keeping the channel it was asked for.
class ValueSource : public SimPart {
public:
    ValueSource(std::string type, std::string name) : SimPart(std::move(type), std::move(name)) {}
    float getControlData(float channel) const override {
        asked = channel;
        return value;
    }
    float value = 0;
    mutable float asked = 0;
};

/// A wind of one vector everywhere.
class SteadyWind : public Wind {
public:
    explicit SteadyWind(const pf::Vec3& v) : v_(v) {}
    pf::Vec3 getWindVect(const pf::Vec3& /*position*/) override { return v_; }

private:
    pf::Vec3 v_;
};

inline void expectVecNear(const pf::Vec3& actual, const pf::Vec3& expected, float tolerance, const std::string& why) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << why;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << why;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << why;
}

/// A 10 kg model body at 50 m without gravity or drag, isotropic so a torque turns it about its own axis
/// only, with a model controller that steps nothing itself and the ground far below (no ground effect).
class PropBodyTest : public ::testing::Test {
protected:
    static constexpr float kMass = 10;
    static constexpr float kInertia = 0.01f;

    PropBodyTest() {
        body = &sim.createBox("Model", start(), {0.2f, 0.2f, 0.2f}, kMass);
        body->setUseGravity(false);
        body->setDrag(0);
        body->setAngularDrag(0);
        body->setInertiaTensor({kInertia, kInertia, kInertia});
        owner = &body->node().addComponent<ModelControl>();
        owner->body = body->handle<pf::RigidBody>();
        owner->model = body->node().handle();
        owner->groundLevel = -1000;
    }

    /// A section of the given lines and part type, kept for the fixture's lifetime.
    ParamsRecord& record(const Lines& lines, float pType) {
        auto& kept = records.emplace_back(std::make_unique<ParamsRecord>());
        for (const auto& [key, values] : lines) kept->ht[key] = values;
        kept->pType = pType;
        return *kept;
    }

    /// Runs one step and gives the force (N) and torque (N·m, world) the body took in it.
    std::pair<pf::Vec3, pf::Vec3> stepLoads() {
        const pf::Vec3 v0 = body->velocity();
        const pf::Vec3 w0 = body->angularVelocity();
        sim.step();
        const float dt = sim.dt();
        return {(body->velocity() - v0) * (kMass / dt), (body->angularVelocity() - w0) * (kInertia / dt)};
    }

    /// At rest and level where it is.
    void still() {
        body->setRotation(pf::Quat::identity());
        body->setVelocity(pf::Vec3::zero());
        body->setAngularVelocity(pf::Vec3::zero());
    }

    /// Where the body starts.
    static pf::Vec3 start() { return {0, 50, 0}; }

    /// At rest and level back at the start.
    void home() {
        body->setPosition(start());
        still();
    }

    pf::test::SimTestContext sim;
    pf::RigidBody* body = nullptr;
    ModelControl* owner = nullptr;
    std::vector<std::unique_ptr<ParamsRecord>> records;
};

}  // namespace rcsim::test
