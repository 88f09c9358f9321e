/*
 * Checks the once-a-frame side of a propeller: which drawn nodes it binds and turns, how the blade
 * angle runs or parks, how blades and disc fade, which drive and colliders a convertible model
 * uses, and what engine speed and throttle the model is told. Many tests write the propeller's
 * fields and call frameStep() with a chosen time, which keeps physics out of the result; a few run
 * whole frames to check the order of the two. Drawn nodes have to exist before prop() builds a
 * propeller, because they are looked up there. The owner and the meshes are shared by the rows of
 * a table, so rows reset the fields they depend on.
 */
#include "aero/PhysicsProp.h"

#include "PropTestRig.h"

#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "radio/Controller.h"
#include "radio/GearBoxInterface.h"
#include "radio/SimMotor.h"

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Node.h"

#include "../model/TestPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::Vec3;
using test::FixedDrive;
using test::Lines;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class TestProp : public pf::Cloneable<TestProp, PhysicsProp> {};

// The propeller tests' body (see PropTestRig.h) and the drawn "body" tree below the model's root that the
// propellers bind their visual nodes in.
class PhysicsPropVisualsTest : public test::PropBodyTest {
protected:
    PhysicsPropVisualsTest() {
        // With 7 the blades fade by the propeller's own speed. A model with 6 fades them by the
        // model's speed, as the fading test shows, and would need owner->rpm set instead.
        owner->verNumber = 7;
        drawn = &sim.engine.createNode("body", &body->node());
    }

    /// A propeller of the given section on its own node below the model, bound to drive (may be null).
    TestProp& prop(const Lines& lines, GearBoxInterface* drive = nullptr, const char* name = "prop1",
                   float pType = ParamsRecord::T_PROPELLER) {
        pf::Node& carrier = sim.engine.createNode("Prop", &body->node());
        auto& part = carrier.addComponent<TestProp>();
        part.setName(name);
        // A dummy carries a surface's type while its section is recorded as T_DUMMYPROP, so both
        // are derived from the one argument and cannot disagree.
        part.setType(pType == ParamsRecord::T_DUMMYPROP ? "liftsurface" : "propeller");
        part.setPr(&record(lines, pType));
        part.setMctx(owner);
        // The name, section and owner must be in place by now, and so must the drawn nodes a test
        // wants bound; nodes added after this call are not looked for by the tests.
        part.Init();
        part.controllingPartGearBox0.set(drive);
        return part;
    }

    pf::Node& visual(const std::string& name, pf::Node& parent) { return sim.engine.createNode(name, &parent); }

    /// A drawn mesh node below parent whose own material has the shader and colour given.
    pf::MeshRenderer& drawnMesh(pf::Node& parent, const char* shader, const pf::Color& color) {
        auto& renderer = visual("mesh", parent).addComponent<pf::MeshRenderer>();
        // Each mesh gets a material of its own, so that fading one mesh cannot show up in the
        // alpha of another.
        auto material = std::make_shared<pf::Material>(render.shaders().find(shader), "blade");
        material->setColor(color);
        renderer.setSharedMaterial(std::move(material));
        return renderer;
    }

    /// Runs one frame and gives the torque (N·m, world) the body took in it.
    Vec3 stepTorque() {
        // Torque is the change of spin times the inertia over the step, so the spin a test gave
        // the body beforehand drops out. The single inertia value makes this right only for a body
        // that resists turning equally about every axis.
        const Vec3 w0 = body->angularVelocity();
        sim.step();
        return (body->angularVelocity() - w0) * (kInertia / sim.dt());
    }

    // With a render world the propeller can look up the shader for a replacement material. The
    // headless test at the end runs without one, and there the blade keeps its shader.
    pf::RenderWorld& render = sim.engine.addModule<pf::RenderWorld>();
    pf::Node* drawn = nullptr;
};

float alpha(pf::MeshRenderer& renderer) {
    // The material is fetched anew at each call, because a frame step may have put another one in
    // its place.
    return renderer.material()->color().a;
}

