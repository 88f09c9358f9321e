#include "model/ModelControl.h"

#include "radio/Controller.h"
#include "TestPlane.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

constexpr float kFixedStep = 0.01f;  ///< s, the engine's default fixed step

/// A model built by hand the way the assembly leaves it: the root "Model" with its controller, a
/// "body" tree whose breakable boxes carry their collider on a collision node of the same name, an
/// "fmodel" tree, and a floor whose top is at y = 0. The body is given no inertia, so it does not turn
/// and only the part the test puts lowest touches the floor.
class CrashRig {
public:
    CrashRig() {
        engine.addModule<pf::PhysicsWorld>();
        root = &engine.createNode("Model");
        controller = &root->addComponent<ModelControl>();
        body = &engine.createNode("body", root);
        flight = &engine.createNode("fmodel", root);
        controller->model = root->handle();
        pf::Node& floor = engine.createNode("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<pf::BoxCollider>().setSize({100, 1, 100});
    }

    /// A breakable box 0.2 x 0.1 x 0.2 m at a local position, under the body node or under parent.
    pf::Node& part(const std::string& name, const pf::Vec3& at = {}, pf::Node* parent = nullptr) {
        pf::Node& visible = engine.createNode(name, parent != nullptr ? parent : body);
        visible.setLocalPosition(at);
        engine.createNode(name, &visible).addComponent<pf::BoxCollider>().setSize({0.2f, 0.1f, 0.2f});
        return visible;
    }
    /// The flight-model pivot "name_mov" with a child, as the rigging leaves it.
    pf::Node& flightSurface(const std::string& name) {
        pf::Node& pivot = engine.createNode(name + "_mov", flight);
        engine.createNode(name + "_rot", &pivot);
        return pivot;
    }

    /// Parses the main section with these key lines, then does what the assembly does for the crash
    /// handling: the records, the rigid body, the bindings, ready.
    void assemble(const Lines& mainKeys, float modelType = ModelControl::MODELTYPE_PLANE) {
        Lines lines = {"#begin params", "verNumber 6"};
        lines.insert(lines.end(), mainKeys.begin(), mainKeys.end());
        lines.emplace_back("#end params");
        ASSERT_EQ(controller->mParams.loadParams(lines), 0.0f);
        controller->pr = controller->mParams.getComponentPR("params", "params");
        controller->modelType = modelType;
        controller->createBreakParts();
        rigid = &root->addComponent<pf::RigidBody>();
        rigid->setInertiaTensor({0, 0, 0});
        controller->body = rigid->handle<pf::RigidBody>();
        controller->fmodelObj = flight->handle();
        controller->bodyObj = body->handle();
        controller->initBreakParts(body);
        controller->notReady = false;
        // Steps the model once at rest high above the floor so that its start-up step has run (it clears
        // the crash flags) before a test sets any of them.
        root->setPosition({0, 50, 0});
        step(1);
    }

    void step(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame(kFixedStep);
    }

    /// Puts the model so that its lowest part's box is 1 cm above the floor and throws it at velocity
    /// (m/s); runs 20 fixed steps, long enough to reach the floor at any speed the tests use.
    void throwAt(const pf::Vec3& velocity, float lowestPartY = 0) {
        rigid->setPosition({0, 0.05f + 0.01f - lowestPartY, 0});
        rigid->setVelocity(velocity);
        step(20);
    }

    PartData& record(const std::string& name) {
        for (PartData& candidate : controller->pd)
            if (candidate.partName == name) return candidate;
        ADD_FAILURE() << "no record " << name;
        return controller->pd.front();
    }
    /// The record's node has come off: a free node with a body of its own.
    static bool brokenOff(const pf::Node& node) {
        return node.parent() == nullptr && node.getComponent<pf::RigidBody>() != nullptr;
    }

    pf::Engine engine;
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
    pf::Node* body = nullptr;
    pf::Node* flight = nullptr;
    pf::RigidBody* rigid = nullptr;
};

class CrashModel : public ::testing::Test, public CrashRig {};

/// "breakPart name pType horizontalSpeed verticalSpeed crashSpeed breakForce pMass partNum child1 child2 surface"
std::string breakLine(const std::string& name, float pType, float horizontal, float vertical, float crash,
                      float partNum = 0, float child1 = 0, float child2 = 0) {
    const auto text = [](float value) { return std::to_string(value); };
    return "breakPart " + name + " " + text(pType) + " " + text(horizontal) + " " + text(vertical) + " " + text(crash) +
           " 100 1 " + text(partNum) + " " + text(child1) + " " + text(child2);
}

// --- records --------------------------------------------------------------------------------------

TEST_F(CrashModel, RecordsComeFromTheNumberedLinesUpToTheFirstGapAndAtMostAHundred) {
    struct Row {
        const char* what;
        Lines keys;
        std::size_t records;
        float maxCrashSpeed;  // maxPartsCrashSpeed afterwards (it starts at 7 here)
    };
    Lines hundredAndOne;
    for (int i = 0; i < 101; ++i) hundredAndOne.push_back(breakLine("p" + std::to_string(i), 1, 5, 5, 3 + i));
    const std::vector<Row> rows = {
        {"no lines: nothing happens", {"modelMass 1"}, 0, 7},
        {"three lines", {breakLine("a", 1, 5, 5, 12), breakLine("b", 1, 5, 5, 30), breakLine("c", 1, 5, 5, 4)}, 3, 30},
        {"a gap ends the records",
         {breakLine("a", 1, 5, 5, 12), breakLine("b", 1, 5, 5, 9), "breakPart3 c 1 5 5 40"},
         2,
         12},
        {"no breakPart0: no records even with later numbers", {"breakPart1 a 1 5 5 12"}, 0, 7},
        {"a name alone keeps the defaults", {"breakPart lonely"}, 1, 1000},
        {"101 lines keep the first 100", hundredAndOne, 100, 102},
    };
    for (const Row& row : rows) {
        CrashRig rig;
        ModelControl& fresh = *rig.controller;
        Lines lines = {"#begin params"};
        lines.insert(lines.end(), row.keys.begin(), row.keys.end());
        lines.emplace_back("#end params");
        ASSERT_EQ(fresh.mParams.loadParams(lines), 0.0f) << row.what;
        fresh.pr = fresh.mParams.getComponentPR("params", "params");
        fresh.maxPartsCrashSpeed = 7;
        fresh.createBreakParts();
        EXPECT_EQ(fresh.pd.size(), row.records) << row.what;
        EXPECT_EQ(fresh.maxPartsCrashSpeed, row.maxCrashSpeed) << row.what;
        for (std::size_t i = 0; i < fresh.pd.size(); ++i) {
            EXPECT_EQ(fresh.pd[i].bpn, "breakPart" + std::to_string(i)) << row.what;
            EXPECT_EQ(fresh.pd[i].colideFlag, 0.0f) << row.what;
        }
    }
}

TEST_F(CrashModel, RecordsBindToTheLastNodeOfTheirNameDepthFirst) {
    pf::Node& wing = part("wing");
    pf::Node& strutA = engine.createNode("strut", &wing);
    pf::Node& group = engine.createNode("group", body);
    pf::Node& strutB = engine.createNode("strut", &group);
    assemble({breakLine("wing", 1, 5, 5, 10), breakLine("strut", 1, 5, 5, 10), breakLine("missing", 1, 5, 5, 10)});
    // The body node "wing" comes before its collision node of the same name: the collision node wins.
    EXPECT_EQ(record("wing").go.get(), wing.child(0));
    EXPECT_EQ(record("strut").go.get(), &strutB);
    EXPECT_EQ(record("missing").go.get(), nullptr);
    (void)strutA;
}

// --- collisions and the rules for one part ----------------------------------------------------------

TEST_F(CrashModel, PartWithItsOwnLimitsBreaksOnlyAboveThem) {
    // maxPartsCrashSpeed is 20 (the "anchor" record); the wing's limits are 5 m/s horizontally and 2 m/s
    // for a quarter of the vertical speed.
    struct Row {
        const char* what;
        pf::Vec3 velocity;  // m/s of the model as it reaches the floor
        bool breaks;
    };
    const std::vector<Row> rows = {
        {"a quarter of 10 m/s down is above 2", {3, -10, 0}, true},
        {"a quarter of 4 m/s down is below 2, 3 m/s across below 5", {3, -4, 0}, false},
        {"7 m/s across is above 5", {7, -1, 0}, true},
        {"4 and 4 m/s across make 5.7 m/s", {4, -1, 4}, true},
        {"4 m/s across along z alone is below 5", {0, -1, 4}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        pf::Node& wing = model.part("wing", {0, -0.2f, 0});
        model.flightSurface("wing");
        model.assemble({breakLine("wing", 1, 5, 2, 14), breakLine("anchor", 5, 1, 1, 20)});
        model.throwAt(row.velocity, -0.2f);
        PartData& wingRecord = model.record("wing");
        ASSERT_EQ(wingRecord.colideFlag, 1.0f) << "the floor was not hit";
        EXPECT_NEAR(std::fabs(wingRecord.velocity.y), std::fabs(row.velocity.y), 0.3f);
        model.controller->updateCrash();

        EXPECT_EQ(brokenOff(wing), row.breaks);
        EXPECT_EQ(wingRecord.statusFlag, row.breaks ? 1.0f : 0.0f);
        // A part that survives is armed again; one that broke stays judged.
        EXPECT_EQ(wingRecord.colideFlag, row.breaks ? 2.0f : 0.0f);
        // Its flight surface goes with it.
        model.step(1);
        EXPECT_EQ(model.flight->childCount(), row.breaks ? 0u : 1u);
        // One part breaking is no crash of the model.
        EXPECT_EQ(model.controller->modelCrash, 0.0f);
        EXPECT_EQ(model.controller->modelCrashFlag, 0.0f);
        EXPECT_EQ(model.controller->breakAll, 0.0f);
    }
}

TEST_F(CrashModel, SurvivingPartCanBeHitAgainAndThenBreaks) {
    pf::Node& wing = part("wing", {0, -0.2f, 0});
    assemble({breakLine("wing", 1, 5, 2, 14), breakLine("anchor", 5, 1, 1, 20)});
    throwAt({0, -4, 0}, -0.2f);
    controller->updateCrash();
    ASSERT_EQ(record("wing").colideFlag, 0.0f);
    ASSERT_FALSE(brokenOff(wing));
    // Lifted off the floor and thrown at it again, harder.
    rigid->setPosition({0, 1, 0});
    step(2);
    throwAt({0, -12, 0}, -0.2f);
    EXPECT_EQ(record("wing").colideFlag, 1.0f);
    controller->updateCrash();
    EXPECT_TRUE(brokenOff(wing));
}

TEST_F(CrashModel, RotorsAndPropellersRaiseTheirFlagsInsteadOfComingOff) {
    struct Row {
        const char* what;
        std::string line;  // the hit part, the lowest
        float modelType;
        float mainRotorCrash, tailRotorCrash, propCrash;
        float modelCrash;      // after the crash step
        bool colliderEnabled;  // the hit part's collider afterwards
        bool trigger;
    };
    const std::vector<Row> rows = {
        {"main rotor", breakLine("rotor", 20, 50, 50, 20), ModelControl::MODELTYPE_HELI, 1, 0, 0, 2, false, true},
        {"tail rotor of a helicopter: no model crash", breakLine("tail", 10, 50, 50, 20), ModelControl::MODELTYPE_HELI,
         0, 1, 0, 0, true, false},
        {"propeller of a plane", breakLine("screw", 10, 50, 50, 20), ModelControl::MODELTYPE_PLANE, 0, 0, 1, 2, false,
         false},
        {"type 10 on a boat is no propeller", breakLine("screw", 10, 50, 50, 20), ModelControl::MODELTYPE_BOAT, 0, 0, 0,
         0, true, false},
        {"a type-1 part named Propeller is a propeller", breakLine("Propeller", 1, 0.5f, 0.5f, 20),
         ModelControl::MODELTYPE_PLANE, 0, 0, 1, 2, false, false},
        {"so is one named myprop, on a car", breakLine("myprop", 1, 0.5f, 0.5f, 20), ModelControl::MODELTYPE_CAR, 0, 0,
         1, 2, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        const std::string name = row.line.substr(10, row.line.find(' ', 10) - 10);
        pf::Node& hit = model.part(name, {0, -0.2f, 0});
        pf::Node& wing = model.part("wing", {0.5f, 0, 0});
        model.assemble({row.line, breakLine("wing", 1, 50, 50, 30)}, row.modelType);
        model.throwAt({0, -5, 0}, -0.2f);
        ASSERT_EQ(model.record(name).colideFlag, 1.0f);
        model.rigid->setVelocity({0, 0, 0});
        model.controller->updateCrash();

        EXPECT_EQ(model.controller->mainRotorCrash, row.mainRotorCrash);
        EXPECT_EQ(model.controller->tailRotorCrash, row.tailRotorCrash);
        EXPECT_EQ(model.controller->propCrash, row.propCrash);
        EXPECT_EQ(model.controller->modelCrash, row.modelCrash);
        EXPECT_EQ(model.controller->modelCrashFlag, row.modelCrash > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(model.controller->breakAll, 0.0f);
        const pf::Collider* collider = hit.child(0)->getComponent<pf::Collider>();
        EXPECT_EQ(collider->enabled(), row.colliderEnabled);
        EXPECT_EQ(collider->isTrigger(), row.trigger);
        // Judged once and for all; nothing comes off (the model was at rest at the crash step).
        EXPECT_EQ(model.record(name).colideFlag, 2.0f);
        EXPECT_FALSE(brokenOff(hit));
        EXPECT_FALSE(brokenOff(wing));
    }
}

TEST_F(CrashModel, ModelCrashBreaksThePartsWhoseCrashSpeedTheModelExceeds) {
    pf::Node& screw = part("screw", {0, -0.2f, 0});
    pf::Node& wing = part("wing", {0.5f, 0, 0});
    pf::Node& fin = part("fin", {-0.5f, 0, 0});
    assemble({breakLine("screw", 10, 50, 50, 20), breakLine("wing", 1, 50, 50, 6), breakLine("fin", 1, 50, 50, 8)});
    throwAt({0, -5, 0}, -0.2f);
    // At the crash step the model moves at 7 m/s: above the wing's 6, below the fin's 8.
    rigid->setVelocity({0, 0, 7});
    pf::LogCapture log;
    controller->updateCrash();
    EXPECT_EQ(controller->modelCrash, 2.0f);
    EXPECT_EQ(controller->modelCrashFlag, 1.0f);
    EXPECT_TRUE(brokenOff(wing));
    EXPECT_FALSE(brokenOff(fin));
    EXPECT_FALSE(brokenOff(screw));
    EXPECT_EQ(log.count("modelCrash=true - check all parts and break if crash speed exceeded"), 1);
    EXPECT_EQ(log.count("modelCrash=true - break the part because crash speed exceeded"), 1);
    // Processed once: the next frames break nothing more.
    rigid->setVelocity({0, 0, 30});
    controller->updateCrash();
    EXPECT_FALSE(brokenOff(fin));
}

TEST_F(CrashModel, HitFarAboveTheLargestCrashSpeedBreaksEverythingInTheSameFrame) {
    pf::Node& wing = part("wing", {0, -0.2f, 0});
    pf::Node& fin = part("fin", {0.5f, 0, 0});
    pf::Node& rotor = part("rotor", {-0.5f, 0, 0});
    pf::Node& tail = part("tail", {0, 0, 0.5f});
    // Largest crash speed 10: a hit above 13 m/s breaks everything, whatever the wing's own limits.
    assemble({breakLine("wing", 1, 50, 50, 10), breakLine("fin", 1, 50, 50, 10), breakLine("rotor", 20, 50, 50, 10),
              breakLine("tail", 10, 50, 50, 10)},
             ModelControl::MODELTYPE_HELI);
    throwAt({0, -15, 0}, -0.2f);
    ASSERT_GT(record("wing").velocity.magnitude(), 13.0f);
    pf::LogCapture log;
    controller->updateCrash();
    EXPECT_TRUE(log.contains("Crash due to hign speed - modelCrash=true,breakAll=true"));
    EXPECT_TRUE(log.contains("breakAll=true - breakimng all parts "));
    EXPECT_EQ(controller->breakAll, 2.0f);
    EXPECT_EQ(controller->modelCrashFlag, 1.0f);
    EXPECT_EQ(controller->modelCrash, 1.0f);  // advances in a later frame
    EXPECT_TRUE(brokenOff(wing));
    EXPECT_TRUE(brokenOff(fin));
    // Rotor records raise their flags instead of coming off.
    EXPECT_FALSE(brokenOff(rotor));
    EXPECT_FALSE(brokenOff(tail));
    EXPECT_EQ(controller->mainRotorCrash, 1.0f);
    EXPECT_EQ(controller->propCrash, 1.0f);
    controller->updateCrash();
    EXPECT_EQ(controller->modelCrash, 2.0f);
}

TEST_F(CrashModel, WhichContactsMarkARecord) {
    struct Row {
        const char* what;
        std::string partName;   // the record's name
        std::string otherName;  // the floor's node name
        float modelCrashFlag;   // before the throw
        bool ready;
        bool marked;
    };
    const std::vector<Row> rows = {
        {"the part's own collider", "wing", "Floor", 0, true, true},
        {"the collider on the other side", "Floor", "Floor", 0, true, true},
        {"names are case-sensitive", "Wing", "Floor", 0, true, false},
        {"not after the model crashed", "wing", "Floor", 1, true, false},
        {"not after the crash was acknowledged", "wing", "Floor", 2, true, false},
        {"not before the model is ready", "wing", "Floor", 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        model.part("wing", {0, -0.2f, 0});
        model.assemble({breakLine(row.partName, 5, 50, 50, 20)});
        model.controller->modelCrashFlag = row.modelCrashFlag;
        model.controller->notReady = !row.ready;
        model.throwAt({0, -3, 0}, -0.2f);
        EXPECT_EQ(model.controller->pd.front().colideFlag, row.marked ? 1.0f : 0.0f);
        if (row.marked) {
            EXPECT_GT(model.controller->pd.front().velocity.magnitude(), 2.5f);
        }
    }
}

// --- children -------------------------------------------------------------------------------------

TEST_F(CrashModel, ChildrenBreakWithTheirParentLaterOnesInTheSamePassEarlierOnesInTheNext) {
    // In array order: early (5), parent (1; children 2 and 5), later (2; child 3), last (3).
    pf::Node& early = part("early", {0.5f, 0, 0});
    pf::Node& parent = part("parent", {0, -0.2f, 0});
    pf::Node& later = part("later", {-0.5f, 0, 0});
    pf::Node& last = part("last", {0, 0, 0.5f});
    assemble({breakLine("early", 1, 50, 50, 20, 5), breakLine("parent", 1, 1, 1, 20, 1, 2, 5),
              breakLine("later", 1, 50, 50, 20, 2, 3), breakLine("last", 1, 50, 50, 20, 3)});
    throwAt({0, -8, 0}, -0.2f);
    controller->updateCrash();
    EXPECT_TRUE(brokenOff(parent));
    EXPECT_TRUE(brokenOff(later));
    EXPECT_TRUE(brokenOff(last));
    EXPECT_FALSE(brokenOff(early));
    EXPECT_EQ(record("early").colideFlag, 3.0f);
    EXPECT_EQ(record("later").colideFlag, 4.0f);
    controller->updateCrash();
    EXPECT_TRUE(brokenOff(early));
    EXPECT_EQ(record("early").colideFlag, 4.0f);
}

TEST_F(CrashModel, PartNamedByTwoBrokenPartsBreaksOnce) {
    part("left", {0.3f, -0.2f, 0});
    part("right", {-0.3f, -0.2f, 0});
    pf::Node& strut = part("strut", {0, 0, 0.5f});
    assemble({breakLine("left", 1, 1, 1, 20, 1, 3), breakLine("right", 1, 1, 1, 20, 2, 3),
              breakLine("strut", 1, 50, 50, 20, 3)});
    int draws = 0;
    controller->crashRandom = [&draws] {
        ++draws;
        return 0.5f;
    };
    throwAt({0, -8, 0}, -0.2f);
    ASSERT_EQ(record("left").colideFlag, 1.0f);
    ASSERT_EQ(record("right").colideFlag, 1.0f);
    controller->updateCrash();
    controller->updateCrash();
    EXPECT_TRUE(brokenOff(strut));
    EXPECT_EQ(draws, 9);  // three parts off, three numbers each
    // Thrown off at (4, 20, 4) times the drawn numbers.
    const pf::Vec3 thrown = strut.getComponent<pf::RigidBody>()->velocity();
    EXPECT_NEAR(thrown.x, 2, 0.2f);
    EXPECT_NEAR(thrown.z, 2, 0.2f);
    EXPECT_TRUE(strut.getComponent<pf::RigidBody>()->continuousCollision());
}

TEST_F(CrashModel, ChildThatWasHitItselfKeepsItsOwnState) {
    part("parent", {0.3f, -0.2f, 0});
    pf::Node& child = part("child", {-0.3f, -0.2f, 0});
    // The child is judged by its own limits (generous) after its parent broke earlier in the pass.
    assemble({breakLine("parent", 1, 1, 1, 20, 1, 2), breakLine("child", 1, 50, 50, 20, 2)});
    throwAt({0, -8, 0}, -0.2f);
    ASSERT_EQ(record("child").colideFlag, 1.0f);
    controller->updateCrash();
    EXPECT_EQ(record("child").colideFlag, 0.0f);
    EXPECT_FALSE(brokenOff(child));
}

// --- breaking one part ----------------------------------------------------------------------------

TEST_F(CrashModel, BreakingAPart) {
    struct Row {
        const char* what;
        std::string line;
        std::string surface;  // the flight pivot to make ("" none)
        bool flightGone;
        const char* logLine;  // "" none expected
        bool nodeDestroyed;
    };
    const std::vector<Row> rows = {
        {"its flight surface by its own name", breakLine("wing", 1, 1, 1, 20), "wing", true, "", false},
        {"by the surface named on the line", breakLine("wing", 1, 1, 1, 20) + " Wing", "Wing", true, "", false},
        {"no flight surface: logged, the part still comes off", breakLine("wing", 1, 1, 1, 20) + " Wing", "", false,
         "flight surface not found: name=Wing_mov liftSurfName=Wing partName=wing_mov", false},
        {"a propeller disc is destroyed", breakLine("propdisk", 1, 1, 1, 20), "", false, "", true},
        {"so is a movable disc", breakLine("movabledisk", 1, 1, 1, 20), "", false, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        const std::string name = row.line.substr(10, row.line.find(' ', 10) - 10);
        pf::Node& piece = model.part(name);
        if (!row.surface.empty()) model.flightSurface(row.surface);
        model.assemble({row.line});
        const pf::Vec3 before = piece.position();
        const pf::Handle<pf::Node> handle = piece.handle();
        pf::LogCapture log;
        model.controller->breakPart(&model.controller->pd.front());
        EXPECT_EQ(model.controller->pd.front().statusFlag, 1.0f);
        // The record now names the body node, not its collision node.
        EXPECT_EQ(model.controller->pd.front().go.get(), &piece);
        EXPECT_TRUE(brokenOff(piece));
        EXPECT_NEAR(pf::Vec3(piece.position() - before).magnitude(), 0, 1e-4f);
        if (*row.logLine != '\0') {
            EXPECT_TRUE(log.contains(row.logLine));
        }
        model.step(1);
        EXPECT_EQ(model.flight->childCount() == 0, row.flightGone || row.surface.empty());
        EXPECT_EQ(handle.get() == nullptr, row.nodeDestroyed);
    }
}

TEST_F(CrashModel, APartBreaksOffOnceAndRotorRecordsOnlyRaiseFlags) {
    pf::Node& wing = part("wing");
    pf::Node& rotor = part("rotor", {0.5f, 0, 0});
    pf::Node& screw = part("screw", {-0.5f, 0, 0});
    assemble({breakLine("wing", 1, 1, 1, 20), breakLine("rotor", 20, 1, 1, 20), breakLine("screw", 10, 1, 1, 20),
              "breakPart ghost 1 1 1 20"});
    int draws = 0;
    controller->crashRandom = [&draws] {
        ++draws;
        return 0.0f;
    };
    controller->breakPart(&record("wing"));
    pf::Node* loose = wing.parent();
    controller->breakPart(&record("wing"));
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(wing.parent(), loose);
    EXPECT_EQ(wing.getComponents<pf::RigidBody>().size(), 1u);

    controller->breakPart(&record("rotor"));
    EXPECT_EQ(controller->mainRotorCrash, 1.0f);
    EXPECT_EQ(controller->propCrash, 0.0f);
    controller->breakPart(&record("screw"));
    EXPECT_EQ(controller->propCrash, 1.0f);
    EXPECT_FALSE(brokenOff(rotor));
    EXPECT_FALSE(brokenOff(screw));
    // No node, no record: nothing happens.
    controller->breakPart(&record("ghost"));
    controller->breakPart(nullptr);
    EXPECT_EQ(draws, 3);
}

// --- the model as a whole -------------------------------------------------------------------------

TEST_F(CrashModel, FallingThroughTheGroundBreaksEverything) {
    struct Row {
        const char* what;
        int transCapab;
        int demoMode;
        float modelCrashFlag;
        float below;  // m below the probed ground
        bool breaks;
    };
    const std::vector<Row> rows = {
        {"0.6 m below", 0, 0, 0, 0.6f, true},
        {"0.4 m below", 0, 0, 0, 0.4f, false},
        {"convertible, 150 m below", 1, 0, 0, 150, false},
        {"convertible, 201 m below", 2, 0, 0, 201, true},
        {"demonstration", 0, 1, 0, 5, false},
        {"already crashed", 0, 0, 2, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        pf::Node& wing = model.part("wing");
        model.assemble({breakLine("wing", 1, 50, 50, 20), breakLine("rotor", 20, 50, 50, 20)});
        model.rigid->setKinematic(true);
        model.controller->modelTransCapab = row.transCapab;
        model.controller->demoMode = row.demoMode;
        model.controller->modelCrashFlag = row.modelCrashFlag;
        model.controller->groundLevel = 3;
        model.root->setPosition({0, 3 - row.below, 0});
        model.controller->updateCrash();
        EXPECT_EQ(brokenOff(wing), row.breaks);
        EXPECT_EQ(model.controller->breakAll, row.breaks ? 2.0f : 0.0f);
        EXPECT_EQ(model.controller->modelCrash, row.breaks ? 1.0f : 0.0f);
        EXPECT_EQ(model.controller->propCrash, row.breaks ? 1.0f : 0.0f);
        EXPECT_EQ(model.controller->mainRotorCrash, row.breaks ? 1.0f : 0.0f);
        EXPECT_EQ(model.controller->modelCrashFlag, row.breaks ? 1.0f : row.modelCrashFlag);
    }
}

TEST_F(CrashModel, ModelWithoutBreakPartsHasNoCrashHandling) {
    pf::Node& wing = part("wing", {0, -0.2f, 0});
    assemble({"modelMass 1"});
    EXPECT_TRUE(controller->pd.empty());
    throwAt({0, -40, 0}, -0.2f);
    // Far below the ground, in a model crash after a main rotor hit, slowed down: nothing happens.
    controller->groundLevel = 100;
    controller->modelCrash = 1;
    controller->mainRotorCrash = 1;
    controller->breakAll = 1;
    controller->rpm = 0;
    pf::Node& blade = engine.createNode("mainblade1", body);
    engine.createNode("mainblade1a", &blade);
    controller->updateCrash();
    EXPECT_EQ(controller->modelCrashFlag, 0.0f);
    EXPECT_EQ(controller->modelCrash, 1.0f);
    EXPECT_EQ(controller->breakAll, 1.0f);
    EXPECT_EQ(controller->f1, 0.0f);
    EXPECT_FALSE(brokenOff(wing));
    EXPECT_EQ(blade.parent(), body);
}

// --- main blades ----------------------------------------------------------------------------------

/// A two-piece blade under the body: the inner piece's mesh reaches from x = -0.6 to 0.4 m.
pf::Node& addBlade(pf::Engine& engine, pf::Node& under, const std::string& name) {
    pf::Node& inner = engine.createNode(name, &under);
    auto mesh = std::make_shared<pf::Mesh>();
    mesh->setVertices({{0.4f, 0, 0}, {-0.6f, 0, 0.05f}, {0.1f, 0, -0.05f}});
    inner.addComponent<pf::MeshFilter>().setSharedMesh(mesh);
    pf::Node& innerCollision = engine.createNode(name, &inner);
    innerCollision.addComponent<pf::BoxCollider>().setSize({1, 0.01f, 0.1f});
    pf::Node& outer = engine.createNode(name + "a", &under);
    outer.addComponent<pf::BoxCollider>().setSize({1, 0.01f, 0.1f});
    return inner;
}

TEST_F(CrashModel, MainBladesFoldOnceTheRotorHasSlowedAfterAMainRotorHit) {
    struct Row {
        const char* what;
        float mainRotorCrash;
        float rpm;
        float draw;        // the random number for the second blade
        bool secondBlade;  // mainblade2 exists
        bool firstFolds;
        bool secondFolds;
        const char* logLine;  // "" none expected
    };
    const std::vector<Row> rows = {
        {"slow rotor, second blade drawn", 1, 0.05f, 0.1f, true, true, true, ""},
        {"second blade not drawn", 1, 0.05f, 0.5f, true, true, false, ""},
        {"drawn but missing", 1, 0.05f, 0.1f, false, true, false, "BreakOneBlade: mainblade2 not found"},
        {"rotor still turning", 1, 0.2f, 0.1f, true, false, false, ""},
        {"no main rotor hit", 0, 0.0f, 0.1f, true, false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CrashRig model;
        model.part("hub", {0, 0.3f, 0});
        pf::Node* inner = &addBlade(model.engine, *model.body, "mainblade1");
        const pf::Node* second = row.secondBlade ? &addBlade(model.engine, *model.body, "mainblade2") : nullptr;
        model.assemble({breakLine("hub", 20, 50, 50, 20)}, ModelControl::MODELTYPE_HELI);
        model.controller->crashRandom = [&row] { return row.draw; };
        model.controller->mainRotorCrash = row.mainRotorCrash;
        model.controller->rpm = row.rpm;
        pf::LogCapture log;
        model.controller->updateCrash();
        EXPECT_EQ(model.controller->f1, row.firstFolds ? 1.0f : 0.0f);
        if (*row.logLine != '\0') {
            EXPECT_TRUE(log.contains(row.logLine));
        }

        EXPECT_EQ(inner->parent() == nullptr, row.firstFolds);
        if (second != nullptr) {
            EXPECT_EQ(second->parent() == nullptr, row.secondFolds);
        }
        if (!row.firstFolds) continue;
        EXPECT_TRUE(log.contains("BreakOneBlade: mainblade1 mainblade1a name=Model"));
        // Inner piece: 10 g on a hinge about the model's up axis, its collision child off.
        const pf::RigidBody* innerBody = inner->getComponent<pf::RigidBody>();
        ASSERT_NE(innerBody, nullptr);
        EXPECT_FLOAT_EQ(innerBody->mass(), 0.01f);
        EXPECT_TRUE(innerBody->useGravity());
        EXPECT_FALSE(innerBody->isKinematic());
        EXPECT_FALSE(inner->child(0)->getComponent<pf::Collider>()->enabled());
        const pf::HingeJoint* innerHinge = inner->getComponent<pf::HingeJoint>();
        ASSERT_NE(innerHinge, nullptr);
        EXPECT_EQ(innerHinge->connectedBody(), model.rigid);
        EXPECT_EQ(innerHinge->axis().y, 1.0f);
        EXPECT_EQ(innerHinge->axis().x, 0.0f);
        EXPECT_TRUE(innerHinge->useLimits());
        EXPECT_EQ(innerHinge->limits().min, -25.0f);
        EXPECT_EQ(innerHinge->limits().max, 25.0f);
        // Outer piece: 15 g, hinged to the inner piece at its farthest vertex (x = -0.6), its own collider off.
        pf::Node* outer = model.engine.find("mainblade1a");
        EXPECT_EQ(outer->parent(), nullptr);
        const pf::RigidBody* outerBody = outer->getComponent<pf::RigidBody>();
        ASSERT_NE(outerBody, nullptr);
        EXPECT_FLOAT_EQ(outerBody->mass(), 0.015f);
        EXPECT_FALSE(outer->getComponent<pf::Collider>()->enabled());
        const pf::HingeJoint* outerHinge = outer->getComponent<pf::HingeJoint>();
        ASSERT_NE(outerHinge, nullptr);
        EXPECT_EQ(outerHinge->connectedBody(), innerBody);
        EXPECT_EQ(outerHinge->axis().z, 1.0f);
        EXPECT_EQ(outerHinge->axis().y, 0.0f);
        EXPECT_NEAR(outerHinge->anchor().x, -0.6f, 1e-6f);
        EXPECT_EQ(outerHinge->limits().min, -25.0f);
        EXPECT_EQ(outerHinge->limits().max, 45.0f);
        // Once only.
        model.controller->updateCrash();
        EXPECT_EQ(inner->getComponents<pf::HingeJoint>().size(), 1u);
    }
}

TEST_F(CrashModel, BladeWithAMissingPieceStaysOn) {
    struct Row {
        const char* name1;
        const char* name2;
        const char* logLine;
    };
    const std::vector<Row> rows = {
        {"nothing", "mainblade1a", "BreakOneBlade: nothing not found"},
        {"mainblade1", "nothing", "BreakOneBlade: nothing not found"},
    };
    pf::Node& inner = addBlade(engine, *body, "mainblade1");
    part("hub");
    assemble({breakLine("hub", 20, 50, 50, 20)}, ModelControl::MODELTYPE_HELI);
    for (const Row& row : rows) {
        pf::LogCapture log;
        controller->breakOneBlade(row.name1, row.name2);
        EXPECT_TRUE(log.contains(row.logLine)) << row.name1 << " " << row.name2;
        EXPECT_EQ(inner.parent(), body);
        EXPECT_EQ(inner.getComponent<pf::RigidBody>(), nullptr);
    }
}

// --- the test plane on the real engine ------------------------------------------------------------

/// The generated test plane built through ModelControl from its files, with an input hub, over a floor
/// whose top is at y = 0.
class TestPlaneCrash : public ::testing::Test {
protected:
    TestPlaneCrash() {
        pf::Node& floor = engine.createNode("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<pf::BoxCollider>().setSize({200, 1, 200});
        plane.build(engine);
        root = plane.root;
        controller = plane.controller;
        if (controller == nullptr) return;
        controller->ctl = engine.createNode("Controller2").addComponent<Controller>().handle<Controller>();
    }

    /// Puts the model's root at height (m) above the floor, rolled by roll degrees, moving at velocity
    /// (m/s), and runs the given time (s) in frames of 1/60 s.
    void fly(float height, float roll, const pf::Vec3& velocity, float seconds) {
        pf::RigidBody& rigid = *controller->body;
        rigid.setPosition({0, height, 0});
        rigid.setRotation(pf::Quat::euler(0, 0, roll));
        rigid.setVelocity(velocity);
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) engine.runFrame(1.0f / 60.0f);
    }

    std::vector<const PartData*> brokenParts() const {
        std::vector<const PartData*> broken;
        for (const PartData& record : controller->pd)
            if (record.statusFlag == 1) broken.push_back(&record);
        return broken;
    }

    pf::Engine engine;
    test::TestPlane plane{engine};
    pf::Node* root = nullptr;
    ModelControl* controller = nullptr;
};

TEST_F(TestPlaneCrash, DroppedGentlyItRestsWhole) {
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->pd.size(), 5u);
    fly(0.15f, 0, {0, 0, 0}, 3);
    EXPECT_LT(controller->body->velocity().magnitude(), 0.05f);
    EXPECT_EQ(controller->modelCrashFlag, 0.0f);
    EXPECT_EQ(controller->modelCrash, 0.0f);
    EXPECT_EQ(controller->propCrash, 0.0f);
    EXPECT_TRUE(brokenParts().empty());
    for (const PartData& record : controller->pd) {
        ASSERT_NE(record.go.get(), nullptr) << record.partName;
        EXPECT_TRUE(record.go->isChildOf(*root)) << record.partName;
    }
}

TEST_F(TestPlaneCrash, ThrownIntoTheGroundAtSpeedItBreaks) {
    ASSERT_NE(controller, nullptr);
    // Banked 40 degrees, so a wing tip meets the ground first, at 25 m/s: far above 1.3 times the parts'
    // crash speed of 14 m/s.
    fly(1, 40, {0, -25, 5}, 1);
    EXPECT_EQ(controller->modelCrashFlag, 1.0f);
    EXPECT_EQ(controller->breakAll, 2.0f);
    EXPECT_GE(controller->modelCrash, 2.0f);  // 3 once the crash sound has started
    EXPECT_EQ(controller->propCrash, 1.0f);   // the propeller blade raises its flag instead
    std::vector<std::string> broken;
    for (const PartData* record : brokenParts()) broken.push_back(record->partName);
    EXPECT_EQ(broken, (Lines{"wing", "tailplane", "fin", "elevator"}));
    for (const PartData* record : brokenParts()) {
        const pf::Node* piece = record->go.get();
        ASSERT_NE(piece, nullptr) << record->partName;
        EXPECT_EQ(piece->parent(), nullptr) << record->partName;
        EXPECT_NE(piece->getComponent<pf::RigidBody>(), nullptr) << record->partName;
    }
    // The flight surfaces went with them: no wing or tail surface is left in the flight model.
    for (const char* surface : {"Wing_mov", "Tailplane_mov", "Rudder_mov", "Elevator_mov"})
        EXPECT_EQ(ModelControl::findTransform(surface, controller->fmodelObj.get()), nullptr) << surface;
}

}  // namespace
}  // namespace rcsim
