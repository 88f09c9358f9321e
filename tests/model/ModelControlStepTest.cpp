/*
 * Drives a ModelControl on a node tree inside a pf::Engine and checks its start-up, its physics
 * step and its frame step, then single helpers such as the ground probe, the smoke and the shadow.
 * The fixture builds the nodes and a minimal parameter section but leaves organizeModel to the
 * test. Time then advances through runFrame: 0 gives the start-up alone, kOneStep adds one physics
 * step. Radio parts made for the tests write into a journal or copy the step pose, so order and
 * timing can be read afterwards. The table-driven helper tests call the method directly, on a
 * fresh engine for each row.
 */
#include "model/ModelControl.h"

#include "radio/Controller.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"

#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include "support/TempDir.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::allocationCount;
using test::countingAllocations;

using Lines = std::vector<std::string>;

// The extra 0.0005 s is a margin against rounding: a frame of exactly 0.01 s could fall just short
// of a full step.
constexpr float kOneStep = 0.0105f;  ///< s: one fixed step of 0.01 s per frame

/// A radio part of kind Base that notes "type name" in a shared journal at each step, or throws.
template <class Base>
class Recording : public Base {
public:
    // The journal is held by reference and shared by the parts of a test, so entries of different
    // kinds land in one sequence and their order can be compared.
    Recording(std::string type, std::string name, std::vector<std::string>& journal, bool fails = false)
        : Base(std::move(type), std::move(name)), journal_(journal), fails_(fails) {}
    void FixedUpdate(float dt) override {
        EXPECT_NEAR(dt, 0.01f, 1e-6f);
        // Throws before the journal entry is written, so a failing part shows up in the journal
        // only by its absence.
        if (fails_) throw std::runtime_error("broken part");
        // type() and name() need this-> because Base is a template parameter and its members are
        // not looked up otherwise.
        journal_.push_back(this->type() + " " + this->name());
    }

private:
    // Must outlive every step of the part. The tests keep the journal as a local variable while
    // the fixture's engine owns the parts for longer, so no frame may run after the test body
    // ends.
    std::vector<std::string>& journal_;
    bool fails_;
};

// Replaces one kind's list with count recording parts named after the type and their index. With
// type "servo", count 3 and failing 1 it makes servo0, servo1 and servo2, of which servo1 throws.
// The default of -1 matches no index, so none fails.
template <class Base>
void recordingParts(ModelControl::RadioParts<Base>& parts, const std::string& type, std::vector<std::string>& journal,
                    int count, int failing = -1) {
    // Starts a new, empty list; parts from an earlier filling are destroyed here.
    parts.emplace();
    for (int i = 0; i < count; ++i)
        parts->push_back(std::make_unique<Recording<Base>>(type, type + std::to_string(i), journal, i == failing));
}

// Fixture with the tree Model > body > part and a ModelControl on the top node. It stops short of
// organizeModel, so that a test can also look at a model that is not ready.
class ModelStep : public ::testing::Test {
protected:
    // The root and the controller are references into the engine, bound in the initializer list;
    // the nodes and components belong to the engine.
    ModelStep() : root(engine.createNode("Model")), controller(root.addComponent<ModelControl>()) {
        engine.addModule<pf::PhysicsWorld>();
        part = &engine.createNode("part", &engine.createNode("body", &root));
        // The smallest section that serves here: just a verNumber, which loadParams answers with
        // 0.
        EXPECT_EQ(controller.mParams.loadParams(Lines{"#begin params", "verNumber 6", "#end params"}), 0.0f);
        // A section written without ".name" is looked up with its kind as its name too, hence
        // "params" twice.
        controller.pr = controller.mParams.getComponentPR("params", "params");
        // Sets by hand what loading a model would otherwise provide; no loader runs in this
        // fixture.
        controller.model = root.handle();
        controller.colliderMode = 1;
    }

    // Has to stay declared before root and controller: members are initialized in declaration
    // order, and both references come out of this engine.
    pf::Engine engine;
    pf::Node& root;
    ModelControl& controller;
    pf::Node* part = nullptr;
};