// --- set-up ----------------------------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, TheRenderGroupGivesTheGroupNumberAndTheNodeNames) {
    // The names follow two patterns. "Prop1" puts its digit after the part, as in PropBlades1_rot,
    // while "Prop3" keeps it in front, as in Prop3Blades_rot, although both are known groups with
    // a number. A group that is not known gets number 0 and the second pattern; "prop" is one of
    // these, so case matters.
    struct Row {
        const char* group;  // renderGroupName; a dummy takes its part name instead
        bool dummy;
        float number;
        const char* prop;
        const char* blades;
        const char* head;
        const char* disk;
    };
    const Row rows[] = {
        {"Prop", false, 1, "Prop_rot", "PropBlades_rot", "PropHead_rot", "PropDisk_rot"},
        {"Prop1", false, 2, "Prop1_rot", "PropBlades1_rot", "PropHead1_rot", "PropDisk1_rot"},
        {"Prop2", false, 3, "Prop2_rot", "PropBlades2_rot", "PropHead2_rot", "PropDisk2_rot"},
        {"Prop3", false, 4, "Prop3_rot", "Prop3Blades_rot", "Prop3Head_rot", "Prop3Disk_rot"},
        {"tail", false, 5, "tail_rot", "tailBlades_rot", "tailHead_rot", "tailDisk_rot"},
        {"tail1", false, 6, "tail1_rot", "tailBlades1_rot", "tailHead1_rot", "tailDisk1_rot"},
        {"rotor", false, 7, "rotor_rot", "rotorBlades_rot", "rotorHead_rot", "rotorDisk_rot"},
        {"rotor1", false, 8, "rotor1_rot", "rotorBlades1_rot", "rotorHead1_rot", "rotorDisk1_rot"},
        {"prop", false, 0, "prop_rot", "propBlades_rot", "propHead_rot", "propDisk_rot"},
        {"Wing2", true, 0, "Wing2_rot", "Wing2Blades_rot", "Wing2Head_rot", "Wing2Disk_rot"},
    };
    // Decoys of the other naming, and an earlier node of a name that a later one replaces.
    std::map<std::string, pf::Node*> nodes;
    // This branch holds a PropBlades_rot made before the one in the rows. The propeller has to
    // bind the later node, which is the one kept in the map.
    pf::Node& branch = visual("branch", *drawn);
    visual("PropBlades_rot", branch);
    for (const char* decoy : {"Prop1Blades_rot", "PropBlades3_rot", "Prop3_rotBlades"}) visual(decoy, *drawn);
    for (const Row& row : rows) {
        // The nodes of all groups are made before the first propeller, so each lookup has to pick
        // its own among the names of all the others.
        for (const char* name : {row.prop, row.blades, row.head, row.disk}) nodes[name] = &visual(name, *drawn);
    }
    for (const Row& row : rows) {
        // The dummy's section names "Prop" as its group, so the check also shows that the part's
        // name wins over the key.
        const TestProp& part =
            row.dummy ? prop({{"renderGroupName", {"Prop"}}}, nullptr, row.group, ParamsRecord::T_DUMMYPROP)
                      : prop({{"renderGroupName", {row.group}}});
        EXPECT_EQ(part.renderGroupName, row.group);
        EXPECT_EQ(part.legacyPropName, row.number) << row.group;
        EXPECT_EQ(part.propTg.get(), nodes[row.prop]) << row.group;
        EXPECT_EQ(part.propBladesTg.get(), nodes[row.blades]) << row.group;
        EXPECT_EQ(part.propHeadTg.get(), nodes[row.head]) << row.group;
        EXPECT_EQ(part.propDiskTg.get(), nodes[row.disk]) << row.group;
    }
}

// A copied model (a crashed copy, a display model) turns and fades its own blades, not the original's.
TEST_F(PhysicsPropVisualsTest, ACopiedModelsPropellerBindsTheCopysNodes) {
    pf::Node& propNode = visual("Prop_rot", *drawn);
    visual("PropBlades_rot", propNode);
    visual("PropDisk_rot", propNode);
    visual("PropHead_rot", propNode);
    // The propeller is bound to the original's nodes here. The test needs no reference to it,
    // because it looks at the one found in the copy.
    prop({{"renderGroupName", {"Prop"}}});
    // The whole model is copied, with the drawn tree, the owner and the propeller inside it, so
    // links between them can be turned to their counterparts in the copy.
    pf::Node& copy = sim.engine.instantiate(body->node());
    const auto* copied = copy.getComponentInChildren<TestProp>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->mctx(), copy.getComponent<ModelControl>());
    // The expected nodes are found by path from the copy's root, so they are certain to belong to
    // the copy although the original has nodes of the same names.
    EXPECT_EQ(copied->propTg.get(), copy.find("body/Prop_rot"));
    EXPECT_EQ(copied->propBladesTg.get(), copy.find("body/Prop_rot/PropBlades_rot"));
    EXPECT_EQ(copied->propDiskTg.get(), copy.find("body/Prop_rot/PropDisk_rot"));
    EXPECT_EQ(copied->propHeadTg.get(), copy.find("body/Prop_rot/PropHead_rot"));
    EXPECT_NE(copied->propTg.get(), &propNode);
}

