// The radio step of a model with 30 radio parts of every kind, built through the model assembly from a
// parameter text, allocates nothing. Its own executable: operator new is replaced for the whole binary.

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Engine.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"
#include "support/ThirtyRadioParts.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::allocationCount;
using test::countingAllocations;


TEST(RadioStep, ThirtyRadioPartsOfEveryKindAllocateNothing) {
    pf::Engine engine;
    engine.addModule<pf::PhysicsWorld>();
    pf::Node& root = engine.createNode("Model");
    ModelControl& mc = root.addComponent<ModelControl>();
    engine.createNode("part", &engine.createNode("body", &root)).addComponent<pf::BoxCollider>();
    ASSERT_EQ(mc.mParams.loadParams(test::thirtyRadioParts()), 0.0f);
    mc.pr = mc.mParams.getComponentPR("params", "params");
    mc.model = root.handle();
    mc.colliderMode = 1;
    mc.curSkill = 2;
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    hub.cd = std::make_shared<ControlerData>();  // without a calibration every axis reads 0
    hub.cd->initCtlChans();
    mc.ctl = hub.handle<Controller>();
    mc.organizeModel();
    ASSERT_TRUE(mc.transmiters && mc.receivers && mc.servos && mc.mixers && mc.gyros && mc.switches && mc.motors);
    std::size_t parts = 0;
    for (std::size_t count : {mc.transmiters->size(), mc.receivers->size(), mc.servos->size(), mc.mixers->size(),
                              mc.gyros->size(), mc.switches->size(), mc.motors->size()})
        parts += count;
    ASSERT_EQ(parts, 30u);
    const SimTransmiter& tx = *(*mc.transmiters)[0];
    ASSERT_EQ(tx.txmodel, 1.0f);
    ASSERT_EQ(tx.throttleCurveNormal.size(), 4u);
    ASSERT_NE((*mc.motors)[1]->inputThrotName, "none");
    engine.runFrame(0.0105f);  // start-up and a first physics step
    ASSERT_NE(mc.body.get(), nullptr);
    mc.body->setAngularVelocity({0.3f, -0.5f, 0.2f});

    const SimReceiver& rx = *(*mc.receivers)[0];
    ASSERT_EQ(rx.controlMode, 1.0f);
    const SimServo& aileronServo = *(*mc.servos)[0];
    ASSERT_EQ(aileronServo.controllingPart(), &rx);

    allocationCount = 0;
    int assistedSteps = 0;  // steps whose aileron the receiver's assists changed
    countingAllocations = true;
    for (int step = 0; step < 1000; ++step) {
        hub.setAxis(1 + step % 4, std::sin(static_cast<float>(step) * 0.01f));
        mc.throttleHold = step % 300 < 100 ? 1.0f : 0.0f;
        mc.idleUp = step % 200 < 100 ? 1.0f : 0.0f;
        mc.fixedUpdate();
        if (std::fabs(rx.getControlData(1) - tx.getControlData(1)) > 1e-4f) ++assistedSteps;
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);

    // The chain ran through the receiver's assists, and the servos follow the receiver.
    EXPECT_GT(assistedSteps, 100);
    for (int step = 0; step < 300; ++step) mc.fixedUpdate();
    const float target = rx.getControlData(1) * aileronServo.servoLinkRatio + aileronServo.servoLinkTrim;
    EXPECT_NEAR(aileronServo.getControlData(1), std::clamp(target, -1.0f, 1.0f), 0.05f);
    EXPECT_NE(hub.getAxis(1), 0.0f) << "the sticks moved";

    // The steps did work: the transmitter sampled the hub, and every part's outputs are finite.
    EXPECT_EQ(tx.getControlData(12), hub.getAxis(2));
    EXPECT_EQ(tx.getControlData(56), mc.throttleHold);
    for (float channel = 1; channel <= 8; ++channel) EXPECT_TRUE(std::isfinite(tx.getControlData(channel)));
    for (const auto& servo : *mc.servos) EXPECT_TRUE(std::isfinite(servo->getControlData(1))) << servo->name();
    for (const auto& mixer : *mc.mixers)
        for (float channel = 1; channel <= 4; ++channel)
            EXPECT_TRUE(std::isfinite(mixer->getControlData(channel))) << mixer->name();
    for (const auto& gyro : *mc.gyros) EXPECT_TRUE(std::isfinite(gyro->getControlData(1))) << gyro->name();
    for (const auto& motor : *mc.motors) EXPECT_TRUE(std::isfinite(motor->currentRPM)) << motor->name();

    // The counter sees an allocation when there is one.
    countingAllocations = true;
    auto probe = std::make_unique<int>(1);
    countingAllocations = false;
    EXPECT_GE(allocationCount.load(), 1);
}

/// A part that breaks the rule: it reads its section inside its step.
class LooksUpInItsStep final : public SimPart {
public:
    using SimPart::SimPart;
    void FixedUpdate(float /*dt*/) override { read = pr()->getParamNum(0.0f, "servoSpeed"); }
    float read = 0;
};

// The steps above look up no parameter: every part steps through physicsStep, which closes its section,
// and a look-up in a closed section aborts in this build. This shows the trap is armed on that path.
TEST(RadioStepDeathTest, APartThatLooksUpInItsStepAborts) {
#if !defined(RCSIM_ASSERTS)
    GTEST_SKIP() << "look-ups in a step are trapped only in builds with assertions";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ParamsRecord record;
    record.ht["servoSpeed"] = {"0.3"};
    LooksUpInItsStep part("servo", "S");
    part.setPr(&record);
    part.FixedUpdate(0.01f);
    EXPECT_EQ(part.read, 0.3f) << "open outside a step";
    EXPECT_DEATH(part.physicsStep(0.01f), "assertion failed");
}

}  // namespace
}  // namespace rcsim
