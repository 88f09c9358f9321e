/*
 * Checks how ModelControl turns parameter sections and node trees into a working model with
 * aerodynamic parts, gear, a radio chain, a car controller and a rigid body. Nodes are built and
 * lines parsed into mParams first; organizeModel then creates and links the parts, so what it
 * reads must be in place before the call. ModelAssembly does this on nearly empty trees, several
 * tables build an engine of their own for each row, and TestPlaneAssembly uses a generated plane
 * with its files. The last test covers the node searches alone.
 */
#include "model/ModelControl.h"

#include "aero/PhysicsMainRotor.h"
#include "aero/PhysicsProp.h"
#include "aero/PhysicsSphere.h"
#include "aero/PhysicsTailRotor.h"
#include "aero/PhysicsWing.h"
#include "contact/BasicGear.h"
#include "contact/CarControl.h"
#include "radio/SimGyro.h"
#include "radio/SimMixer.h"
#include "radio/SimMotor.h"
#include "radio/SimReceiver.h"
#include "radio/SimServo.h"
#include "radio/SimSwitch.h"
#include "radio/SimTransmiter.h"
#include "TestPlane.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

/// A model root with empty "body", "fmodel" and "Colliders" trees and parameter lines of its own.
class ModelAssembly : public ::testing::Test {
protected:
    // root and controller are references into the engine, so the engine must be initialised first
    // and root before controller; the declaration order of the members ensures that. The model
    // handle points at the node on which the rigid body is later expected, and physics is added
    // before a test assembles.
    ModelAssembly() : root(engine.createNode("Model")), controller(root.addComponent<ModelControl>()) {
        engine.addModule<pf::PhysicsWorld>();
        body = &engine.createNode("body", &root);
        flight = &engine.createNode("fmodel", &root);
        engine.createNode("Colliders", &root);
        controller.model = root.handle();
        controller.colliderMode = 1;
    }

    /// Parses the main section (verNumber added) and the other sections, then assembles.
    void assemble(const Lines& mainKeys, const Lines& sections = {}) {
        // The main section has no dot in its key and is fetched as "params" with the name
        // "params", while a key such as "control.car" is looked up as "control" and "car".
        Lines lines = {"#begin params", "verNumber 6"};
        lines.insert(lines.end(), mainKeys.begin(), mainKeys.end());
        lines.emplace_back("#end params");
        lines.insert(lines.end(), sections.begin(), sections.end());
        // A result of 0 means the lines were accepted. A failed ASSERT leaves only this function,
        // so the calling test still runs on to its own checks.
        ASSERT_EQ(controller.mParams.loadParams(lines), 0.0f);
        controller.pr = controller.mParams.getComponentPR("params", "params");
        // Called before organizeModel and after the test has built its rotation nodes. The tests
        // that call organizeModel themselves have no such nodes and go without it.
        controller.rebuildRotHT();
        controller.organizeModel();
    }