TEST_F(ModelStep, RadioPartsStepInTheFixedKindOrder) {
    // Comes before the lists are filled, so nothing it does to the radio lists can drop the
    // recording parts. Without this call the parts would not step at all, as
    // NothingRunsWhileNotReady shows.
    controller.organizeModel();
    std::vector<std::string> journal;
    // Filled in another order than the step's, two parts of a kind to show the index order.
    recordingParts(controller.switches, "switch", journal, 2);
    recordingParts(controller.motors, "motor", journal, 1);
    recordingParts(controller.receivers, "receiver", journal, 1);
    recordingParts(controller.mixers, "mixer", journal, 1);
    recordingParts(controller.gyros, "gyro", journal, 1);
    recordingParts(controller.servos, "servo", journal, 2);
    recordingParts(controller.transmiters, "transmiter", journal, 1);
    // One frame covers both the start-up and the first physics step, so each part is expected
    // exactly once.
    engine.runFrame(kOneStep);
    // The kinds go transmiter, servo, gyro, mixer, receiver, motor, switch, whatever the order of
    // filling; within a kind the index rises.
    EXPECT_EQ(journal, (Lines{"transmiter transmiter0", "servo servo0", "servo servo1", "gyro gyro0", "mixer mixer0",
                              "receiver receiver0", "motor motor0", "switch switch0", "switch switch1"}));
}

TEST_F(ModelStep, AFailingPartIsLoggedOnceAndTheOthersStillRun) {
    controller.organizeModel();
    std::vector<std::string> journal;
    // The failing servo sits in the middle and the failing gyro comes first, so both a part before
    // and parts after a throw are seen to run.
    recordingParts(controller.servos, "servo", journal, 3, 1);
    recordingParts(controller.motors, "motor", journal, 1);
    recordingParts(controller.gyros, "gyro", journal, 2, 0);
    // Has to exist before the frames, since the messages are counted from what it captures.
    pf::LogCapture log;
    // Two frames are needed to tell "logged once" from "logged at each step".
    engine.runFrame(kOneStep);
    engine.runFrame(kOneStep);
    // The same four entries twice: the second step again runs the healthy parts, and the gyros
    // come before the motor although the motor was added earlier.
    EXPECT_EQ(journal, (Lines{"servo servo0", "servo servo2", "gyro gyro1", "motor motor0", "servo servo0",
                              "servo servo2", "gyro gyro1", "motor motor0"}));
    EXPECT_EQ(log.count("servo servo1 failed in its physics step"), 1);
    EXPECT_EQ(log.count("gyro gyro0 failed in its physics step"), 1);
}

// organizeModel is left out on purpose here. A full frame with a physics step must then neither
// run the parts nor put the model on its layer.
TEST_F(ModelStep, NothingRunsWhileNotReady) {
    std::vector<std::string> journal;
    recordingParts(controller.servos, "servo", journal, 1);
    engine.runFrame(kOneStep);
    EXPECT_TRUE(journal.empty());
    // 0 is the layer the node was created with; the start-up must not have moved it.
    EXPECT_EQ(part->layer(), 0);
    EXPECT_FALSE(controller.colLayersSet);
}

TEST_F(ModelStep, ModelIsOnTheColliderLayerFromItsStartUpStep) {
    controller.organizeModel();
    engine.runFrame(0);  // start-up step only: no physics step yet
    EXPECT_TRUE(controller.colLayersSet);
    // The part hangs two levels below the root, so finding the layer on both shows that it is
    // handed down the tree and not just set on the model node.
    for (const pf::Node* at : {&root, part}) EXPECT_EQ(at->layer(), ModelControl::LAYER_MODEL_COLLIDER);
}

// Models swapped within one screen leave no top-level helpers behind; a marker the model was given stays.
TEST_F(ModelStep, TheGroundMarkerMadeAtStartUpGoesWithTheModel) {
    // Start-up makes the marker even though organizeModel was not called.
    engine.runFrame(0);
    ASSERT_NE(engine.find("ModelGroundPlane"), nullptr);
    // From here on root and controller refer to destroyed objects and must not be used again; the
    // rest of the test works on new nodes.
    engine.destroy(root);
    // The removal is checked only after a further frame, which gives the engine the chance to
    // carry out the destroy and the clean-up that follows from it.
    engine.runFrame(0);
    EXPECT_EQ(engine.find("ModelGroundPlane"), nullptr);

    pf::Node& other = engine.createNode("Other");
    pf::Node& given = engine.createNode("GivenMarker");
    // Set before the first frame, so that start-up finds a marker already there and has no reason
    // to make its own.
    other.addComponent<ModelControl>().groundPlane = given.handle();
    engine.runFrame(0);
    engine.destroy(other);
    engine.runFrame(0);
    // Compares the address, so a new node of the same name would not pass for the given one.
    EXPECT_EQ(engine.find("GivenMarker"), &given);
}

