/*
 * Checks the behaviour that flight and contact parts share: blank start values, plain accessors,
 * the weak link to the owning controller and the step driven by the engine's fixed update. The
 * fixture gives each test its own engine and one node, to which real parts or a recording subclass
 * are attached. The recording part keeps the step lengths it is given, so a test can run frames
 * first and compare them with the engine's fixed step afterwards.
 */
#include "aero/PhysicsPart.h"

#include "aero/PhysicsMainRotor.h"
#include "aero/PhysicsProp.h"
#include "aero/PhysicsSphere.h"
#include "aero/PhysicsTailRotor.h"
#include "aero/PhysicsWing.h"
#include "contact/BasicGear.h"
#include "contact/CarControl.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rcsim {
namespace {

/// Records its steps; looks its section up inside the step when told to.
class RecordingPart : public pf::Cloneable<RecordingPart, PhysicsPart> {
public:
    std::vector<float> steps;
    bool lookUpInStep = false;

protected:
    void physicsStep(float dt) override {
        steps.push_back(dt);
        // Only the call matters, so its result is dropped. A section must have been set
        // beforehand, because pr() is null on a new part.
        if (lookUpInStep) (void)pr()->getParamNum(0.0f, "area");
    }
};

class PhysicsPartTest : public ::testing::Test {
protected:
    pf::Engine engine;
    // Built from engine, so engine has to stay declared above it.
    pf::Node& node = engine.createNode("wing");
};

// Propellers and the rotors built on them are named "noname" and typed by their own constructor.
TEST_F(PhysicsPartTest, EveryKindStartsBlankAndAnswersNoChannels) {
    struct Kind {
        const char* what;
        std::function<PhysicsPart&(pf::Node&)> add;
        const char* name;
        const char* type;
    };
    const std::vector<Kind> kinds = {
        {"lifting surface", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<PhysicsWing>(); }, "", ""},
        {"drag sphere", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<PhysicsSphere>(); }, "", ""},
        {"propeller", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<PhysicsProp>(); }, "noname", "propeller"},
        {"tail rotor", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<PhysicsTailRotor>(); }, "noname",
         "tailrotor"},
        {"main rotor", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<PhysicsMainRotor>(); }, "noname",
         "mainrotor"},
        {"gear leg", [](pf::Node& n) -> PhysicsPart& { return n.addComponent<BasicGear>(); }, "", ""},
    };
    for (const auto& [what, add, name, type] : kinds) {
        PhysicsPart& part = add(node);
        EXPECT_EQ(part.name(), name) << what;
        EXPECT_EQ(part.type(), type) << what;
        EXPECT_EQ(part.pr(), nullptr) << what;
        EXPECT_EQ(part.mctx(), nullptr) << what;
        EXPECT_EQ(part.transformType(), 0.0f) << what;
        EXPECT_EQ(part.debug(), 0.0f) << what;
        EXPECT_EQ(part.getNumberOfChannels(), 0.0f) << what;
        // Channels are passed as floats, so a part without channels has to answer 0 for zero,
        // negative and fractional numbers as well as for whole ones.
        for (float channel : {1.0f, 4.0f, 100.0f, 0.0f, -3.0f, 2.5f, -0.5f})
            EXPECT_EQ(part.getControlData(channel), 0.0f) << what << " channel " << channel;
    }
}

TEST_F(PhysicsPartTest, AccessorsKeepWhatTheAssemblySets) {
    ParamsRecord record;
    auto& part = node.addComponent<PhysicsWing>();
    // Values set through the interface are read back from the part itself, which shows that both
    // work on the same fields.
    ControlDataInterface& asSource = part;
    asSource.setName("left");
    asSource.setType("liftsurface");
    asSource.setPr(&record);
    part.setTransformType(12);
    part.setDebug(2);
    EXPECT_EQ(part.name(), "left");
    EXPECT_EQ(part.type(), "liftsurface");
    EXPECT_EQ(part.pr(), &record);
    EXPECT_EQ(part.transformType(), 12.0f);
    EXPECT_EQ(part.debug(), 2.0f);
}

TEST_F(PhysicsPartTest, TheOwnerReadsNullOnceItIsGone) {
    pf::Node& model = engine.createNode("Model");
    auto& owner = model.addComponent<ModelControl>();
    auto& part = node.addComponent<PhysicsWing>();
    part.setMctx(&owner);
    EXPECT_EQ(part.mctx(), &owner);
    // The part sits on a separate root node and so outlives the model; destroying at once lets the
    // next line see the cleared link.
    engine.destroyImmediate(model);
    EXPECT_EQ(part.mctx(), nullptr);  // a weak link: never a dangling pointer
    part.setMctx(nullptr);
    EXPECT_EQ(part.mctx(), nullptr);
}

// A model copied whole (a crashed copy, a display model) has parts that drive the copy, not the original;
// a part copied alone keeps its owner.
TEST_F(PhysicsPartTest, ACopiedModelsPartsReferToTheCopiedController) {
    pf::Node& model = engine.createNode("Model");
    auto& owner = model.addComponent<ModelControl>();
    // As a child of the model, the wing is copied together with its owner. Copied alone further
    // down, its owner lies outside the copied tree and the link stays as it was.
    pf::Node& wing = engine.createNode("wing", &model);
    wing.addComponent<PhysicsWing>().setMctx(&owner);
    auto& car = model.addComponent<CarControl>();
    car.setMctx(&owner);

    pf::Node& copy = engine.instantiate(model);
    const ModelControl* copiedOwner = copy.getComponent<ModelControl>();
    ASSERT_NE(copiedOwner, nullptr);
    EXPECT_EQ(copy.child(0)->getComponent<PhysicsWing>()->mctx(), copiedOwner);
    EXPECT_EQ(copy.getComponent<CarControl>()->mctx(), copiedOwner);

    pf::Node& lone = engine.instantiate(wing);
    EXPECT_EQ(lone.getComponent<PhysicsWing>()->mctx(), &owner);
}

TEST_F(PhysicsPartTest, TheFixedStepRunsThePartsStepWithTheFixedStepLength) {
    ParamsRecord record;
    record.ht["area"] = {"0.5"};
    auto& part = node.addComponent<RecordingPart>();
    part.setPr(&record);
    // Three frames make 0.15 s. How many fixed steps fit in depends on the engine's setting, so
    // the test asks for at least one and checks the length of each.
    for (int i = 0; i < 3; ++i) engine.runFrame(0.05f);
    ASSERT_FALSE(part.steps.empty());
    for (float dt : part.steps) EXPECT_FLOAT_EQ(dt, engine.time().fixedDeltaTime());
    EXPECT_EQ(record.getParamNum(0.0f, "area"), 0.5f);  // open again between steps
}

#if defined(RCSIM_ASSERTS)
TEST_F(PhysicsPartTest, ALookUpInsideAPhysicsStepAssertsDeathTest) {
    ParamsRecord record;
    record.ht["area"] = {"0.5"};
    auto& part = node.addComponent<RecordingPart>();
    part.setPr(&record);
    part.lookUpInStep = true;
    // The section and key are valid, so the lookup can fail only for being made inside a step. The
    // frame dies in a child process, whose error output must contain the failed condition.
    EXPECT_DEATH(engine.runFrame(0.05f), "stepDepth_ == 0");
}
#endif

}  // namespace
}  // namespace rcsim