    pf::Node& node(const std::string& name, pf::Node& parent) { return engine.createNode(name, &parent); }
    /// A rotation node with one child that would carry the part.
    pf::Node& rotNode(const std::string& partName, pf::Node& parent) {
        // Returns the inner child and not the rotation node, because parts are attached to the
        // child. For "Wing" the path is Wing_rot/Wing-part.
        return node(partName + "-part", node(partName + "_rot", parent));
    }
    static Lines section(const std::string& key, const Lines& keys = {"x 1"}) {
        Lines lines = {"#begin " + key};
        lines.insert(lines.end(), keys.begin(), keys.end());
        lines.push_back("#end " + key);
        return lines;
    }
    static Lines join(std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    pf::Engine engine;
    pf::Node& root;
    ModelControl& controller;
    pf::Node* body = nullptr;
    pf::Node* flight = nullptr;
};

TEST_F(ModelAssembly, PhysicalPartKindFollowsTheNamePrefixAndItsSection) {
    struct Row {
        const char* partName;
        const char* section;         // section to write, "" for none
        const std::type_info* kind;  // the part's exact class, null for no part
        const char* type;
        float pType;
    };
    // The start of the name picks the kind, and a section of that kind has to exist. WingPropeller
    // starts with none of the special prefixes and becomes a lift surface, although it contains
    // one. Propeller2 has only a liftsurface section, so it gets no part at all.
    const std::vector<Row> rows = {
        {"Propeller1", "propeller.Propeller1", &typeid(PhysicsProp), "propeller", ParamsRecord::T_PROPELLER},
        {"PropellerLeft", "propeller.PropellerLeft", &typeid(PhysicsProp), "propeller", ParamsRecord::T_PROPELLER},
        {"MainRotorA", "mainrotor.MainRotorA", &typeid(PhysicsMainRotor), "mainrotor", ParamsRecord::T_MAINROTOR},
        {"TailRotor1", "tailrotor.TailRotor1", &typeid(PhysicsTailRotor), "tailrotor", ParamsRecord::T_TAILROTOR},
        {"Sphere1", "dragsphere.Sphere1", &typeid(PhysicsSphere), "dragsphere", ParamsRecord::T_DRAGSPHERE},
        {"WingPropeller", "liftsurface.WingPropeller", &typeid(PhysicsWing), "liftsurface",
         ParamsRecord::T_LIFTSURFACE},
        // The prefix must start the name, and the section must be of the kind the name gives.
        {"Propeller2", "liftsurface.Propeller2", nullptr, "", 0},
        {"Propeller3", "", nullptr, "", 0},
    };
    Lines sections;
    for (const Row& row : rows) {
        rotNode(row.partName, *flight);
        if (*row.section != '\0') sections = join({sections, section(row.section)});
    }
    assemble({}, sections);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.partName);
        pf::Node* carrier = flight->find(std::string(row.partName) + "_rot/" + row.partName + "-part");
        ASSERT_NE(carrier, nullptr);
        auto* part = carrier->getComponent<PhysicsPart>();
        if (row.kind == nullptr) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(typeid(*part), *row.kind);
        EXPECT_EQ(part->name(), row.partName);
        EXPECT_EQ(part->type(), row.type);
        EXPECT_EQ(part->mctx(), &controller);
        ASSERT_NE(part->pr(), nullptr);
        EXPECT_EQ(part->pr()->pPart.get(), part);
        EXPECT_EQ(part->pr()->pType, row.pType);
        EXPECT_EQ(carrier->parent()->getComponent<PhysicsPart>(), nullptr);  // never on the rotation node
    }
    EXPECT_EQ(controller.propList.size(), 2u);
    // props is an optional list, so its presence is checked before its size. The two entries are
    // Propeller1 and PropellerLeft, since Propeller2 and Propeller3 got no part.
    ASSERT_TRUE(controller.props.has_value());
    EXPECT_EQ(controller.props->size(), 2u);
    EXPECT_EQ(controller.mainRotList.size(), 1u);
    EXPECT_EQ(controller.tailRotList.size(), 1u);
    EXPECT_EQ(controller.dragSphereList.size(), 1u);
    EXPECT_EQ(controller.wingList.size(), 1u);
}

TEST_F(ModelAssembly, ScanStopsBelowPartlessRotationNodesAndGoesIntoPartsAndGroups) {
    pf::Node& orphan = node("Ghost_rot", *flight);  // no section: its subtree is not searched
    // Hidden has a valid section and would become a part if the scan reached it. Its absence below
    // shows that the scan turned back at Ghost_rot.
    rotNode("Hidden", node("inner", orphan));
    pf::Node& wing = rotNode("Wing", *flight);  // a part: nested parts below it are found
    rotNode("Flap", wing);
    rotNode("Grouped", node("group", *flight));  // plain nodes are searched through
    node("Bare_rot", *flight);                   // no child to carry a part
    assemble({}, join({section("liftsurface.Hidden"), section("liftsurface.Wing"), section("liftsurface.Flap"),
                       section("liftsurface.Grouped"), section("liftsurface.Bare")}));
    std::vector<std::string> names;
    for (const auto& handle : controller.wingList) names.push_back(handle->name());
    // The order is checked as well: Flap hangs below Wing's part and is found before the scan
    // moves on to the next branch with Grouped.
    EXPECT_EQ(names, (std::vector<std::string>{"Wing", "Flap", "Grouped"}));
}

TEST_F(ModelAssembly, BodyOnlySurfacesAndPropellersGetDummyParts) {
    rotNode("Aileron", *flight);  // in both trees: one part, from the flight model
    rotNode("Aileron", *body);
    pf::Node& elevator = rotNode("Elevator", *body);
    pf::Node& prop = rotNode("Prop9", *body);
    node("Rudder_rot", *body);  // no child: no dummy part
    assemble({}, join({section("liftsurface.Aileron"), section("liftsurface.Elevator"), section("propeller.Prop9"),
                       section("liftsurface.Rudder")}));

    // One entry is the flight model's Aileron, the other the dummy made for Elevator. Prop9 is not
    // counted here, and Rudder has no child to carry a part.
    EXPECT_EQ(controller.wingList.size(), 2u);
    EXPECT_EQ(body->find("Aileron_rot/Aileron-part")->getComponent<PhysicsPart>(), nullptr);
    auto* dummyWing = elevator.getComponent<PhysicsWing>();
    ASSERT_NE(dummyWing, nullptr);
    EXPECT_EQ(dummyWing->pr()->pType, ParamsRecord::T_DUMMYSURFACE);
    auto* dummyProp = prop.getComponent<PhysicsProp>();
    ASSERT_NE(dummyProp, nullptr);
    // A dummy propeller reports the type "liftsurface", so code that must tell it apart has to
    // look at pType.
    EXPECT_EQ(dummyProp->type(), "liftsurface");
    EXPECT_EQ(dummyProp->pr()->pType, ParamsRecord::T_DUMMYPROP);
    ASSERT_TRUE(controller.props.has_value());
    EXPECT_EQ(controller.props->size(), 1u);
}