TEST_F(ModelStep, StartUpClearsCrashAndEngineState) {
    controller.organizeModel();
    // Non-zero values are put in first; otherwise a start-up that clears nothing would pass as
    // well.
    controller.modelCrash = 2;
    controller.propCrash = 1;
    controller.transBoatConv = 0.5f;
    controller.transGearConv = 0.5f;
    engine.runFrame(0);
    EXPECT_EQ(controller.modelCrash, 0.0f);
    EXPECT_EQ(controller.propCrash, 0.0f);
    EXPECT_EQ(controller.transHeliEngine, 0.0f);
    EXPECT_EQ(controller.transCarEngine, 0.0f);
    EXPECT_EQ(controller.transGearConv, 0.0f);
    EXPECT_EQ(controller.transBoatConv, 0.5f);  // left as it was
    // The handle is true only when it points to a live object, so start-up has supplied the ground
    // marker.
    EXPECT_TRUE(controller.groundPlane);
}

TEST_F(ModelStep, AngularVelocityIsTakenIntoModelAxes) {
    controller.organizeModel();
    root.setRotation(pf::Quat::euler(0, 0, 90));  // model x along world y
    // Runs the start-up before the body is touched, without a physics step that would already move
    // it.
    engine.runFrame(0);
    controller.body->setUseGravity(false);
    // World axes. With the model turned 90 degrees about z, its x axis lies along world y, so a
    // spin of 2 rad/s about world y has to appear as 2 on the model's x and 0 on its y.
    controller.body->setAngularVelocity({0, 2, 0});
    engine.runFrame(kOneStep);
    engine.runFrame(kOneStep);
    // The expected value comes from the current node rotation, and the loose tolerance leaves room
    // for the small turn made during the steps.
    const pf::Vec3 local = root.inverseTransformDirection(controller.body->angularVelocity());
    EXPECT_NEAR(controller.localAngularVelocity.x, local.x, 1e-3f);
    // Only the size is tested here; the sign is already covered by the comparison with local.x.
    EXPECT_NEAR(std::abs(controller.localAngularVelocity.x), 2.0f, 1e-2f);
    EXPECT_NEAR(controller.localAngularVelocity.y, 0.0f, 1e-2f);
}

/// A receiver that keeps the model's step pose as its own step sees it (twice, to show it is taken once).
class PoseProbe : public SimReceiver {
public:
    using SimReceiver::SimReceiver;
    // Replaces the receiver's own step entirely, so the probe needs no input or parameters.
    void FixedUpdate(float /*dt*/) override {
        const ModelControl::StepPose* first = mctx()->stepPose();
        // Equal addresses mean that both calls hand out the same stored pose.
        sameBothTimes = first == mctx()->stepPose();
        // Copies the pose, because stepPose() gives null again once the parts have stepped and the
        // test reads it only afterwards.
        seen = first != nullptr ? std::optional(*first) : std::nullopt;
    }
    // Empty until the first step, and emptied again by a step that offers no pose.
    std::optional<ModelControl::StepPose> seen;
    bool sameBothTimes = false;
};

// Compares exactly, without a tolerance: the pose has to hold the very numbers the nodes give, not
// merely close ones.
void expectSameVector(const pf::Vec3& got, const pf::Vec3& expected, const char* what) {
    EXPECT_EQ(got.x, expected.x) << what;
    EXPECT_EQ(got.y, expected.y) << what;
    EXPECT_EQ(got.z, expected.z) << what;
}

