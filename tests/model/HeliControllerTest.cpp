/*
 * Flies a simulated 1 kg helicopter with injected stick values and checks the controller's forces,
 * disc and tail angles, rotor spin, crash handling, tuning keys and firing. The tests build a
 * simulation, put a StockHeli on it, change the scene or the sticks through its pointers, step,
 * then read controller fields or the body's motion. The simulation must be declared before the
 * model, which keeps a reference to it. The controller starts in the first step after
 * construction, and that start clears the crash flag, so a test that needs a crash must set it
 * after a step.
 */
#include "model/HeliController.h"

#include "aero/Wind.h"
#include "core/Context.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "platform/io/Log.h"
#include "platform/physics/SimTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using pf::test::SimTestContext;

/// Air that stands still: the drag is the body's own speed only.
class StillAir : public Wind {
public:
    // Zero at every position, yet having a field matters: the crash test expects drag with this
    // one attached and none while the context's wind is null.
    Vec3 getWindVect(const Vec3& /*position*/) override { return {}; }
};

// Tests fill this with designated initializers, which must follow the declaration order; whatever
// they leave out keeps the default below.
struct HeliOptions {
    bool modelController = true;  ///< the stock model controller on the top node, as content has it
    bool kinematic = false;       ///< held in place: the disc and tail move, the body does not
    bool gravity = true;
    std::vector<std::string> keys{};  ///< the current model's item; none when empty
    // Picks the value when a key lists several, counted from 1: "cyclicCoef 1.5 2 3" at skill 2
    // gives 2.
    int skill = 1;
};

/// A stock helicopter of 1 kg on its own in the air: context, input hub (sticks injected) and the controller.
class StockHeli {
public:
    // Builds the scene in order of need: context and hub first, then the body, and the controller
    // last. No step runs after the controller is added, so a test can still change its fields, the
    // context or the nodes before it starts. The options are only read here, so a temporary is
    // fine.
    explicit StockHeli(SimTestContext& sim, const HeliOptions& options = {}) : sim_(sim) {
        // Static state would carry over from an earlier model, so it is cleared before the new hub
        // is created.
        Controller::shared.reset();
        context = &sim.engine.createNode("Context").addComponent<Context>();
        context->totalUseTime = 0;
        context->curSkill = options.skill;
        hub = &sim.engine.createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<ControlerData>();
        context->ctl = hub->handle<Controller>();
        sim.step();  // the hub starts with every axis at -1; the sticks are centred after that
        // Centred means no thrust, not a hover: at rest the thrust is axis 3 × 2 × 9.81 N, so a
        // test that wants the model carried must set 0.5.
        for (int axis = 1; axis <= 5; ++axis) stick(axis, 0);
        if (!options.keys.empty()) {
            auto item = std::make_shared<GameItem>();
            item->paramLines = options.keys;
            item->loadParams();
            context->modelItems = {item};
        }
        root = &sim.engine.createNode("Heli");
        // The climb test repeats this height as its start value; change both together.
        root->setPosition({0, 10, 0});
        root->addComponent<pf::BoxCollider>().setSize({1, 0.3f, 0.3f});
        body = &root->addComponent<pf::RigidBody>();
        body->setMass(1);
        body->setUseGravity(options.gravity);
        body->setKinematic(options.kinematic);
        // Must stay the root's first child, because the controller records that child as the
        // context's mobj when it starts.
        bodyNode = &sim.engine.createNode("body", root);
        if (options.modelController) root->addComponent<ModelContext>().body = body->handle<pf::RigidBody>();
        heli = &root->addComponent<HeliController>();
    }
    // Leaves no shared hub behind for the next test. A copy would run this too and clear the hub
    // under the model still in use, hence the deleted copy operations.
    ~StockHeli() { Controller::shared.reset(); }
    StockHeli(const StockHeli&) = delete;
    StockHeli& operator=(const StockHeli&) = delete;