TEST_F(ModelAssembly, FlightModelIsNeverDrawn) {
    pf::Node& part = rotNode("Wing", *flight);
    // One renderer sits on a nested part and one on the top of the flight tree, so both the tree's
    // root and its depths are covered. The canopy in the body tree shows that the hiding stops at
    // the flight model.
    part.addComponent<pf::MeshRenderer>();
    flight->addComponent<pf::MeshRenderer>();
    pf::Node& shown = node("canopy", *body);
    shown.addComponent<pf::MeshRenderer>();
    assemble({}, section("liftsurface.Wing"));
    EXPECT_FALSE(part.getComponent<pf::MeshRenderer>()->enabled());
    EXPECT_FALSE(flight->getComponent<pf::MeshRenderer>()->enabled());
    EXPECT_TRUE(shown.getComponent<pf::MeshRenderer>()->enabled());
}

TEST_F(ModelAssembly, OneStartedRadioPartPerSectionAndNoneForAbsentKinds) {
    assemble({}, join({section("transmiter.tx"), section("receiver.rx", {"inputName tx", "inputType transmiter"}),
                       section("servo.s1", {"inputName rx"}), section("servo.s2"), section("motor.m")}));
    // Each list is an optional that is set only when its kind has a section, so an absent kind has
    // no value rather than an empty list. The servos keep the order of their sections.
    ASSERT_TRUE(controller.transmiters && controller.receivers && controller.servos && controller.motors);
    EXPECT_EQ(controller.servos->size(), 2u);
    EXPECT_EQ((*controller.servos)[0]->name(), "s1");
    EXPECT_EQ((*controller.servos)[0]->type(), "servo");
    EXPECT_EQ((*controller.servos)[0]->inputName(), "rx");  // started: read its keys
    EXPECT_EQ((*controller.servos)[1]->name(), "s2");
    EXPECT_EQ((*controller.servos)[0]->mctx(), &controller);
    EXPECT_EQ((*controller.receivers)[0]->controllingPart(), (*controller.transmiters)[0].get());
    EXPECT_FALSE(controller.gyros.has_value());
    EXPECT_FALSE(controller.mixers.has_value());
    EXPECT_FALSE(controller.switches.has_value());
}

// Each kind is linked only among the kinds its row of the wiring names.
TEST_F(ModelAssembly, EachKindLinksOnlyToTheKindsItSearches) {
    struct Row {
        const char* kind;
        const char* inputType;
        bool linked;
    };
    // The rows give both sides of the rule. A receiver accepts a transmitter but no servo; a servo
    // accepts a receiver, mixer, gyro or switch; a switch accepts a servo but no gyro or mixer. A
    // mixer may follow another mixer, while servos, gyros and motors refuse their own kind.
    const std::vector<Row> rows = {
        {"receiver", "transmiter", true}, {"receiver", "servo", false},   {"servo", "receiver", true},
        {"servo", "mixer", true},         {"servo", "gyro", true},        {"servo", "switch", true},
        {"servo", "motor", false},        {"servo", "servo", false},      {"gyro", "servo", true},
        {"gyro", "gyro", false},          {"mixer", "mixer", true},       {"mixer", "gyro", true},
        {"mixer", "transmiter", false},   {"switch", "servo", true},      {"switch", "gyro", false},
        {"switch", "mixer", false},       {"motor", "gyro", true},        {"motor", "switch", true},
        {"motor", "motor", false},        {"motor", "transmiter", false},
    };
    // One source of each kind, all with the name src. The name therefore matches in each row and
    // the type alone decides, so a refused link cannot come from a missing source.
    const Lines sources =
        join({section("transmiter.src"), section("receiver.src"), section("servo.src"), section("gyro.src"),
              section("mixer.src"), section("switch.src"), section("motor.src")});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " fed by " + row.inputType);
        pf::Engine engine;
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        Lines lines = {"#begin params", "verNumber 6", "#end params"};
        lines = join(
            {lines, sources,
             section(std::string(row.kind) + ".probe", {"inputName src", std::string("inputType ") + row.inputType,
                                                        // a motor names its throttle source with these
                                                        "inputThrotName src",
                                                        std::string("inputThrotType ") + row.inputType})});
        ASSERT_EQ(mc.mParams.loadParams(lines), 0.0f);
        mc.pr = mc.mParams.getComponentPR("params", "params");
        mc.organizeModel();

        SimPart* probe = nullptr;
        // Generic because each list has its own element type. An absent list is skipped, and probe
        // stays null if no list holds the part, which the ASSERT below catches. Transmitters are
        // left out since no row makes the probe one.
        const auto find = [&](auto& parts) {
            if (!parts) return;
            for (auto& part : *parts) {
                if (part->name() == "probe") probe = part.get();
            }
        };
        find(mc.receivers);
        find(mc.servos);
        find(mc.gyros);
        find(mc.mixers);
        find(mc.switches);
        find(mc.motors);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->controllingPart() != nullptr, row.linked);
        if (row.linked) {
            EXPECT_EQ(probe->controllingPart()->type(), row.inputType);
        }
    }
}