// Inside the radio step the parts read the pose taken once from the root and the body: exactly the numbers
// the nodes give, fresh each step; outside the step there is none.
TEST_F(ModelStep, RadioPartsReadThePoseOfTheirOwnStep) {
    controller.organizeModel();
    controller.receivers.emplace();
    controller.receivers->push_back(std::make_unique<PoseProbe>("receiver", "Probe"));
    // The cast holds because the element was pushed just above. The reference stays good as long
    // as the receivers list is not rebuilt.
    auto& probe = static_cast<PoseProbe&>(*controller.receivers->back());
    // The probe reaches the pose through mctx(), so this has to be set before the first step.
    probe.setMctx(&controller);
    engine.runFrame(0);
    controller.body->setUseGravity(false);
    EXPECT_EQ(controller.stepPose(), nullptr);

    struct Row {
        pf::Vec3 angles;    ///< degrees
        float height;       ///< m
        pf::Vec3 velocity;  ///< m/s
    };
    const std::vector<Row> rows = {
        {{0, 0, 0}, 0, {0, 0, 0}},        // level at rest
        {{30, 40, 10}, 12, {1, 2, 3}},    // tilted and moving
        {{170, -20, 95}, 3, {-4, 0, 1}},  // nearly upside down: a stale pose would show here
    };
    for (const Row& row : rows) {
        root.setPosition({0, row.height, 0});
        root.setRotation(pf::Quat::euler(row.angles));
        controller.body->setVelocity(row.velocity);
        // Called directly and not through runFrame, so the physics world cannot move the body
        // between the step and the comparison. Exact equality depends on this.
        controller.fixedUpdate();
        ASSERT_TRUE(probe.seen.has_value());
        EXPECT_TRUE(probe.sameBothTimes);
        const ModelControl::StepPose& pose = *probe.seen;
        EXPECT_TRUE(pose.hasRoot && pose.hasBody);
        // World up seen in model axes: (0, 1, 0) for the level row, something else once the model
        // is tilted.
        expectSameVector(pose.up, root.inverseTransformDirection(pf::Vec3::up()), "up");
        EXPECT_EQ(pose.height, root.position().y);
        expectSameVector(pose.velocity, controller.body->velocity(), "velocity");
        expectSameVector(pose.localVelocity, root.inverseTransformDirection(controller.body->velocity()),
                         "model-axes velocity");
        // The pose is withdrawn when the step ends, so code that runs later cannot read an
        // outdated one by accident.
        EXPECT_EQ(controller.stepPose(), nullptr) << "only while the parts step";
    }

    // Without a body: no velocity, the root's pose still.
    engine.destroy(*controller.body.get());
    // Lets the engine finish the removal, after which the body handle reads as null; the next line
    // relies on that.
    engine.runFrame(0);
    ASSERT_EQ(controller.body.get(), nullptr);
    controller.fixedUpdate();
    ASSERT_TRUE(probe.seen.has_value());
    EXPECT_TRUE(probe.seen->hasRoot);
    EXPECT_FALSE(probe.seen->hasBody);
    // The last row left a velocity of (-4, 0, 1), so zero here shows that nothing is carried over
    // from the step before.
    expectSameVector(probe.seen->localVelocity, {}, "no body, no velocity");
}

/// Sections of every radio kind (20 parts, wired receiver -> servos, mixers, gyros, switch, motors) and a
/// main section with mass properties.
Lines twentyRadioParts() {
    Lines lines = {"#begin params",    "verNumber 6", "modelMass 2.5", "centerOfGravity 0 0.1 0.02",
                   "dimensions 1 2 3", "#end params"};
    // Wraps keys in a matching pair of lines, such as "#begin servo.S0" and "#end servo.S0". The
    // captured vector is the one returned, so sections appear in call order.
    const auto section = [&lines](const std::string& kind, const std::string& name, const Lines& keys) {
        lines.push_back("#begin " + kind + "." + name);
        lines.insert(lines.end(), keys.begin(), keys.end());
        lines.push_back("#end " + kind + "." + name);
    };
    // The count is 1 transmitter + 1 receiver + 8 servos + 3 mixers + 3 gyros + 1 switch + 3
    // motors = 20. The test below asserts this sum, so a change here has to be made there too.
    section("transmiter", "Tx", {"debug 0"});
    section("receiver", "Rx", {"inputName Tx", "inputType transmiter"});
    for (int i = 0; i < 8; ++i) section("servo", "S" + std::to_string(i), {"inputName Rx", "inputType receiver"});
    for (int i = 0; i < 3; ++i) section("mixer", "M" + std::to_string(i), {"inputName Rx", "inputType receiver"});
    for (int i = 0; i < 3; ++i) section("gyro", "G" + std::to_string(i), {"inputName Rx", "inputType receiver"});
    // The switch is the one part fed by a servo, so a chain of three links, Rx to S0 to Sw, is
    // stepped as well.
    section("switch", "Sw", {"inputName S0", "inputType servo"});
    for (int i = 0; i < 3; ++i) section("motor", "E" + std::to_string(i), {"inputName Rx", "inputType receiver"});
    return lines;
}

