// A quadcopter flown on real Bullet bodies: four motors, each driving a propeller, commanded by a mixer in
// its multicopter mode with the height hold on. Climbing on the throttle stick and then centring it, the
// model keeps the height it had when the stick came back.

#include "aero/PhysicsProp.h"
#include "model/ModelControl.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "radio/SimMixer.h"
#include "support/AeroModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim {
namespace {

/// A 1 kg quadcopter: the mixer takes aileron, elevator, throttle and rudder from the receiver, levels the
/// model and holds its height, and gives its four motor commands (front left, front right, back left, back
/// right) to four motors, each turning one 10-inch propeller at a corner; diagonal propellers turn the same
/// way. The mix's aileron gyro works about the model's x axis and its elevator gyro about z, so its front
/// is the model's -x side and its right the +z side.
test::AeroModel quadcopter(bool heightHold = true) {
    test::AeroModel m;
    m.params = {"#begin params",         "verNumber 6", "modelType 4", "modelMass 1", "dimensions 0.02 0.04 0.02",
                "centerOfGravity 0 0 0", "#end params"};
    auto& lines = m.params;
    test::addSection(lines, "transmiter", "Tx", {"txmodel 2"});
    test::addSection(lines, "receiver", "Rx", {"inputName Tx", "inputType transmiter"});
    test::addSection(lines, "mixer", "Mix",
                     {"controlMode 4", "inputAName Rx", "inputAType receiver", "inputAChanel 1", "inputEName Rx",
                      "inputEType receiver", "inputEChanel 2", "inputTName Rx", "inputTType receiver", "inputTChanel 3",
                      "inputRName Rx", "inputRType receiver", "inputRChanel 4",
                      std::string("autoHeightControl ") + (heightHold ? "1" : "0"), "autoLevelCoef 1"});
    const float x[] = {-0.18f, -0.18f, 0.18f, 0.18f};
    const float z[] = {-0.18f, 0.18f, -0.18f, 0.18f};
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        test::addSection(lines, "motor", "E" + n,
                         {"inputThrotName Mix", "inputThrotType mixer", "inputThrotChanel " + n, "maxRPM 8000",
                          "powerCurveWatts 100 200 300 400 500"});
        const bool diagonalOne = i == 0 || i == 3;
        test::addSection(lines, "propeller", "Propeller" + n,
                         {"inputMotorName E" + n, "inputMotorType motor", "propDiamInch 10", "propPitchDegree 10",
                          std::string("propDirection ") + (diagonalOne ? "1" : "0"),
                          std::string("controlSound ") + (i == 0 ? "1" : "0")});
        m.parts.push_back({"Propeller" + n, {x[i], 0.05f, z[i]}, {0, 0, 0}});
    }
    m.fuselage = {0.3f, 0.08f, 0.3f};
    return m;
}

TEST(HoverScenario, AQuadcopterUnderTheMultirotorMixHoldsItsHeightForTenSeconds) {
    pf::Engine engine;
    engine.setHeadless(true);
    engine.addModule<pf::PhysicsWorld>();  // gravity 9.81 m/s², nothing to touch
    Controller& hub = test::inputHub(engine);
    ModelControl* model = test::assembleAeroModel(engine, quadcopter(), {0, 20, 0}, hub);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->mixers && model->motors && model->props);
    ASSERT_EQ(model->props->size(), 4u);
    const SimMixer& mixer = *(*model->mixers)[0];
    const float dt = engine.time().fixedDeltaTime();
    const auto run = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) engine.runFrame(dt);
    };
    const auto height = [&] { return model->model.get()->position().y; };

    engine.runFrame(dt);  // start-up: the hub's sticks rest at -1 until moved
    for (int stick : {1, 2, 4}) hub.setAxis(stick, 0);
    hub.setAxis(3, 0.3f);  // out of the dead band: a climb-rate demand of 0.75 m/s
    run(5);
    const float climbed = height();
    hub.setAxis(3, 0);  // centred: hold the height it has now
    run(0.02f);
    const float held = mixer.spdSave;
    EXPECT_GT(held, 20.5f) << "it climbed on the stick";
    EXPECT_NEAR(held, climbed, 0.1f) << "the held height is where the stick came back";

    float lowest = height();
    float highest = height();
    for (int i = 0; i < 1000; ++i) {
        engine.runFrame(dt);
        lowest = std::min(lowest, height());
        highest = std::max(highest, height());
    }
    EXPECT_GT(lowest, held - 0.5f);
    EXPECT_LT(highest, held + 0.5f);
    // It hovers upright on its propellers, whose thrust carries its weight.
    EXPECT_GT(model->model.get()->up().y, 0.98f);
    EXPECT_NEAR(model->body.get()->velocity().y, 0, 0.2f);
    float thrust = 0;
    for (const auto& prop : *model->props) thrust += prop.get()->propThrust;
    EXPECT_NEAR(thrust, 9.81f, 1.5f);
}

TEST(HoverScenario, WithoutTheHeightHoldTheCentredStickIsHalfThrottleAndItSinks) {
    pf::Engine engine;
    engine.setHeadless(true);
    engine.addModule<pf::PhysicsWorld>();
    Controller& hub = test::inputHub(engine);
    ModelControl* model = test::assembleAeroModel(engine, quadcopter(false), {0, 20, 0}, hub);
    ASSERT_NE(model, nullptr);
    const float dt = engine.time().fixedDeltaTime();
    engine.runFrame(dt);
    for (int stick = 1; stick <= 4; ++stick) hub.setAxis(stick, 0);
    for (int i = 0; i < 500; ++i) engine.runFrame(dt);
    // Half throttle turns the propellers too slowly to carry 1 kg: what holds it above is the height hold.
    EXPECT_LT(model->model.get()->position().y, 19.5f);
    EXPECT_LT(model->body.get()->velocity().y, -0.5f);
}

}  // namespace
}  // namespace rcsim