TEST_F(ModelAssembly, ModelWideValues) {
    struct Row {
        const char* what;
        Lines keys;
        float liftCoef, dragCoef, inducedDragCoef, scaleWaterCoef, modelType;
    };
    // The lift, drag and induced drag factors are twice their scale: a missing scale counts as 1
    // and gives 2, 0.75 gives 1.5 and 0.25 gives 0.5. The water scale is taken as it is, so 3
    // stays 3. These numbers are exact in binary, which allows comparing without a tolerance.
    const std::vector<Row> rows = {
        {"no keys: factors twice the default scale", {}, 2, 2, 2, 1, 0},
        {"scales given",
         {"scaleLiftCoef 0.75", "scaleDragCoef 0.25", "scaleInducedDragCoef 1.5", "scaleWaterCoef 3", "modelType 1"},
         1.5f,
         0.5f,
         3,
         3,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        Lines lines = {"#begin params", "verNumber 6"};
        lines.insert(lines.end(), row.keys.begin(), row.keys.end());
        lines.emplace_back("#end params");
        ASSERT_EQ(mc.mParams.loadParams(lines), 0.0f);
        mc.pr = mc.mParams.getComponentPR("params", "params");
        mc.organizeModel();
        EXPECT_EQ(mc.liftCoef, row.liftCoef);
        EXPECT_EQ(mc.dragCoef, row.dragCoef);
        EXPECT_EQ(mc.inducedDragCoef, row.inducedDragCoef);
        EXPECT_EQ(mc.scaleWaterCoef, row.scaleWaterCoef);
        EXPECT_EQ(mc.modelType, row.modelType);
        EXPECT_FALSE(mc.notReady);
    }
}

TEST_F(ModelAssembly, ConvertibleStartModeFollowsTheField) {
    struct Row {
        const char* what;
        int capab, state;
        float heli, plane, car, boat;  // field flags
        int expected;
    };
    // The mode is a bit: 1 heli, 2 plane, 4 boat, 8 car, 16 drone. A capability of 0 keeps the
    // given state whatever the field. Otherwise the field's flags decide, with plane winning over
    // heli and boat over car. A drone stays at 16 on a heli and plane field, yet turns into 4 on a
    // boat field.
    const std::vector<Row> rows = {
        {"not convertible: state kept", 0, 2, 1, 1, 1, 1, 2},
        {"heli field", 1, 2, 1, 0, 0, 0, 1},
        {"heli and plane field: the plane wins", 1, 1, 1, 1, 0, 0, 2},
        {"drone stays on a heli and plane field", 1, 16, 1, 1, 0, 0, 16},
        {"drone becomes a boat on a boat field", 1, 16, 0, 0, 0, 1, 4},
        {"car then boat: the boat wins", 31, 0, 0, 0, 1, 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::Engine engine;
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        ASSERT_EQ(
            mc.mParams.loadParams(Lines{"#begin params", "verNumber 6", "modelTransCapab " + std::to_string(row.capab),
                                        "modelTransState " + std::to_string(row.state), "#end params"}),
            0.0f);
        mc.pr = mc.mParams.getComponentPR("params", "params");
        mc.landHeliFlag = row.heli;
        mc.landPlaneFlag = row.plane;
        mc.landCarFlag = row.car;
        mc.landBoatFlag = row.boat;
        mc.organizeModel();
        EXPECT_EQ(mc.modelTransState, row.expected);
        // Just the switch of the chosen bit is 1. For a result of 4 that is the boat switch, and
        // the other four must be 0.
        EXPECT_EQ(mc.transHeliSwitch, (row.expected & 1) ? 1.0f : 0.0f);
        EXPECT_EQ(mc.transPlaneSwitch, (row.expected & 2) ? 1.0f : 0.0f);
        EXPECT_EQ(mc.transBoatSwitch, (row.expected & 4) ? 1.0f : 0.0f);
        EXPECT_EQ(mc.transCarSwitch, (row.expected & 8) ? 1.0f : 0.0f);
        EXPECT_EQ(mc.transDroneSwitch, (row.expected & 16) ? 1.0f : 0.0f);
    }
}

TEST_F(ModelAssembly, RigidBodyTakesTheMassPropertiesOfTheCurrentMode) {
    // Masses are listed in the order heli, plane, boat, car, drone. The centre and the dimensions
    // have two groups of three, so heli and plane have their own and the later modes share the
    // second group.
    assemble({"modelMass 2 3 4 5 6", "centerOfGravity 0 0.1 0 0 0.2 0", "dimensions 1 1 1 2 2 2", "modelTransCapab 1"});
    pf::RigidBody* rigid = controller.body.get();
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid, root.getComponent<pf::RigidBody>());
    EXPECT_TRUE(rigid->continuousCollision());
    EXPECT_EQ(rigid->drag(), 0.0f);
    EXPECT_EQ(rigid->angularDrag(), 0.0f);

    struct Row {
        const char* what;
        float heli, plane, boat, car, drone;
        float mass;
        pf::Vec3 centre;
        pf::Vec3 inertia;
    };
    // The first mode with a factor above 0 wins, in that same order. With plane and car at 1 the
    // mass is the plane's 3. With the car alone it is the fourth value, 5, together with the
    // second group for centre and inertia.
    const std::vector<Row> rows = {
        {"all factors up: the heli values", 1, 1, 1, 1, 1, 2, {0, 0.1f, 0}, {1, 1, 1}},
        {"plane first above 0", 0, 1, 0, 1, 0, 3, {0, 0.2f, 0}, {2, 2, 2}},
        {"car: a key with fewer groups gives its last", 0, 0, 0, 1, 0, 5, {0, 0.2f, 0}, {2, 2, 2}},
        {"none above 0: the first", 0, 0, 0, 0, 0, 2, {0, 0.1f, 0}, {1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        controller.transHeliEngine = row.heli;
        controller.transPlaneEngine = row.plane;
        controller.transBoatEngine = row.boat;
        controller.transCarEngine = row.car;
        controller.transDroneEngine = row.drone;
        controller.updateCenterOfMass();
        EXPECT_EQ(rigid->mass(), row.mass);
        EXPECT_EQ(rigid->centerOfMass(), row.centre);
        EXPECT_EQ(rigid->inertiaTensor(), row.inertia);
    }
}

TEST_F(ModelAssembly, UnusableMassesFallBackToTheDefault) {
    struct Row {
        const char* what;
        Lines keys;
        float mass;
        pf::Vec3 inertia;
    };
    // Only the unusable entry is replaced. A mass of 0 becomes 1 while the dimensions 1 2 3 are
    // still used; one negative moment discards its whole triple but leaves the mass of 2.
    const std::vector<Row> rows = {
        {"zero mass", {"modelMass 0", "dimensions 1 2 3"}, 1, {1, 2, 3}},
        {"negative mass", {"modelMass -3"}, 1, {0, 0, 0}},
        {"negative moment", {"modelMass 2", "dimensions 1 -2 3"}, 2, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pf::LogCapture log;
        pf::Engine engine;
        engine.addModule<pf::PhysicsWorld>();
        pf::Node& model = engine.createNode("Model");
        ModelControl& mc = model.addComponent<ModelControl>();
        mc.model = model.handle();
        Lines lines = {"#begin params", "verNumber 6"};
        lines.insert(lines.end(), row.keys.begin(), row.keys.end());
        lines.emplace_back("#end params");
        ASSERT_EQ(mc.mParams.loadParams(lines), 0.0f);
        mc.pr = mc.mParams.getComponentPR("params", "params");
        mc.organizeModel();
        ASSERT_NE(mc.body.get(), nullptr);
        EXPECT_EQ(mc.body->mass(), row.mass);
        EXPECT_EQ(mc.body->inertiaTensor(), row.inertia);
        EXPECT_TRUE(log.contains("organizeModel:"));
    }
}

TEST_F(ModelAssembly, HostileParameterLinesGiveAWorkingModel) {
    rotNode("Wing", *flight);
    assemble({"modelTransCapab 1e30", "modelTransState -1e30", "modelMass 1e38", "scaleLiftCoef nonsense",
              "centerOfGravity 1 2", "dimensions 1 2 x", "breakPart ../../etc 1"},
             join({section("liftsurface.Wing", {"thrustWashName ../x"}), section("servo.s", {"inputName"}),
                   section("servo.s", {"inputType servo"}), section("control.car")}));
    EXPECT_FALSE(controller.notReady);
    // 1e30 does not fit an int. The value is held at 2147483520, the largest float below 2^31, so
    // that the conversion stays in range.
    EXPECT_EQ(controller.modelTransCapab, 2147483520);
    EXPECT_EQ(controller.liftCoef, 2.0f);
    EXPECT_EQ(controller.centerOfGravity, pf::Vec3(0, 0, 0));
    EXPECT_EQ(controller.dimensions, pf::Vec3(0, 0, 0));
    ASSERT_NE(controller.body.get(), nullptr);
    // 1e38 is huge but still a finite float above 0, so it is accepted unchanged.
    EXPECT_EQ(controller.body->mass(), 1e38f);
    ASSERT_TRUE(controller.servos.has_value());
    EXPECT_EQ(controller.servos->size(), 1u);
    EXPECT_EQ((*controller.servos)[0]->controllingPart(), nullptr);  // a servo is never fed by a servo
}

/// A gear leg: a small box of vertices given in the node's own frame.
void addWheelMesh(pf::Node& gear, const pf::Vec3& centre, float radius) {
    std::vector<pf::Vec3> vertices;
    // The bits of i choose the corner: bit 0 the sign of x, bit 1 that of y, bit 2 that of z. So i
    // = 5 gives (0.05, -radius, radius) from the centre. The bounds are therefore centred on the
    // given point, and half their height is the radius.
    for (int i = 0; i < 8; ++i)
        vertices.push_back(centre +
                           pf::Vec3((i & 1) ? 0.05f : -0.05f, (i & 2) ? radius : -radius, (i & 4) ? radius : -radius));
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices(vertices);
    gear.addComponent<pf::MeshFilter>().setSharedMesh(mesh);
}

TEST_F(ModelAssembly, OldGearIsCentredOnItsWheelAndWrappedInAPivot) {
    pf::Node& top = node("maingear1", *body);
    addWheelMesh(top, {0.3f, -0.2f, 0.5f}, 0.1f);
    pf::Node& group = node("struts", *body);
    // A shifted and turned parent makes local and world positions differ, so mixing them up would
    // show for the second gear.
    group.setLocalPosition({1, 0.5f, 0});
    group.setLocalRotation(pf::Quat::euler(0, 90, 0));
    pf::Node& nested = node("maingear2", group);
    addWheelMesh(nested, {0.2f, -0.1f, 0.4f}, 0.15f);
    // Worked out before assembling, because the conversion moves the node's origin and the same
    // local point would then give another place.
    const pf::Vec3 nestedWorldCentre = nested.transformPoint({0.2f, -0.1f, 0.4f});
    const std::shared_ptr<pf::Mesh> shared = nested.getComponent<pf::MeshFilter>()->sharedMesh();
    const std::vector<pf::Vec3> sharedBefore = shared->vertices();

    assemble({});
    struct Row {
        pf::Node* gear;
        pf::Node* formerParent;
        pf::Vec3 worldCentre;
        float radius;
    };
    const std::vector<Row> rows = {{&top, body, {0.3f, -0.2f, 0.5f}, 0.1f},
                                   {&nested, &group, nestedWorldCentre, 0.15f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gear->name());
        ASSERT_NE(row.gear->parent(), nullptr);
        EXPECT_EQ(row.gear->parent()->name(), row.gear->name() + "_mov");
        EXPECT_EQ(row.gear->parent()->parent(), row.formerParent);
        const pf::Vec3 origin = row.gear->position();
        EXPECT_NEAR(origin.x, row.worldCentre.x, 1e-5f);
        EXPECT_NEAR(origin.y, row.worldCentre.y, 1e-5f);
        EXPECT_NEAR(origin.z, row.worldCentre.z, 1e-5f);
        // The node's origin has moved to the wheel's centre, so the vertices must have moved the
        // opposite way for the leg to stay in place. Their bounds are then centred on zero.
        const pf::Bounds local = row.gear->getComponent<pf::MeshFilter>()->sharedMesh()->bounds();
        EXPECT_NEAR(local.center.magnitude(), 0.0f, 1e-5f);
        const auto* leg = row.gear->getComponent<BasicGear>();
        ASSERT_NE(leg, nullptr);
        EXPECT_NEAR(leg->radius, row.radius, 1e-5f);
        EXPECT_EQ(leg->pr(), controller.pr);
        EXPECT_EQ(leg->mctx(), &controller);
        EXPECT_EQ(row.gear->getComponent<pf::MeshCollider>(), nullptr);
    }
    EXPECT_EQ(shared->vertices(), sharedBefore);  // other users of the mesh keep it
}

TEST_F(ModelAssembly, GearUnderARotationNodeOrAlreadyWrappedIsNotConverted) {
    pf::Node& turning = node("nosegear", node("steer_rot", *body));
    pf::Node& wrapped = node("tailgear", node("tailgear_mov", *body));
    assemble({});
    // The gear below steer_rot gets one mesh collider and no BasicGear, the reverse of a converted
    // leg. The gear that already sits in its _mov node keeps that single pivot and is not wrapped
    // again.
    EXPECT_EQ(turning.getComponents<pf::MeshCollider>().size(), 1u);
    EXPECT_EQ(turning.getComponent<BasicGear>(), nullptr);
    EXPECT_EQ(wrapped.getComponent<BasicGear>(), nullptr);
    EXPECT_EQ(wrapped.parent()->name(), "tailgear_mov");
    EXPECT_EQ(wrapped.parent()->parent(), body);
}

TEST_F(ModelAssembly, CarControllerOnlyForTheCarSection) {
    assemble({}, section("control.boat"));
    controller.createCarControl();
    EXPECT_EQ(root.getComponent<CarControl>(), nullptr);

    // A second model that skips organizeModel, since createCarControl works from the parsed
    // sections. Its boat section comes first, so the controller has to be tied to the car section
    // and not simply to the first control section.
    pf::Node& other = engine.createNode("Model");
    ModelControl& car = other.addComponent<ModelControl>();
    ASSERT_EQ(car.mParams.loadParams(join({section("control.boat"), section("control.car")})), 0.0f);
    car.createCarControl();
    auto* added = other.getComponent<CarControl>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(car.carControl.get(), added);
    EXPECT_EQ(added->pr(), car.mParams.getComponentPR("control", "car"));
    EXPECT_EQ(added->mctx(), &car);
}

TEST_F(ModelAssembly, MaterialNamesFromTheMainSection) {
    assemble({"defaultMaterial none", "defaultTranspMaterial Glass2"});
    // The word none is stored as an empty string, while another name is kept as written.
    EXPECT_EQ(controller.defaultMaterial, "");
    EXPECT_EQ(controller.defaultTranspMaterial, "Glass2");
    EXPECT_EQ(controller.bodyObj.get(), body);
    EXPECT_EQ(controller.fmodelObj.get(), flight);
}

/// The generated test plane: its files, its kit template with overlay, assembled on a field for planes.
class TestPlaneAssembly : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so plane already refers to a finished engine
    // when this body runs. The controller is a plain pointer copied from the plane, and each test
    // asserts that it is not null before using it.
    TestPlaneAssembly() {
        plane.build(engine);
        root = plane.root;
        controller = plane.controller;
    }

    pf::Engine engine;
    test::TestPlane plane{engine};
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
};

TEST_F(TestPlaneAssembly, PartsOfTheKitAndTheModelAreCreatedAndWired) {
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->notReady);
    EXPECT_EQ(controller->verNumber, 7.0f);
    EXPECT_EQ(controller->modelType, ModelControl::MODELTYPE_PLANE);
    EXPECT_EQ(controller->planeType, ModelControl::PLANETYPE_ELLECTRIC);
    EXPECT_EQ(controller->liftCoef, 1.0f);  // the kit's scale

    std::vector<std::string> wings;
    for (const auto& wing : controller->wingList) wings.push_back(wing->name());
    std::sort(wings.begin(), wings.end());
    EXPECT_EQ(wings, (std::vector<std::string>{"Elevator", "Rudder", "Tailplane", "Wing"}));
    ASSERT_EQ(controller->propList.size(), 1u);
    EXPECT_EQ(controller->propList[0]->name(), "PropellerNose");

    ASSERT_TRUE(controller->transmiters && controller->receivers && controller->servos && controller->motors);
    EXPECT_EQ((*controller->receivers)[0]->controllingPart(), (*controller->transmiters)[0].get());
    EXPECT_EQ(controller->servos->size(), 2u);
    for (const auto& servo : *controller->servos)
        EXPECT_EQ(servo->controllingPart(), (*controller->receivers)[0].get()) << servo->name();
    EXPECT_EQ((*controller->motors)[0]->controllingPart(), (*controller->receivers)[0].get());

    for (const char* gear : {"maingear1", "maingear2", "tailgear"}) {
        pf::Node* leg = ModelControl::findTransform(gear, root->find("body"));
        ASSERT_NE(leg, nullptr) << gear;
        EXPECT_NE(leg->getComponent<BasicGear>(), nullptr) << gear;
        EXPECT_EQ(leg->parent()->name(), std::string(gear) + "_mov");
    }
}

TEST_F(TestPlaneAssembly, OldLayoutMassStaysBehindAndTheBodyTakesTheNewOne) {
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->body.get(), nullptr);
    EXPECT_NEAR(controller->body->mass(), 1.1f, 1e-6f);
    // The older section stays in the records under its own key with a mass of 9.9. The 1.1 on the
    // body shows that it was not taken from there.
    const ParamsRecord* old = controller->mParams.getComponentPR("paramsOld", "1");
    ASSERT_NE(old, nullptr);
    EXPECT_NEAR(old->getParamNum("modelMass", 0), 9.9f, 1e-6f);
}

TEST_F(TestPlaneAssembly, CollisionBoxesHangUnderTheirBodyNodes) {
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->colliderMode, 3);
    pf::Node* fuselage = ModelControl::findTransform("fuselage", root->find("body"));
    ASSERT_NE(fuselage, nullptr);
    // Stops the test here if the box is missing, because child(0) is used next. The box hangs
    // directly below the fuselage node, and the model has no separate Colliders node.
    ASSERT_EQ(fuselage->childCount(), 1u);
    EXPECT_NE(fuselage->child(0)->getComponent<pf::Collider>(), nullptr);
    EXPECT_EQ(root->find("Colliders"), nullptr);
}