    /// Axes 1 aileron, 2 elevator, 3 collective, 4 rudder, 5 fire.
    void stick(int axis, float value) { hub->setAxis(axis, value); }
    /// Runs the start-up step (the stock controller then gives the body a start-up climb of 1 m/s) and puts
    /// the body back at rest where it started.
    void startAtRest() {
        // Read before the step, because the climb already moves the body during it. Rotation is
        // not put back, so call this while the sticks are centred.
        const Vec3 start = root->position();
        sim_.step();
        root->setPosition(start);
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    /// A node "body/<name>_mov/<name>_rot" as the rigging makes it.
    pf::Node& rotorNode(const std::string& name) {
        // The inner node is returned because the spin shows in its local rotation; the outer one
        // is only its pivot. Callers add the pair before the first step.
        pf::Node& pivot = sim_.engine.createNode(name + "_mov", bodyNode);
        return sim_.engine.createNode(name + "_rot", &pivot);
    }

    // Plain pointers into the simulation's engine; the model never deletes them, and they are of
    // no use once the simulation is gone.
    Context* context = nullptr;
    Controller* hub = nullptr;
    pf::Node* root = nullptr;
    pf::Node* bodyNode = nullptr;
    pf::RigidBody* body = nullptr;
    HeliController* heli = nullptr;

private:
    SimTestContext& sim_;
};

// Each call has its own simulation, so the results do not influence each other. Without
// startAtRest the 1 m/s climb would add about a metre in one second, far more than the 0.05 m
// allowed for the hover.
float heightAfter(float collective, float seconds) {
    SimTestContext sim;
    StockHeli model(sim);
    model.startAtRest();
    model.stick(3, collective);
    sim.simulate(seconds);
    return model.root->position().y;
}

TEST(HeliController, StartTakesTheModelAndClearsTheCrash) {
    SimTestContext sim;
    StockHeli model(sim);
    // Raised before the first step, so that it is the controller's start that has to clear it.
    model.context->crashFlag = 1;
    sim.step();
    EXPECT_EQ(model.context->modelObject.get(), model.root);
    EXPECT_EQ(model.context->mobj.get(), model.bodyNode) << "the first child";
    EXPECT_EQ(model.context->crashFlag, 0);
    EXPECT_EQ(model.root->layer(), ModelControl::LAYER_MODEL_COLLIDER);
    EXPECT_EQ(model.bodyNode->layer(), ModelControl::LAYER_MODEL_COLLIDER);
    // A solid 1 kg box of the collider's size would have (0.3² + 0.3²) / 12 = 0.015 about x, so
    // 0.05 shows a value that was set and not derived from the shape.
    EXPECT_NEAR(model.body->inertiaTensor().x, 0.05f, 1e-6f);
    EXPECT_NEAR(model.body->centerOfMass().magnitude(), 0, 1e-6f);
    EXPECT_FLOAT_EQ(model.heli->cyclicMix, -0.1f);
    EXPECT_FLOAT_EQ(model.heli->transLiftCoef, 0.3f);
}

TEST(HeliController, CollectiveClimbsHoldsAndSinks) {
    const float start = 10;
    const float hold = heightAfter(0.5f, 1);  // 0.5 × 2 × 9.81 N carries 1 kg
    EXPECT_NEAR(hold, start, 0.05f) << "half collective hovers";
    EXPECT_GT(heightAfter(1, 1), start + 2) << "full collective climbs";
    const float fall = start - 0.5f * 9.81f;  // where a dropped body is after 1 s
    // Free fall ends near 5.1 m, so the two checks below accept a height between about -4.9 and 9
    // m.
    const float low = heightAfter(-1, 1);
    EXPECT_LT(low, start - 1) << "low collective sinks";
    EXPECT_GT(low, fall - 10) << "the sink term brakes the fall (it pushes while the model sinks)";
}

TEST(HeliController, CentredSticksAtRestGiveOnlyTheThrust) {
    SimTestContext sim;
    // Gravity is off because this collective gives only 0.3 × 2 × 9.81 = 5.9 N, less than the
    // weight of 9.81 N.
    StockHeli model(sim, {.gravity = false});
    model.stick(3, 0.3f);
    sim.step();
    const HeliController& heli = *model.heli;
    EXPECT_NEAR(heli.speed, 0, 1e-6f) << "the first step sees no speed";
    EXPECT_NEAR(heli.thrust, 0.3f * 9.81f * 2, 1e-4f);
    EXPECT_NEAR(heli.hForce.magnitude(), 0, 1e-6f);
    EXPECT_NEAR(heli.rForce.magnitude(), 0, 1e-6f);
    EXPECT_NEAR(model.body->angularVelocity().magnitude(), 0, 1e-5f);
    EXPECT_GT(model.body->velocity().y, 0);
    EXPECT_NEAR(model.body->velocity().x, 0, 1e-6f);
}

TEST(HeliController, CyclicTiltsTheModelAndMovesItThatWay) {
    struct Row {
        int axis;
        float value;
        Vec3 way;  ///< expected direction of the tilt of the up axis and of the motion
    };
    const Row rows[] = {
        {2, 1, {1, 0, 0}},    // elevator: towards +x
        {2, -1, {-1, 0, 0}},  // and back
        {1, 1, {0, 0, -1}},   // aileron: sideways
        {1, -1, {0, 0, 1}},
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockHeli model(sim);
        // Half collective carries the weight, so a tilt turns part of the thrust into sideways
        // motion.
        model.stick(3, 0.5f);
        model.stick(row.axis, row.value);
        sim.simulate(0.4f);
        const Vec3 up = model.root->up();
        const Vec3 velocity = model.body->velocity();
        // The dot product is the horizontal part of the up axis; 0.05 is a tilt of about 3
        // degrees.
        EXPECT_GT(Vec3::dot(up, row.way), 0.05f) << "axis " << row.axis << " " << row.value;
        EXPECT_GT(Vec3::dot(velocity, row.way), 0.05f) << "axis " << row.axis << " " << row.value;
    }
}

TEST(HeliController, PedalYawsBothWays) {
    for (const float rudder : {1.0f, -1.0f}) {
        SimTestContext sim;
        StockHeli model(sim, {.gravity = false});
        model.stick(4, rudder);
        sim.simulate(0.3f);
        const float yaw = model.body->angularVelocity().y;
        // Multiplying by the rudder folds both directions into one check: a yaw of -0.8 with
        // rudder -1 counts as 0.8.
        EXPECT_GT(yaw * rudder, 0.5f) << "rudder " << rudder;
        EXPECT_NEAR(model.body->angularVelocity().x, 0, 1e-3f);
    }
}

TEST(HeliController, HeldSticksSettleTheDiscAndTheTail) {
    struct Row {
        float cyclicCoef;
        int axis;
        float disc, tail;  ///< degrees from the rest directions after a steady hold
    };
    // Three times the coefficient does not give three times the angle: 3 × 17 = 51 degrees is
    // beyond the limit, so the disc stops at 30.
    const Row rows[] = {
        {1, 1, 17, 0},  // the stick term balances the return term
        {3, 1, 30, 0},  // pulled back to the flybar limit
        {1, 2, 17, 0},
        {1, 4, 0, 20},  // rudder: the tail limit
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        // The body is held so that only the disc and tail move; two seconds are enough for them to
        // settle.
        StockHeli model(sim, {.kinematic = true});
        model.heli->cyclicCoef = row.cyclicCoef;
        model.stick(row.axis, 1);
        sim.simulate(2);
        const HeliController& heli = *model.heli;
        EXPECT_NEAR(Vec3::angle(heli.mainDir, heli.mainDirParam), row.disc, 1) << "axis " << row.axis;
        EXPECT_NEAR(Vec3::angle(heli.tailDir, heli.tailDirParam), row.tail, 0.5f) << "axis " << row.axis;
    }
}

TEST(HeliController, FixedPitchThrustAndRotorSpinFollowTheThrottle) {
    struct Row {
        float fixedPitch, throttle;
        float thrust;     ///< N, at rest
        float spinSteps;  ///< rotor turn per step, in steps of dt × 23.0776 rad
    };
    // With fixed pitch, p is (throttle + 1) / 2, so -0.85 gives 0.075. With collective pitch the
    // throttle keeps its sign, and -1 pushes down with the full 19.62 N.
    const Row rows[] = {
        {1, -1, 0, 0.6f},         // p 0: no thrust, the rotor idles
        {1, -0.85f, 0, 0.6f},     // p 0.075 is below 0.1: still none
        {1, 1, 2 * 9.81f, 1.6f},  // p 1
        {0, 1, 2 * 9.81f, 1.0f},  // collective pitch: a steady spin
        {0, -1, -2 * 9.81f, 1.0f},
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        StockHeli model(sim, {.kinematic = true});
        pf::Node& blades = model.rotorNode("rotorBlades");
        pf::Node& tail = model.rotorNode("tailBlades");
        model.heli->fixedPithFlag = row.fixedPitch;
        model.stick(3, row.throttle);
        sim.step();
        // Converts radians to degrees. If dt were 0.02 s, 1.6 steps would be 1.6 × 0.02 × 23.0776
        // = 0.74 rad, or about 42 degrees. The main rotor turns about the up axis and the tail
        // rotor about forward.
        const float turn = row.spinSteps * sim.dt() * HeliController::kSpinPerStep * 180 / 3.14159265f;
        EXPECT_NEAR(model.heli->thrust, row.thrust, 1e-3f) << row.fixedPitch << " " << row.throttle;
        EXPECT_NEAR(pf::Quat::angle(blades.localRotation(), pf::Quat::angleAxis(turn, Vec3::up())), 0, 0.01f);
        EXPECT_NEAR(pf::Quat::angle(tail.localRotation(), pf::Quat::angleAxis(turn, Vec3::forward())), 0, 0.01f);
    }
}

TEST(HeliController, TranslationalLiftAddsItsFullShareFromFiveMetresASecond) {
    for (const float speed : {0.0f, 2.5f, 5.0f, 8.0f}) {
        SimTestContext sim;
        StockHeli model(sim);  // hovering: no vertical speed to add the sink term
        model.startAtRest();
        model.stick(3, 0.5f);
        // Must follow startAtRest, which sets the velocity to zero.
        model.body->setVelocity({speed, 0, 0});
        sim.step(2);  // the second step sees the speed
        // Grows linearly and stops at 5 m/s: 2.5 m/s gives 0.15 and 8 m/s still 0.3. At 2.5 m/s
        // the thrust is then (1 + 0.15) × 9.81 = 11.3 N.
        const float share = std::min(speed, 5.0f) / 5 * 0.3f;
        EXPECT_NEAR(model.heli->transLift, share, 0.01f) << speed;
        EXPECT_NEAR(model.heli->thrust, (0.5f * 2 + share) * 9.81f, 0.1f) << speed;
    }
}

TEST(HeliController, ACrashStopsThrustAndTorquesButTheDragStays) {
    for (const bool wind : {false, true}) {
        SimTestContext sim;
        StockHeli model(sim, {.gravity = false});
        if (wind) model.context->wind = std::make_shared<StillAir>();
        // Full collective and elevator stay held through the crash, so thrust or torque that was
        // not cut off would show in the velocities.
        model.stick(3, 1);
        model.stick(2, 1);
        // Lets the controller start first; otherwise its start would clear the crash flag set
        // next.
        sim.step();
        model.context->crashFlag = 1;
        model.body->setVelocity({5, 0, 0});
        model.body->setAngularVelocity({});
        sim.simulate(0.5f);
        EXPECT_EQ(model.heli->thrust, 0) << wind;
        EXPECT_NEAR(model.body->angularVelocity().magnitude(), 0, 1e-4f) << "no torque after the crash";
        EXPECT_NEAR(model.body->velocity().y, 0, 1e-3f) << "no thrust after the crash";
        if (wind)
            EXPECT_LT(model.body->velocity().x, 4.9f) << "the drag brakes the crashed model";
        else
            EXPECT_NEAR(model.body->velocity().x, 5, 1e-3f) << "without a wind field there is no drag";
    }
}

TEST(HeliController, ACrashedRotorShowsItsStoppedLook) {
    SimTestContext sim;
    StockHeli model(sim, {.kinematic = true});
    pf::Node& blades = model.rotorNode("rotorBlades");
    model.stick(3, 1);
    sim.step();
    // The rotor must have turned before the crash, or the unchanged rotation afterwards would
    // prove nothing.
    const pf::Quat turned = blades.localRotation();
    EXPECT_GT(pf::Quat::angle(turned, pf::Quat::identity()), 0.1f);
    model.context->crashFlag = 1;
    sim.step(3);
    EXPECT_NEAR(pf::Quat::angle(blades.localRotation(), turned), 0, 1e-4f) << "the rotor stops";
}

TEST(HeliController, SinkingBelowTheGroundIsLoggedOncePerSinkingAndCrashes) {
    for (const bool withModelController : {false, true}) {
        SCOPED_TRACE(withModelController);
        SimTestContext sim;
        // The capture lasts for the whole pass and is not emptied, so the second count of 2
        // includes the first sinking.
        pf::LogCapture log;
        StockHeli model(sim, {.modelController = withModelController, .kinematic = true});
        // As instantiation leaves a stock helicopter: its stock controller knows its kind.
        if (auto* stock = model.root->getComponent<ModelContext>()) stock->mType = ModelControl::M_HELI;
        model.context->groundLevel = 0;
        model.root->setPosition({0, -1, 0});
        // Five steps below the ground must give one line: the event is the crossing, not each step
        // spent below.
        sim.step(5);
        EXPECT_EQ(log.count("---------------------under water"), 1);
        EXPECT_EQ(model.context->crashFlag, 1);
        // Coming back above the ground level arms the event again; without it the next descent
        // would not count as new.
        model.root->setPosition({0, 1, 0});
        sim.step(3);
        model.root->setPosition({0, -1, 0});
        sim.step(3);
        EXPECT_EQ(log.count("---------------------under water"), 2) << "a second sinking is a second event";
    }
}

TEST(HeliController, WithoutTheStockControllerItCountsItsOwnUseTime) {
    SimTestContext sim;
    StockHeli model(sim, {.modelController = false, .kinematic = true});
    model.context->mType = ModelControl::M_HELI;
    model.context->groundLevel = 0;  // no ground to probe: the model flies 10 m up
    sim.step(10);
    // The step inside the StockHeli constructor is not counted, because the controller does not
    // exist yet; all ten steps here are, including the one in which it starts.
    EXPECT_NEAR(model.context->totalUseTime, 10 * sim.dt(), 1e-5f);
}

TEST(HeliController, ItemKeysTuneBySkillAndRefuseWhatWouldBreakTheStep) {
    struct Row {
        std::vector<std::string> keys;
        int skill;
        float cyclicCoef, pitchThrustSpd, dragCoef;
        bool warned;
    };
    // Only the value chosen for the skill is judged: "-3 7" passes at level 2, which takes 7, but
    // at level 1 the -3 is refused with a warning and the default 10 stays.
    const std::vector<Row> rows = {
        {{"cyclicCoef 1.5 2 3", "dragCoef 4"}, 2, 2, 10, 4, false},
        {{"cyclicCoef 1.5"}, 3, 1.5f, 10, 1, false},  // one value serves every level
        {{"pitchThrustSpd 0"}, 1, 1, 10, 1, true},    // the step divides by it
        {{"pitchThrustSpd -3 7"}, 2, 1, 7, 1, false},
        {{"pitchThrustSpd -3 7"}, 1, 1, 10, 1, true},
        {{"cyclicCoef inf", "thrustCoef x"}, 1, 1, 10, 1, false},  // not numbers: the defaults stay
    };
    for (const Row& row : rows) {
        SimTestContext sim;
        pf::LogCapture log;
        StockHeli model(sim, {.gravity = false, .keys = row.keys, .skill = row.skill});
        model.stick(3, 0.2f);
        // Sinking at 3 m/s brings the sink term into the step as well.
        model.body->setVelocity({0, -3, 0});
        sim.step(3);
        const HeliController& heli = *model.heli;
        EXPECT_FLOAT_EQ(heli.cyclicCoef, row.cyclicCoef) << row.keys[0];
        EXPECT_FLOAT_EQ(heli.pitchThrustSpd, row.pitchThrustSpd) << row.keys[0];
        EXPECT_FLOAT_EQ(heli.dragCoef, row.dragCoef) << row.keys[0];
        // Compared with the expected flag, so a warning where none is due fails too.
        EXPECT_EQ(log.contains("HeliController: "), row.warned) << row.keys[0];
        // A division by zero would show up here as infinity or NaN.
        EXPECT_TRUE(std::isfinite(heli.thrust)) << row.keys[0];
        EXPECT_TRUE(std::isfinite(model.body->velocity().y)) << row.keys[0];
    }
}

TEST(HeliController, TheFireAxisFiresOnceAndIsReset) {
    SimTestContext sim;
    StockHeli model(sim, {.kinematic = true});
    pf::Node& shot = sim.engine.createNode("Rocket");
    shot.addComponent<pf::SphereCollider>().setRadius(0.05f);
    // Without gravity the copy keeps its launch velocity over the remaining steps, so it can be
    // compared exactly.
    shot.addComponent<pf::RigidBody>().setUseGravity(false);
    // The template stays inactive; the copy has to be switched on by the shot, which the last
    // check confirms.
    shot.setActive(false);
    model.heli->rocket = shot.handle();
    // Turned by 90 degrees so that the launch must follow the model's own axes: the 15 m/s then
    // lie along the world's z axis instead of x.
    model.root->setRotation(pf::Quat::angleAxis(90, Vec3::up()));
    model.stick(5, 1);
    // The stick is not touched again, so an axis that was not reset would fire once more in the
    // later steps.
    sim.step(3);
    EXPECT_EQ(model.hub->getAxis(5), 0) << "the fire axis is reset";
    std::vector<pf::Node*> copies;
    for (pf::Node* node : sim.engine.findAll("Rocket(Clone)")) copies.push_back(node);
    ASSERT_EQ(copies.size(), 1u);
    const Vec3 expected = model.root->transformDirection({15, 2, 0});
    EXPECT_NEAR(Vec3::distance(copies[0]->getComponent<pf::RigidBody>()->velocity(), expected), 0,
                5e-3f);  // within float rounding of 15 m/s
    EXPECT_TRUE(copies[0]->activeSelf());
}

TEST(HeliController, TheContextsFireRequestFiresOnceAndIsCleared) {
    struct Row {
        const char* what;
        bool request;
        float fireAxis;
        std::size_t copies;
    };
    // The two triggers are independent and are not merged into one shot; the axis has to reach 1,
    // so 0.9 does nothing.
    const Row rows[] = {
        {"a request alone", true, 0, 1},
        {"a request and the fire axis in the same step: each fires", true, 1, 2},
        {"no request, the axis below 1", false, 0.9f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimTestContext sim;
        StockHeli model(sim, {.kinematic = true});
        pf::Node& shot = sim.engine.createNode("Rocket");
        shot.addComponent<pf::SphereCollider>().setRadius(0.05f);
        shot.addComponent<pf::RigidBody>().setUseGravity(false);
        shot.setActive(false);
        model.heli->rocket = shot.handle();
        model.startAtRest();
        model.context->fire = row.request;
        model.stick(5, row.fireAxis);
        // More than one step, so that a request left standing would show as extra copies.
        sim.step(3);
        EXPECT_FALSE(model.context->fire) << "served requests are cleared";
        EXPECT_EQ(sim.engine.findAll("Rocket(Clone)").size(), row.copies);
    }
}

TEST(HeliController, AMainRotorTouchingTheFloorCubeOrAnythingUnderTheCrashTestCrashes) {
    struct Row {
        const char* rotor;
        const char* floor;
        bool crashTest;
        bool crash;
    };
    // The rotor's name always decides; the floor's name matters only while the crash test is off.
    const Row rows[] = {
        {"mainrotor", "FloorCube", false, true},
        {"mainrotor1", "FloorCube", false, true},
        {"mainrotor", "Ground", false, false},
        {"skid", "FloorCube", false, false},
        // The crash test makes any contact of a main rotor a crash, and only of a main rotor.
        {"mainrotor", "Ground", true, true},
        {"mainrotor1", "Ground", true, true},
        {"skid", "Ground", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rotor) + " on " + row.floor + (row.crashTest ? ", crash test" : ""));
        SimTestContext sim;
        pf::Node& floor = sim.engine.createNode(row.floor);
        floor.addComponent<pf::BoxCollider>().setSize({20, 1, 20});
        // Half the cube's height of 1 m, which puts its top face at y = 0.
        floor.setPosition({0, -0.5f, 0});
        StockHeli model(sim);
        model.context->crashTest = row.crashTest;
        model.root->setPosition({0, 0.5f, 0});
        pf::Node& rotor = sim.engine.createNode(row.rotor, model.root);
        // Places the rotor below the hull so that it lands first: its underside is at 0.5 - 0.3 -
        // 0.05 = 0.15 m, the hull's at 0.5 - 0.15 = 0.35 m.
        rotor.setLocalPosition({0, -0.3f, 0});
        rotor.addComponent<pf::BoxCollider>().setSize({0.8f, 0.1f, 0.8f});
        // Full negative collective adds to the weight, so the model reaches the floor well within
        // the second.
        model.stick(3, -1);
        sim.simulate(1);
        EXPECT_EQ(model.context->crashFlag > 0, row.crash) << row.rotor << " on " << row.floor;
    }
}

}  // namespace
}  // namespace rcsim