// --- engine speed for the model ----------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, TheSoundingPropellerGivesTheModelItsEngineSpeedAndThrottle) {
    // The full speed is 6000 by default, so 3000 gives the fraction 0.5 and 3000 / 60 = 50 rev/s.
    // Only the fraction is limited: 9000 reads as 1 but still reports 150 rev/s, and -600 reads as
    // 0 but reports -10.
    struct Row {
        const char* why;
        float propRPM;
        const char* controlSound;
        bool driven;
        float rpm;       // the part's speed fraction
        float modelRpm;  // the model's afterwards (it starts at 0.3, 2 rev/s, throttle 0.1)
        float rpmSec;
        float curThrot;
    };
    const Row rows[] = {
        {"half of the full speed", 3000, "1", true, 0.5f, 0.5f, 50, 0.7f},
        {"past the full speed the fraction stops at 1", 9000, "1", true, 1, 1, 150, 0.7f},
        {"turning backwards reads as 0", -600, "1", true, 0, 0, -10, 0.7f},
        {"no drive in use: the throttle stays", 3000, "1", false, 0.5f, 0.5f, 50, 0.1f},
        {"a propeller that does not sound leaves the model alone", 3000, "0", true, 0.5f, 0.3f, 2, 0.1f},
    };
    FixedDrive drive;
    drive.throttle = 0.7f;
    for (const Row& row : rows) {
        // The model starts each row from values that no row produces by chance in the fields it
        // should leave alone, so an unwanted write shows.
        owner->rpm = 0.3f;
        owner->rpmSec = 2;
        owner->curThrot = 0.1f;
        TestProp& part = prop({{"controlSound", {row.controlSound}}}, row.driven ? &drive : nullptr);
        part.propRPM = row.propRPM;
        // One call is enough, as the frame step first chooses the drive in use and then reads its
        // throttle.
        part.frameStep(0.02f);
        EXPECT_FLOAT_EQ(part.rpm, row.rpm) << row.why;
        EXPECT_FLOAT_EQ(owner->rpm, row.modelRpm) << row.why;
        EXPECT_FLOAT_EQ(owner->rpmSec, row.rpmSec) << row.why;
        EXPECT_FLOAT_EQ(owner->curThrot, row.curThrot) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropVisualsTest, ADummyTurnsWithTheModelsEngineSpeedRatherThanSettingIt) {
    TestProp& dummy = prop({}, nullptr, "Wing2", ParamsRecord::T_DUMMYPROP);
    // The dummy counts as sounding by default, so it is its being a dummy, not the key, that keeps
    // it from writing to the model.
    ASSERT_EQ(dummy.controlSound, 1.0f);
    owner->rpm = 0.4f;
    owner->rpmSec = 2;
    dummy.frameStep(0.01f);
    EXPECT_FLOAT_EQ(dummy.rpm, 0.4f);
    EXPECT_FLOAT_EQ(owner->rpm, 0.4f);
    EXPECT_FLOAT_EQ(owner->rpmSec, 2);
    // 2 rev/s for 0.01 s the default way round: -7.2 degrees.
    EXPECT_NEAR(dummy.rotDeg, 352.8f, 1e-3f);
}

TEST_F(PhysicsPropVisualsTest, TheDampingActsOnceTheModelHasTheEngineSpeed) {
    const Vec3 spin{0.4f, -0.3f, 0.2f};
    for (const char* controlSound : {"1", "0"}) {
        // The sounding pass leaves 0.5 here, which would give the silent pass damping from the
        // start.
        owner->rpm = 0;
        FixedDrive drive;
        drive.throttle = 0;
        drive.rpm = 3000;
        TestProp& part = prop({{"controlSound", {controlSound}}, {"propPrecessionForce", {"0"}}}, &drive);
        const bool sounding = controlSound[0] == '1';
        sim.step();  // the first frame chooses the drive; no speed yet
        still();
        body->setAngularVelocity(spin);
        // Physics runs before the frame step. In this frame the damping still sees a model speed
        // of 0, and only then does the propeller report 3000 / 6000 = 0.5, so the damping acts one
        // frame later.
        const Vec3 before = stepTorque();  // turning now, but the model has heard of no engine speed
        EXPECT_NEAR(before.magnitude(), 0, 1e-5f) << controlSound;
        EXPECT_FLOAT_EQ(owner->rpm, sounding ? 0.5f : 0.0f) << controlSound;
        still();
        body->setAngularVelocity(spin);
        const Vec3 after = stepTorque();
        // Each damping couple is -D w E about its axis, D 1 by default, E the model's engine speed.
        const float e = sounding ? 0.5f : 0.0f;
        EXPECT_NEAR(after.x, -e * spin.x, 2e-3f) << controlSound;
        EXPECT_NEAR(after.y, -e * spin.y, 2e-3f) << controlSound;
        EXPECT_NEAR(after.z, -e * spin.z, 2e-3f) << controlSound;
        sim.engine.destroyImmediate(part.node());
    }
}

// The assembled test plane: its sounding nose propeller tells the model the engine speed and the
// throttle of its motor as it runs.
TEST(PhysicsPropVisualsTestPlane, TheAssembledModelHearsItsPropeller) {
    pf::Engine engine;
    test::TestPlane plane(engine);
    plane.build(engine);
    ASSERT_NE(plane.controller, nullptr);
    ModelControl& model = *plane.controller;
    // With exactly one propeller and one motor, the model's speed and throttle can have come only
    // from these two.
    ASSERT_TRUE(model.props && model.props->size() == 1u && model.motors && model.motors->size() == 1u);
    const PhysicsProp& nose = *(*model.props)[0];
    const SimMotor& motor = *(*model.motors)[0];
    Controller& hub = engine.createNode("Controller2").addComponent<Controller>();
    model.ctl = hub.handle<Controller>();
    model.curSkill = 3;
    hub.setAxis(3, 1);               // the throttle stick up
    model.body->setKinematic(true);  // held in the air: nothing to crash into
    // Two seconds in small frames give the motor time to follow the stick and spin the propeller
    // up.
    for (int frame = 0; frame < 200; ++frame) engine.runFrame(0.01f);
    ASSERT_GT(nose.propRPM, 0.0f);
    // The model's value is compared with the propeller's speed after the last frame, so it holds
    // only if the report comes after that frame's physics steps.
    EXPECT_FLOAT_EQ(model.rpm, std::min(nose.propRPM / nose.propMaxRPM, 1.0f));
    EXPECT_FLOAT_EQ(model.rpmSec, nose.propRPM / 60);
    EXPECT_GT(model.curThrot, 0.0f);
    EXPECT_FLOAT_EQ(model.curThrot, motor.getThrotPos());
}