TEST_F(TestPlaneAssembly, DropsAndRestsOnTheGround) {
    ASSERT_NE(controller, nullptr);
    pf::Node& ground = engine.createNode("Floor");
    // A floor 1 m high centred at -2.5 has its top at -2, the level the last check compares with.
    // The 180 frames give the plane 3 s to fall and come to rest.
    ground.setPosition({0, -2.5f, 0});
    ground.addComponent<pf::BoxCollider>().setSize({50, 1, 50});
    for (int frame = 0; frame < 180; ++frame) engine.runFrame(1.0f / 60.0f);
    EXPECT_LT(controller->body->velocity().magnitude(), 0.05f);
    // It stands the right way up on its gear. The lowest collider is then the tail wheel's sphere (radius
    // 1 cm, on the leg's centre), its bottom 1 to 3 cm above the ground: the leg's centre stands the
    // wheel's radius (2 cm) plus the uncompressed part of the travel (at most 2 cm) above it.
    EXPECT_GT(controller->body->node().up().y, 0.9f);
    float lowest = 1e9f;
    // Walks the whole model with a list of open nodes in place of recursion, so colliders deep in
    // the gear count as well as the body's boxes. The order of visits does not matter for a
    // minimum.
    std::vector<pf::Node*> open{root};
    while (!open.empty()) {
        pf::Node* at = open.back();
        open.pop_back();
        for (const pf::Collider* collider : at->getComponents<pf::Collider>())
            lowest = std::min(lowest, collider->bounds().min().y);
        for (std::size_t i = 0; i < at->childCount(); ++i) open.push_back(at->child(i));
    }
    EXPECT_NEAR(lowest, -2.0f, 0.03f);
}