TEST(ModelPhysicsStep, MassPropertiesAndTwentyRadioPartsAllocateNothing) {
    pf::Engine engine;
    engine.addModule<pf::PhysicsWorld>();
    pf::Node& root = engine.createNode("Model");
    ModelControl& mc = root.addComponent<ModelControl>();
    engine.createNode("part", &engine.createNode("body", &root)).addComponent<pf::BoxCollider>();
    ASSERT_EQ(mc.mParams.loadParams(twentyRadioParts()), 0.0f);
    mc.pr = mc.mParams.getComponentPR("params", "params");
    mc.model = root.handle();
    mc.colliderMode = 1;
    mc.organizeModel();
    std::size_t parts = 0;
    for (std::size_t count : {mc.transmiters->size(), mc.receivers->size(), mc.servos->size(), mc.mixers->size(),
                              mc.gyros->size(), mc.switches->size(), mc.motors->size()})
        parts += count;
    // Guards the real check: if sections were dropped while loading, a step over fewer parts would
    // prove too little.
    ASSERT_EQ(parts, 20u);
    // Whatever is allocated once, at start-up or in the first step, happens before the counting
    // starts.
    engine.runFrame(kOneStep);  // start-up and a first physics step

    allocationCount = 0;
    countingAllocations = true;
    // Calls the model's step directly, so only its own allocations are counted and not those of
    // the engine's frame or the physics world.
    for (int step = 0; step < 1000; ++step) mc.fixedUpdate();
    // Switched off before the expectations, because the test macros may allocate themselves.
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_NEAR(mc.body->mass(), 2.5f, 1e-6f);
    EXPECT_NEAR(mc.body->centerOfMass().y, 0.1f, 1e-6f);
    // Equals the third number of "dimensions 1 2 3", as the mass and the centre of mass above
    // equal their keys, so the counted steps worked with the loaded values.
    EXPECT_NEAR(mc.body->inertiaTensor().z, 3, 1e-6f);

    // The counter sees an allocation when there is one.
    countingAllocations = true;
    // Counts on from the 0 just confirmed, so one allocation is enough to show that the zero was
    // not due to a dead counter.
    auto probe = std::make_unique<int>(1);
    countingAllocations = false;
    EXPECT_GE(allocationCount.load(), 1);
}