// --- turning and parking ----------------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, TheBladeAngleTurnsWithTheSpeedAndWrapsInto0To360) {
    // At 600 rpm the blades turn 3600 degrees per second, 36 in 0.01 s: 10 becomes 46 upwards, or
    // -26 and so 334 downwards. At 6000 rpm, 0.05 s is exactly five turns and ends where it began,
    // and 0.0501 s backwards leaves 3.6 degrees, giving 6.4. Both 0 and 360 are allowed ends of
    // the range.
    struct Row {
        const char* why;
        float start;
        float propRPM;
        const char* direction;
        float dt;
        float expected;
    };
    const Row rows[] = {
        {"direction 1 turns up", 10, 600, "1", 0.01f, 46},
        {"any other direction turns down", 10, 600, "0", 0.01f, 334},
        {"direction 2 turns down too", 50, 600, "2", 0.01f, 14},
        {"past 360 it comes round", 350, 600, "1", 0.01f, 26},
        {"360 itself stays", 324, 600, "1", 0.01f, 360},
        {"at rest it stays", 123, 0, "1", 0.01f, 123},
        {"a frame of no time does not turn", 123, 600, "1", 0, 123},
        {"more than a turn in one frame still ends within a turn", 10, 6000, "1", 0.05f, 10},
        {"likewise backwards", 10, 6000, "0", 0.0501f, 6.4f},
    };
    for (const Row& row : rows) {
        TestProp& part = prop({{"propDirection", {row.direction}}});
        // The angle and speed are written straight into the part, so no drive or physics step is
        // needed and the result depends on this one frame.
        part.rotDeg = row.start;
        part.propRPM = row.propRPM;
        part.frameStep(row.dt);
        EXPECT_NEAR(part.rotDeg, row.expected, 2e-3f) << row.why;
        EXPECT_GE(part.rotDeg, 0.0f) << row.why;
        EXPECT_LE(part.rotDeg, 360.0f) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropVisualsTest, TheVisualNodesTakeTheBladeAngleAboutTheirAxis) {
    pf::Node& mainNode = visual("Prop_rot", *drawn);
    pf::Node& mainBlades = visual("PropBlades_rot", mainNode);
    pf::Node& tailNode = visual("tail_rot", *drawn);
    pf::Node& tailBlades = visual("tailBlades_rot", tailNode);
    // Direction 1 makes the angle grow, so the expected rotations are plain positive 30 degrees.
    TestProp& main = prop({{"renderGroupName", {"Prop"}}, {"propDirection", {"1"}}});
    TestProp& tail = prop({{"renderGroupName", {"tail"}}, {"propDirection", {"1"}}});
    for (TestProp* part : {&main, &tail}) {
        part->propRPM = 500;  // 30 degrees in 0.01 s
        part->frameStep(0.01f);
    }
    // Local rotations are compared, so blades below a turned propeller node count with their own
    // 30 degrees and not with the 60 of both together. The angle between two rotations is used
    // because different Euler angles can describe the same one.
    const auto expectRotation = [](const pf::Node& node, const Vec3& euler, const char* why) {
        EXPECT_LT(pf::Quat::angle(node.localRotation(), pf::Quat::euler(euler)), 0.01f) << why;
    };
    expectRotation(mainNode, {0, 30, 0}, "the propeller node turns about y");
    expectRotation(mainBlades, {0, 30, 0}, "the blades of a propeller about y");
    expectRotation(tailNode, {0, 30, 0}, "a tail group's propeller node about y");
    expectRotation(tailBlades, {0, 0, 30}, "a tail group's blades about z");
}