TEST(ModelAssemblyNodes, SearchOrders) {
    pf::Engine engine;
    pf::Node& top = engine.createNode("top");
    // The tree holds top/a/a1/x and top/b/x. The second x is nearer to the top, so a search level
    // by level would return it, while a depth-first one returns the x below a1.
    pf::Node& a = engine.createNode("a", &top);
    pf::Node& deep = engine.createNode("x", &engine.createNode("a1", &a));
    pf::Node& shallow = engine.createNode("x", &engine.createNode("b", &top));
    // Depth first: the x inside a's subtree comes first.
    EXPECT_EQ(ModelControl::findTransform("x", &top), &deep);
    EXPECT_EQ(ModelControl::findTransform("top", &top), &top);
    EXPECT_EQ(ModelControl::findTransform("x", nullptr), nullptr);
    // A direct child is preferred, then each child's subtree in order.
    engine.createNode("x", &top);
    // The new x is the third child, after a and b. findChild takes it before it looks into the
    // subtrees, although the x below a1 comes earlier in depth-first order.
    EXPECT_EQ(ModelControl::findChild(&top, "x"), top.child(2));
    EXPECT_EQ(ModelControl::findChild(&a, "x"), &deep);
    EXPECT_EQ(ModelControl::findChild(&top, "nothing"), nullptr);
    EXPECT_EQ(ModelControl::findChild(nullptr, "x"), nullptr);
    (void)shallow;
}

}  // namespace
}  // namespace rcsim