TEST(ModelGroundProbe, HitsGroundAndWaterOnly) {
    struct Row {
        const char* what;
        const char* groundName;
        int groundLayer;
        bool water;
        float level;
    };
    // The box is centred at y -2.5 and 1 high, so its top and the expected level are at -2. The
    // last row keeps -1.7, the level held before any hit. The name test minds the case:
    // "LakeWater" counts as water, "water" does not.
    const std::vector<Row> rows = {
        {"ground on layer 0", "Floor", 0, false, -2},
        {"water by name", "LakeWater", 0, true, -2},
        {"water by layer", "Lake", ModelControl::LAYER_WATER_COLLIDER, true, -2},
        {"lower-case water is ground", "water", 0, false, -2},
        {"other layers are not hit: the level stays", "Roof", 3, false, -1.7f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        engine.addModule<pf::PhysicsWorld>();
        pf::Node& ground = engine.createNode(row.groundName);
        ground.setLayer(row.groundLayer);
        ground.setPosition({0, -2.5f, 0});
        ground.addComponent<pf::BoxCollider>().setSize({20, 1, 20});
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        mc.groundPlane = engine.createNode("plane").handle();
        // Probes from height 3, inside the 20 by 20 box. A hit gives a distance of 3 - (-2) = 5,
        // the missed layer 3 + 1.7 = 4.7.
        mc.updateGroundDistance({1, 3, 1});
        EXPECT_NEAR(mc.groundLevel, row.level, 1e-4f);
        EXPECT_NEAR(mc.groundDistance, 3 - row.level, 1e-4f);
        EXPECT_EQ(mc.overWater, row.water);
        // The marker's centre goes half a metre below the level: -2.5 for a hit, -2.2 for the
        // missed layer.
        EXPECT_NEAR(mc.groundPlane->localPosition().y, row.level - 0.5f, 1e-4f);
        // A second point shows that the distance is worked out from the height passed in, here 10
        // + 2 = 12 for a hit.
        EXPECT_NEAR(mc.getGroundDistance({0, 10, 0}), 10 - row.level, 1e-4f);
    }
}

TEST_F(ModelStep, FrameStepFlagsTheHubForConvertibles) {
    controller.organizeModel();
    controller.modelTransCapab = 1;
    // The hub is already in the scene but not yet linked through ctl; its presence alone must
    // change nothing.
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    engine.runFrame(kOneStep);  // no hub yet: the frame step does nothing, without failing
    EXPECT_FALSE(hub.transModel);
    controller.ctl = hub.handle<Controller>();
    engine.runFrame(kOneStep);
    EXPECT_TRUE(hub.transModel);
    // The flag follows the model in both directions: it is written again in a later frame, not
    // just raised once.
    controller.modelTransCapab = 0;
    engine.runFrame(kOneStep);
    EXPECT_FALSE(hub.transModel);
}

TEST_F(ModelStep, SkyIsAppliedOnTheFirstFrameEvenBeforeTheHubAndTheRestWaits) {
    controller.organizeModel();
    pf::Node& floor = engine.createNode("Floor");
    // Centre at -4 and height 1 put the top of the floor at -3.5, the level expected once the
    // probe runs.
    floor.setPosition({0, -4, 0});
    floor.addComponent<pf::BoxCollider>().setSize({20, 1, 20});
    engine.runFrame(kOneStep);
    EXPECT_TRUE(controller.skySet);
    EXPECT_NEAR(controller.groundLevel, -1.7f, 1e-6f);  // no hub: no ground probe yet
    controller.ctl = engine.createNode("Controller2").addComponent<Controller>().handle<Controller>();
    engine.runFrame(kOneStep);
    EXPECT_NEAR(controller.groundLevel, -3.5f, 1e-3f);
}

TEST(ModelSmoke, SpeedSizeRateAndColourFollowTheEngine) {
    struct Row {
        const char* what;
        float modelType, flag, rpm, pitch;
        float speed, size, rate, alpha;  // alpha in 1/255
    };
    // In these rows the rate is 100 times the flag, and alpha is 50 per flag step for planes but
    // 20 for helicopters. Helicopter speed is half the pitch (6 gives 3) and does not follow rpm,
    // while plane speed rises with rpm.
    const std::vector<Row> rows = {
        {"plane idling, light", ModelControl::MODELTYPE_PLANE, 1, 0.01f, 0, 0.5f, 0.3f, 100, 50},
        {"plane half speed: at least 3", ModelControl::MODELTYPE_PLANE, 1, 0.5f, 0, 3, 1, 100, 50},
        {"plane full, heavy", ModelControl::MODELTYPE_PLANE, 2, 1, 0, 5, 1, 200, 100},
        {"helicopter: speed from the blade pitch", ModelControl::MODELTYPE_HELI, 2, 0.8f, 6, 3, 1, 200, 40},
        {"helicopter idling, light", ModelControl::MODELTYPE_HELI, 1, 0, 4, 2, 0.3f, 100, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        auto& system = engine.createNode("Smoke1", &model).addComponent<pf::ParticleSystem>();
        mc.smoke1System = system.handle<pf::ParticleSystem>();
        mc.modelType = row.modelType;
        mc.smokeFlag = row.flag;
        mc.rpm = row.rpm;
        mc.relativePropPitchDegree = row.pitch;
        mc.updateSmoke();
        EXPECT_NEAR(system.main.startSpeed.min, row.speed, 1e-5f);
        EXPECT_NEAR(system.main.startSize.min, row.size, 1e-5f);
        EXPECT_EQ(system.emission.rateOverTime, row.rate);
        EXPECT_NEAR(system.main.startColor.a, row.alpha / 255.0f, 1e-6f);
    }
}

TEST(ModelSmoke, OffOrMissingSmokeIsLeftAlone) {
    pf::Engine engine;
    pf::Node& model = engine.createNode("Model");
    ModelControl& mc = model.addComponent<ModelControl>();
    mc.updateSmoke();  // no system: nothing
    auto& system = engine.createNode("Smoke1", &model).addComponent<pf::ParticleSystem>();
    mc.smoke1System = system.handle<pf::ParticleSystem>();
    // The engine runs at full rpm, so the zero flag alone must keep the smoke from being touched.
    mc.smokeFlag = 0;
    mc.rpm = 1;
    mc.updateSmoke();
    // Compares with a newly built Emission, so the test holds whatever the default rate is.
    EXPECT_EQ(system.emission.rateOverTime, pf::ParticleSystem::Emission{}.rateOverTime);
}

TEST(ModelSmoke, LoadedFromTheShippedSmokeStoppedAndTurnedForHelicopters) {
    test::TempDir res;
    res.write("Common/Smoke/Smoke1.prefab", R"({"name": "Smoke1", "components": [{"type": "ParticleSystem"}]})");
    for (const float type : {ModelControl::MODELTYPE_PLANE, ModelControl::MODELTYPE_HELI}) {
        SCOPED_TRACE(type);
        pf::Engine engine;
        engine.addModule<pf::RenderWorld>();
        auto& resources = engine.addModule<pf::Resources>(res.path());
        // Makes the component types known by name; the prefab's "ParticleSystem" entry depends on
        // it.
        pf::registerPlatformComponents(resources.components());
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        mc.model = model.handle();
        mc.modelType = type;
        mc.loadSmoke();
        // 0 means loaded but switched off; -1, checked at the end, means there is no smoke to
        // switch on.
        EXPECT_EQ(mc.smokeFlag, 0.0f);
        ASSERT_TRUE(mc.smoke1System);
        EXPECT_FALSE(mc.smoke1System->isPlaying());
        pf::Node* smoke = model.find("Smoke1");
        ASSERT_NE(smoke, nullptr);
        // The dot product with world up is 0 for a level jet and 1 or -1 for a vertical one, so
        // planes must blow along the horizontal and helicopters up or down.
        const float forwardUp = pf::Vec3::dot(smoke->forward(), pf::Vec3(0, 1, 0));
        EXPECT_NEAR(std::abs(forwardUp), type == ModelControl::MODELTYPE_HELI ? 1.0f : 0.0f, 1e-4f);
    }
    // An engine without a Resources module: loading must give up cleanly, set the flag to -1 and
    // leave no empty child behind.
    pf::Engine bare;
    pf::Node& model = bare.createNode("Model");
    ModelControl& mc = model.addComponent<ModelControl>();
    mc.model = model.handle();
    mc.loadSmoke();
    EXPECT_EQ(mc.smokeFlag, -1.0f);
    EXPECT_EQ(model.childCount(), 0u);
}

TEST(ModelShadow, ShrinksWithHeightAndParksOverWater) {
    struct Row {
        const char* what;
        float modelHeight;
        bool water;
        float y, scale;
    };
    // The shadow lies 0.01 above the ground point at -2, so at -1.99. A model at 2.01 is 4 m above
    // that and gets 60 % of s_scale1: 2 * 0.6 = 1.2. The size never drops below 10 %, which is
    // 0.2.
    const std::vector<Row> rows = {
        {"on the ground: full size", -1.99f, false, -1.99f, 2},
        {"4 m up: 60 %", 2.01f, false, -1.99f, 1.2f},
        {"above s_height: 10 %", 30, false, -1.99f, 0.2f},
        {"over water: parked at 10 %", 1, true, -10000, 0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        pf::Node& blob = engine.createNode("ModelShadow");
        mc.shadow = blob.handle();
        mc.s_scale1 = 2;
        mc.groundProj = {3, -2, 4};
        mc.overWater = row.water;
        mc.placeShadow(row.modelHeight);
        EXPECT_NEAR(blob.position().x, 3, 1e-4f);
        EXPECT_NEAR(blob.position().y, row.y, 1e-3f);
        // Over water only the height changes; x and z still follow the ground point.
        EXPECT_NEAR(blob.position().z, 4, 1e-4f);
        EXPECT_NEAR(blob.localScale().x, row.scale, 1e-4f);
        EXPECT_NEAR(blob.localScale().z, row.scale, 1e-4f);
        // The blob is shrunk in x and z only; its y scale stays 1.
        EXPECT_EQ(blob.localScale().y, 1.0f);
    }
}

}  // namespace
}  // namespace rcsim