TEST_F(PhysicsPropVisualsTest, ParkingTurnsForwardToTheParkAngleAndHolds) {
    // At 108 degrees per second a frame of 0.1 s turns 10.8 degrees, so 10 becomes 20.8. From 85
    // only 5 are left and the blade stops at 90, while from 79.1 there are 10.9 left and it
    // reaches 89.9. The last row does not park: 300 rpm is 180 degrees in the frame, and 10
    // becomes 190.
    struct Row {
        const char* why;
        float parkProp;
        const char* direction;
        float transCapab;  // a convertible model gives this part (transformType 0) no engine share
        float start;
        float expected;
        float modelRpm;
    };
    const Row rows[] = {
        {"turning to park goes forward at 108 degrees per second", 1, "0", 0, 10, 20.8f, 0},
        {"a propeller turning the other way parks forward too", 1, "1", 0, 10, 20.8f, 0},
        {"within one frame's turn it stops at the park angle", 1, "0", 0, 85, 90, 0},
        {"just outside it turns on", 1, "0", 0, 79.1f, 89.9f, 0},
        {"held at once", 2, "0", 0, 10, 90, 0},
        {"without engine share nothing parks", 2, "1", 31, 10, 190, 0.5f},
    };
    for (const Row& row : rows) {
        owner->modelTransCapab = static_cast<int>(row.transCapab);
        owner->parkProp = row.parkProp;
        owner->parkDegree = 90;
        // The propeller does not sound, so it would leave this value alone by itself. A 0
        // afterwards is the work of the parking, and 0.5 shows that none took place.
        owner->rpm = 0.5f;
        TestProp& part = prop({{"propDirection", {row.direction}}, {"controlSound", {"0"}}});
        part.rotDeg = row.start;
        part.propRPM = 300;   // half a turn in the frame, had it not parked
        part.propRPM1 = 300;  // the speed a convertible model turns by while its plane engine runs
        part.frameStep(0.1f);
        EXPECT_NEAR(part.rotDeg, row.expected, 1e-3f) << row.why;
        EXPECT_FLOAT_EQ(owner->rpm, row.modelRpm) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
    // Frame after frame the blades come up to the park angle without passing it, and stay.
    owner->modelTransCapab = 0;
    // The park angle is still 90 from the rows above. modelTransCapab had to be put back because
    // the last row made the model convertible.
    owner->parkProp = 1;
    TestProp& part = prop({});
    part.propRPM = 3000;
    float last = part.rotDeg;
    // Each frame may turn 0.02 x 108 = 2.16 degrees, so the blade needs about 42 frames from 0 to
    // 90. The remaining ones show that it holds there although the propeller's speed is still
    // 3000.
    for (int frame = 0; frame < 100; ++frame) {
        part.frameStep(0.02f);
        ASSERT_LE(part.rotDeg, 90.0f) << frame;
        ASSERT_GE(part.rotDeg, last) << frame;
        last = part.rotDeg;
    }
    EXPECT_FLOAT_EQ(part.rotDeg, 90);
}

// --- fading ----------------------------------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, BladesAndDiscFadeBySpeedBand) {
    pf::Node& propNode = visual("Prop_rot", *drawn);
    const pf::Color translucent(0.2f, 0.4f, 0.6f, 0.5f);
    pf::MeshRenderer& blade = drawnMesh(visual("PropBlades_rot", propNode), "Standard", translucent);
    pf::MeshRenderer& disc = drawnMesh(visual("PropDisk_rot", propNode), "Standard", translucent);
    // This mesh sits on a second node of the same name. It must keep its alpha while the
    // translucent mesh on the first one still fades.
    pf::MeshRenderer& opaque = drawnMesh(visual("PropBlades_rot", propNode), "Standard", pf::Color(1, 1, 1, 1));
    // The bands go by the speed over 6000: 5700 is 0.95, 5400 exactly 0.9 and 1200 exactly 0.2. A
    // limit belongs to the band below it, so 0.9 gives 0.04 and 0.2 gives whole blades. Whole
    // blades stop at 0.99 and not 1, and a material at alpha 1 is one that is left unfaded.
    struct Row {
        const char* why;
        float verNumber;
        float propRPM;   // of 6000
        float modelRpm;  // the model's speed (this propeller does not sound)
        float crash;
        float bladeAlpha;
        float discAlpha;
    };
    const Row rows[] = {
        {"above 0.9", 7, 5700, 0, 0, 0.02f, 0.1f},
        {"0.9 itself is the band below", 7, 5400, 0, 0, 0.04f, 0.15f},
        {"above 0.7", 7, 4500, 0, 0, 0.06f, 0.2f},
        {"above 0.6", 7, 3900, 0, 0, 0.08f, 0.23f},
        {"a quarter of full speed", 7, 1500, 0, 0, 0.1f, 0.27f},
        {"0.2 shows whole blades and no disc", 7, 1200, 0, 0, 0.99f, 0},
        {"at rest", 7, 0, 0, 0, 0.99f, 0},
        {"older files follow the model's speed", 6, 0, 0.85f, 0, 0.04f, 0.15f},
        {"... and not their own", 6, 5700, 0, 0, 0.99f, 0},
        {"after crash state 3 whole blades even at speed", 7, 5700, 0, 3, 0.99f, 0},
        {"other crash states fade as usual", 7, 5700, 0, 1, 0.02f, 0.1f},
    };
    // The meshes outlive each row's propeller and start with the alpha the row before left them,
    // so blades and disc have to come back from whole or hidden as well.
    for (const Row& row : rows) {
        owner->verNumber = row.verNumber;
        owner->rpm = row.modelRpm;
        owner->modelCrash = row.crash;
        TestProp& part = prop({{"renderGroupName", {"Prop"}}, {"controlSound", {"0"}}});
        part.propRPM = row.propRPM;
        part.frameStep(0.02f);
        EXPECT_NEAR(alpha(blade), row.bladeAlpha, 1e-5f) << row.why;
        EXPECT_NEAR(alpha(disc), row.discAlpha, 1e-5f) << row.why;
        EXPECT_EQ(alpha(opaque), 1.0f) << row.why << ": an opaque material never fades";
        // Only the alpha may change in a fade; the red part stands for the rest of the colour.
        EXPECT_EQ(blade.material()->color().r, translucent.r) << row.why << ": the colour stays";
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropVisualsTest, ATwoSidedMaterialBecomesASeeThroughOneOnceWithItsTexture) {
    pf::Node& propNode = visual("Prop_rot", *drawn);
    pf::MeshRenderer& twoSided =
        drawnMesh(visual("PropBlades_rot", propNode), "Custom/Standard2Sided", pf::Color(0.2f, 0.4f, 0.6f, 0.5f));
    // A mesh with another shader runs through the same frame as a comparison, and has to be faded
    // without being replaced.
    pf::MeshRenderer& standard = drawnMesh(visual("PropDisk_rot", propNode), "Standard", pf::Color(1, 1, 1, 0.5f));
    const std::shared_ptr<pf::Texture2D> texture = pf::Texture2D::create(4, 4);
    // The texture is set before the first frame, since the replacement material takes it over from
    // the old one.
    twoSided.material()->setMainTexture(texture);
    TestProp& part = prop({{"renderGroupName", {"Prop"}}});
    part.propRPM = 5700;
    part.frameStep(0.02f);
    // Keeping a share of the new material also keeps it alive, so the later comparison cannot
    // match another material at the same address.
    const std::shared_ptr<pf::Material> replaced = twoSided.material();
    EXPECT_EQ(replaced->shaderName(), "Custom/TransparentVertexLit");
    EXPECT_EQ(replaced->mainTexture(), texture);
    EXPECT_EQ(replaced->getColor("_Emission"), pf::Color(0.4f, 0.4f, 0.4f, 0));
    EXPECT_EQ(replaced->getColor("_SpecColor"), pf::Color(0, 0, 0, 0));
    EXPECT_EQ(replaced->color().r, 0.2f);
    EXPECT_EQ(replaced->color().b, 0.6f);
    EXPECT_NEAR(replaced->color().a, 0.02f, 1e-6f);
    EXPECT_EQ(standard.material()->shaderName(), "Standard");
    // The second frame uses a speed from another band, so an unchanged material with a new alpha
    // shows that fading goes on without a second replacement.
    part.propRPM = 0;
    part.frameStep(0.02f);
    EXPECT_EQ(twoSided.material(), replaced) << "replaced once, then only faded";
    EXPECT_NEAR(alpha(twoSided), 0.99f, 1e-6f);
}

// --- convertible models ------------------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, AConvertibleModelsPropellerCollidersFollowItsShape) {
    // The colliders are on only when the shape that suits the engine is fully reached: at 0.5 they
    // are still off. A drone engine accepts the plane and the drone shape, and a boat engine
    // accepts none, even with all three at 1.
    struct Row {
        const char* why;
        int transCapab;
        const char* transformType;
        float heliConv, planeConv, droneConv;
        bool enabled;
    };
    const Row rows[] = {
        {"a model that cannot convert leaves them", 0, "1", 0, 0, 0, false},
        {"helicopter engine in helicopter shape", 31, "1", 1, 0, 0, true},
        {"helicopter engine half way", 31, "1", 0.5f, 0, 0, false},
        {"helicopter engine in plane shape", 31, "1", 0, 1, 0, false},
        {"plane engine in plane shape", 31, "2", 0, 1, 0, true},
        {"drone engine in plane shape", 31, "5", 0, 1, 0, true},
        {"drone engine in drone shape", 31, "5", 0, 0, 1, true},
        {"plane engine in drone shape", 31, "2", 0, 0, 1, false},
        {"boat engine in any shape", 31, "3", 1, 1, 1, false},
    };
    pf::Node& propNode = visual("Prop_rot", *drawn);
    auto& own = propNode.addComponent<pf::BoxCollider>();
    auto& below = visual("PropBlades_rot", propNode).addComponent<pf::BoxCollider>();
    // The disc hangs beside the propeller node and not below it, so switching only the propeller
    // node's own tree would miss it.
    auto& disc = visual("PropDisk_rot", *drawn).addComponent<pf::BoxCollider>();
    for (const Row& row : rows) {
        owner->modelTransCapab = row.transCapab;
        owner->transHeliConv = row.heliConv;
        owner->transPlaneConv = row.planeConv;
        owner->transDroneConv = row.droneConv;
        // The three start disabled in each row, so an enabled collider must have been switched on
        // by this row's propeller.
        for (pf::Collider* collider :
             {static_cast<pf::Collider*>(&own), static_cast<pf::Collider*>(&below), static_cast<pf::Collider*>(&disc)})
            collider->setEnabled(false);
        TestProp& part = prop({{"renderGroupName", {"Prop"}}, {"transformType", {row.transformType}}});
        part.frameStep(0.02f);
        EXPECT_EQ(own.enabled(), row.enabled) << row.why;
        EXPECT_EQ(below.enabled(), row.enabled) << row.why;
        EXPECT_EQ(disc.enabled(), row.enabled) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropVisualsTest, AConvertibleModelChoosesItsDriveAndReportsByItsEngines) {
    FixedDrive mainDrive;
    FixedDrive planeDrive;
    mainDrive.throttle = 0.2f;
    planeDrive.throttle = 0.9f;
    // The part's speed tells which field was used: 1200 / 6000 is 0.2 for propRPM and 2400 / 6000
    // is 0.4 for propRPM1. The throttles 0.2 and 0.9 likewise tell the drives apart, and a 0 means
    // that nothing was reported. In the third row the speed gets through to the model but the
    // throttle does not.
    struct Row {
        const char* why;
        const char* transformType;
        float droneConv, planeEngine, droneEngine, heliEngine;
        const GearBoxInterface* drive;
        float rpm;  // the part's, from propRPM 1200 or propRPM1 2400
        float modelRpm;
        float curThrot;
    };
    const Row rows[] = {
        {"drone shape: the main drive", "5", 1, 1, 1, 1, &mainDrive, 0.2f, 0.2f, 0.2f},
        {"plane engine running: the plane drive at the drone speed", "2", 0, 1, 1, 1, &planeDrive, 0.4f, 0.4f, 0.9f},
        {"a drone engine tells the model that speed even without its share", "5", 0, 1, 0, 1, &planeDrive, 0.4f, 0.4f,
         0},
        {"another engine without its share tells nothing", "1", 0, 1, 1, 0, &planeDrive, 0.4f, 0, 0},
        {"neither: the main drive until one is chosen", "5", 0, 0, 1, 1, &mainDrive, 0.2f, 0.2f, 0.2f},
    };
    for (const Row& row : rows) {
        owner->modelTransCapab = 31;
        owner->transDroneConv = row.droneConv;
        owner->transPlaneEngine = row.planeEngine;
        owner->transDroneEngine = row.droneEngine;
        owner->transHeliEngine = row.heliEngine;
        owner->rpm = 0;
        owner->curThrot = 0;
        // A new propeller in each row has no drive chosen yet. The last row depends on this, as it
        // expects the main drive to be taken when neither condition picks one.
        TestProp& part = prop({{"transformType", {row.transformType}}}, &mainDrive);
        // prop() fills only the main slot, so the plane drive is bound here, before the frame step
        // that has to choose between them.
        part.controllingPartGearBox1.set(&planeDrive);
        part.propRPM = 1200;
        part.propRPM1 = 2400;
        part.frameStep(0.02f);
        EXPECT_EQ(part.controllingPartGearBox.get(), row.drive) << row.why;
        EXPECT_FLOAT_EQ(part.rpm, row.rpm) << row.why;
        EXPECT_FLOAT_EQ(owner->rpm, row.modelRpm) << row.why;
        EXPECT_FLOAT_EQ(owner->curThrot, row.curThrot) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST_F(PhysicsPropVisualsTest, TheModelHearsTheScrewsImmersionWhileItsBoatEngineRuns) {
    // The model is told the immersion as a share, 50 / 100 = 0.5. A screw out of the water reports
    // 0, which differs from not reporting: with the engine share at 0.5, or with a waterCoef of 0
    // that could not be divided by, the old 0.7 stays.
    struct Row {
        float boatEngine;
        const char* waterCoef;
        float waterCoef1;
        float expected;  // the model's propWaterCoef, which starts at 0.7
    };
    const Row rows[] = {{1, "100", 50, 0.5f}, {1, "100", 0, 0}, {0.5f, "100", 50, 0.7f}, {1, "0", 50, 0.7f}};
    for (const Row& row : rows) {
        owner->transBoatEngine = row.boatEngine;
        owner->propWaterCoef = 0.7f;
        TestProp& part = prop({{"waterCoef", {row.waterCoef}}});
        // This factor otherwise comes from the physics step; setting it here makes a water volume
        // unnecessary.
        part.waterCoef1 = row.waterCoef1;
        part.frameStep(0.02f);
        EXPECT_FLOAT_EQ(owner->propWaterCoef, row.expected) << row.boatEngine << " " << row.waterCoef;
        sim.engine.destroyImmediate(part.node());
    }
}

// --- guards ------------------------------------------------------------------------------------------

TEST_F(PhysicsPropVisualsTest, NonFiniteSpeedsAndFrameTimesLeaveTheVisualsFinite) {
    // Speed and frame time are guarded separately. With a bad frame time the angle stays at 45 but
    // the fraction 600 / 6000 = 0.1 is still reported. Without a full speed the fraction is 0, yet
    // the blades turn: 1500 rpm is 180 degrees in 0.02 s, from 45 to 225.
    struct Row {
        const char* why;
        float propRPM;
        const char* maxRPM;
        float dt;
        float rpm;     // the part's and the model's
        float rotDeg;  // from 45
    };
    const Row rows[] = {
        {"a speed that is not a number", kNaN, "6000", 0.02f, 0, 45},
        {"an infinite speed", kInf, "6000", 0.02f, 0, 45},
        {"no full speed", 1500, "0", 0.02f, 0, 225},
        {"a frame time that is not a number", 600, "6000", kNaN, 0.1f, 45},
        {"an infinite frame time", 600, "6000", kInf, 0.1f, 45},
        {"a negative frame time", 600, "6000", -0.02f, 0.1f, 45},
    };
    pf::Node& propNode = visual("Prop_rot", *drawn);
    pf::MeshRenderer& blade = drawnMesh(visual("PropBlades_rot", propNode), "Standard", pf::Color(1, 1, 1, 0.5f));
    for (const Row& row : rows) {
        owner->rpm = 0;
        TestProp& part = prop({{"renderGroupName", {"Prop"}}, {"propMaxRPM", {row.maxRPM}}});
        part.rotDeg = 45;
        part.propRPM = row.propRPM;
        part.frameStep(row.dt);
        EXPECT_FLOAT_EQ(part.rpm, row.rpm) << row.why;
        EXPECT_FLOAT_EQ(owner->rpm, row.rpm) << row.why;
        EXPECT_TRUE(std::isfinite(owner->rpmSec)) << row.why;
        EXPECT_NEAR(part.rotDeg, row.rotDeg, 1e-3f) << row.why;
        // The speed fraction is 0.1 at most in these rows, below the fading bands, so whole blades
        // are expected throughout. A fraction that was not a number could not be relied on to land
        // there.
        EXPECT_NEAR(alpha(blade), 0.99f, 1e-6f) << row.why;
        sim.engine.destroyImmediate(part.node());
    }
}

TEST(PhysicsPropVisualsHeadless, TheVisualsIdleWithoutARenderWorldNodesOrOwner) {
    pf::test::SimTestContext sim;  // headless, no render module
    pf::RigidBody& body = sim.createBox("Model", {0, 50, 0}, {0.2f, 0.2f, 0.2f}, 1);
    body.setUseGravity(false);
    auto& owner = body.node().addComponent<ModelControl>();
    // This test does not use the shared fixture, so the owner's links to its body and node are
    // made by hand before a propeller gets the owner.
    owner.body = body.handle<pf::RigidBody>();
    owner.model = body.node().handle();
    owner.groundLevel = -1000;
    pf::Node& drawn = sim.engine.createNode("body", &body.node());
    pf::Node& propNode = sim.engine.createNode("Prop_rot", &drawn);
    pf::Node& bladeNode = sim.engine.createNode("PropBlades_rot", &propNode);
    // This registry belongs to the test and only serves to build the material. The engine has no
    // render module, so the propeller has nowhere to find the replacement shader.
    const pf::ShaderRegistry shaders;
    auto& blade = sim.engine.createNode("mesh", &bladeNode).addComponent<pf::MeshRenderer>();
    auto material = std::make_shared<pf::Material>(shaders.find("Custom/Standard2Sided"), "blade");
    material->setColor(pf::Color(1, 1, 1, 0.5f));
    blade.setSharedMaterial(material);

    ParamsRecord drawnRecord;
    drawnRecord.ht["renderGroupName"] = {"Prop"};
    // With no render group given, the second propeller has an angle to turn but no drawn nodes to
    // show it on.
    ParamsRecord bareRecord;
    FixedDrive drive;
    drive.throttle = 0;
    drive.rpm = 5700;
    auto& withNodes = sim.engine.createNode("Prop", &body.node()).addComponent<PhysicsProp>();
    auto& withoutNodes = sim.engine.createNode("Prop", &body.node()).addComponent<PhysicsProp>();
    for (auto [part, record] : {std::pair{&withNodes, &drawnRecord}, std::pair{&withoutNodes, &bareRecord}}) {
        part->setPr(record);
        part->setMctx(&owner);
        part->Init();
        part->controllingPartGearBox0.set(&drive);
    }
    // This one gets no section, owner, drive or Init(). Its frames have to pass without effect,
    // and so its angle stays at 0.
    auto& ownerless = sim.engine.createNode("Loose").addComponent<PhysicsProp>();
    // Several steps are needed: the first frame chooses the drive, and only after that do the
    // propellers take up its speed and turn.
    sim.step(5);
    EXPECT_NE(withNodes.rotDeg, 0.0f);
    EXPECT_NE(withoutNodes.rotDeg, 0.0f);
    // Both propellers run at 5700 of 6000, so it does not matter which of them reports last.
    EXPECT_FLOAT_EQ(owner.rpm, 0.95f);
    EXPECT_EQ(ownerless.rotDeg, 0.0f);
    EXPECT_EQ(blade.material()->shaderName(), "Custom/Standard2Sided") << "no shaders to replace it with";
    // Fading does not depend on the replacement: at 0.95 the old material still gets the alpha of
    // the fastest band.
    EXPECT_NEAR(blade.material()->color().a, 0.02f, 1e-6f);
    EXPECT_TRUE(std::isfinite(body.position().y));
}

}  // namespace
}  // namespace rcsim
