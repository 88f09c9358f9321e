#include "aero/PhysicsProp.h"
#include "aero/PhysicsSphere.h"
#include "aero/PhysicsWing.h"
#include "contact/BuoyancyForce.h"
#include "contact/FluidVolume.h"
#include "contact/UniversalWheel.h"
#include "model/ModelControl.h"
#include "modelfiles/ParamsRecord.h"
#include "platform/io/Log.h"
#include "platform/physics/SimTestContext.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rcsim {
namespace {

using pf::test::SimTestContext;
using Keys = std::vector<std::pair<std::string, std::vector<std::string>>>;

ParamsRecord recordWith(const Keys& keys, float pType = ParamsRecord::T_LIFTSURFACE) {
    ParamsRecord record;
    for (const auto& [key, values] : keys) record.ht[key] = values;
    record.pType = pType;
    return record;
}

/// A box mesh of the given corners on node.
void giveBoxMesh(pf::Node& node, const pf::Vec3& low, const pf::Vec3& high) {
    auto mesh = std::make_shared<pf::Mesh>();
    std::vector<pf::Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
    mesh->setVertices(std::move(corners));
    mesh->recalculateBounds();
    node.addComponent<pf::MeshFilter>().setSharedMesh(mesh);
}

/// A model root with its controller and main section; surfaces go on nodes below it.
struct Model {
    explicit Model(const Keys& mainKeys = {}) : main(recordWith(mainKeys)) { model.pr = &main; }

    /// A surface on a new node below parent (the root when null) with the section's keys, Init run.
    PhysicsWing& surface(const Keys& keys, pf::Node* parent = nullptr, const std::string& type = "liftsurface",
                         float pType = ParamsRecord::T_LIFTSURFACE) {
        records.push_back(std::make_unique<ParamsRecord>(recordWith(keys, pType)));
        pf::Node& node = sim.engine.createNode("part", parent != nullptr ? parent : &root);
        PhysicsWing& wing =
            type == "dragsphere" ? node.addComponent<PhysicsSphere>() : node.addComponent<PhysicsWing>();
        wing.setType(type);
        wing.setName("part");
        wing.setPr(records.back().get());
        wing.Init();
        return wing;
    }

    SimTestContext sim;
    ParamsRecord main;
    pf::Node& root = sim.engine.createNode("Model");
    ModelControl& model = root.addComponent<ModelControl>();
    std::vector<std::unique_ptr<ParamsRecord>> records;
};

// Each key lands in its field; a value that does not parse, or is not finite, keeps the default.
TEST(PhysicsWingSetup, EachKeyFillsItsFieldAndBadValuesKeepTheDefault) {
    struct Row {
        const char* key;
        float PhysicsWing::*field;
        float byDefault;
    };
    const std::vector<Row> rows = {
        {"floater", &PhysicsWing::floater, 0},
        {"wColRadius", &PhysicsWing::wColRadius, 0},
        {"waterDist", &PhysicsWing::waterDist, 0},
        {"waterCoef", &PhysicsWing::waterCoef, 0},
        {"oneSided", &PhysicsWing::oneSided, 0},
        {"advanced", &PhysicsWing::advanced, 0},
        {"jointCreate", &PhysicsWing::jointCreate, 1},
        {"jointCreateAxis", &PhysicsWing::jointCreateAxis, 0},
        {"liftCoef", &PhysicsWing::liftCoef, 1},
        {"dragCoef", &PhysicsWing::dragCoef, 1},
        {"inducedDragCoef", &PhysicsWing::inducedDragCoef, 1},
        {"propWashCoef", &PhysicsWing::propWashCoef, 0},
        {"propWashDistanceCoef", &PhysicsWing::propWashDistanceCoef, 0.4f},
        {"groundEffectEnabled", &PhysicsWing::groundEffectEnabled, 0},
        {"groundEffectExtraLiftCoef", &PhysicsWing::groundEffectExtraLiftCoef, 0.5f},
        {"groundEffectMaxHeight", &PhysicsWing::groundEffectMaxHeight, 1},
        {"liftPosXCoef", &PhysicsWing::liftPosXCoef, 0.5f},
        {"liftPosZCoef", &PhysicsWing::liftPosZCoef, 0},
        {"liftPosXLocked", &PhysicsWing::liftPosXLocked, 1},
        {"liftPosZLocked", &PhysicsWing::liftPosZLocked, 1},
        {"sideBlocked", &PhysicsWing::sideBlocked, 0},
        // The wheel defaults follow the model's mass of 2 kg.
        {"wheelSpring", &PhysicsWing::wheelSpring, 20},
        {"wheelSpringCompressCoef", &PhysicsWing::wheelSpringCompressCoef, 0.04f},
        {"wheelDamping", &PhysicsWing::wheelDamping, 2},
        {"wheelBraking", &PhysicsWing::wheelBraking, 0.2f},
        {"wheelVisualPos", &PhysicsWing::wheelVisualPos, 0},
        {"wheelRadiusCoef", &PhysicsWing::wheelRadiusCoef, 1},
        {"wheelSuspCoef", &PhysicsWing::wheelSuspCoef, 1},
        {"wheelVisualRotationCoef", &PhysicsWing::wheelVisualRotationCoef, 1},
        {"wheelVisualSuspCoef", &PhysicsWing::wheelVisualSuspCoef, 1},
        {"wheelSuspParent", &PhysicsWing::wheelSuspParent, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Model absent(Keys{{"modelMass", {"2"}}});
        EXPECT_FLOAT_EQ(absent.surface({}).*row.field, row.byDefault);
        Model given(Keys{{"modelMass", {"2"}}});
        EXPECT_FLOAT_EQ(given.surface({{row.key, {"3.5"}}}).*row.field, 3.5f);
        for (const char* bad : {"abc", "nan", "inf", "1e40", ""}) {
            Model hostile(Keys{{"modelMass", {"2"}}});
            EXPECT_FLOAT_EQ(hostile.surface({{row.key, {bad}}}).*row.field, row.byDefault) << bad;
        }
    }
}

TEST(PhysicsWingSetup, TextVectorAndModelKeys) {
    Model defaults;
    const PhysicsWing& plain = defaults.surface({});
    EXPECT_EQ(plain.jointAttachToName, "LArm");
    EXPECT_EQ(plain.airfoilDataName, "NACA-0009");
    EXPECT_EQ(plain.thrustWashName, "");
    EXPECT_EQ(plain.getBreakPartName(), "");
    EXPECT_EQ(plain.modelMass, 1);
    EXPECT_EQ(plain.wheelSpring, 10);
    EXPECT_EQ(plain.wColCenter, pf::Vec3());
    EXPECT_EQ(plain.transformType(), 0);
    EXPECT_EQ(plain.debug(), 0);

    Model model;
    const PhysicsWing& set = model.surface({{"jointAttachToName", {"RArm"}},
                                            {"airfoilDataName", {"NACA-0015"}},
                                            {"thrustWashName", {"PropellerNose"}},
                                            {"breakPartName", {"wing"}},
                                            {"wColCenter", {"1", "2", "3"}},
                                            {"transformType", {"13"}},
                                            {"debug", {"2"}}});
    EXPECT_EQ(set.jointAttachToName, "RArm");
    EXPECT_EQ(set.airfoilDataName, "NACA-0015");
    EXPECT_EQ(set.thrustWashName, "PropellerNose");
    EXPECT_EQ(set.getBreakPartName(), "wing");
    EXPECT_EQ(set.wColCenter, pf::Vec3(1, 2, 3));
    EXPECT_EQ(set.transformType(), 13);
    EXPECT_EQ(set.debug(), 2);

    // A vector with a value that does not parse, or too few values, keeps the default.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"1", "x", "3"}, std::vector<std::string>{"1", "2"}}) {
        Model hostile;
        EXPECT_EQ(hostile.surface({{"wColCenter", bad}}).wColCenter, pf::Vec3());
    }
    // The model's mass must be a number too.
    Model badMass(Keys{{"modelMass", {"nan"}}});
    EXPECT_EQ(badMass.surface({}).wheelDamping, 1);
}

// Whatever its file says, a drag sphere ends with no lift, no prop wash and 25 times its drag as induced drag.
TEST(PhysicsWingSetup, ADragSphereOverridesItsLiftWashAndInducedDrag) {
    Model model;
    const Keys keys = {{"dragCoef", {"2"}}, {"liftCoef", {"3"}}, {"propWashCoef", {"1"}}, {"inducedDragCoef", {"4"}}};
    const PhysicsWing& sphere = model.surface(keys, nullptr, "dragsphere", ParamsRecord::T_DRAGSPHERE);
    EXPECT_EQ(sphere.liftCoef, 0);
    EXPECT_EQ(sphere.propWashCoef, 0);
    EXPECT_EQ(sphere.inducedDragCoef, 50);
    const PhysicsWing& surface = model.surface(keys);
    EXPECT_EQ(surface.liftCoef, 3);
    EXPECT_EQ(surface.propWashCoef, 1);
    EXPECT_EQ(surface.inducedDragCoef, 4);
}

TEST(PhysicsWingSetup, InitFindsTheControllerOnItsRoot) {
    Model model;
    pf::Node& middle = model.sim.engine.createNode("Wing_rot", &model.root);
    PhysicsWing& wing = middle.addComponent<PhysicsWing>();
    ParamsRecord record = recordWith({{"liftCoef", {"2"}}});
    wing.setPr(&record);
    wing.Init();
    EXPECT_EQ(wing.mctx(), &model.model);
    EXPECT_EQ(wing.liftCoef, 2);
}

// A box from (-0.2, -0.01, 0.1) to (0.6, 0.01, 0.4) in the part's frame: 0.8 m by 0.3 m, centred at
// (0.2, 0.25); the flight model's scale of 2 along x and 3 along z multiplies the area by 6.
TEST(PhysicsWingSetup, TheMeshGivesAreaExtentsAndCentre) {
    struct Row {
        const char* what;
        pf::Vec3 fmodelScale;
        float area;
    };
    for (const Row& row : std::vector<Row>{{"unscaled", pf::Vec3::one(), 0.24f}, {"scaled", {2, 5, 3}, 1.44f}}) {
        SCOPED_TRACE(row.what);
        Model model;
        pf::Node& fmodel = model.sim.engine.createNode("fmodel", &model.root);
        fmodel.setLocalScale(row.fmodelScale);
        model.model.fmodelObj = fmodel.handle();
        PhysicsWing& wing = model.surface({});
        giveBoxMesh(wing.node(), {-0.2f, -0.01f, 0.1f}, {0.6f, 0.01f, 0.4f});
        wing.getMeshInfo();
        EXPECT_NEAR(wing.wingSize, row.area, 1e-5f);
        EXPECT_NEAR(wing.centerMove.x, 0.2f, 1e-6f);
        EXPECT_EQ(wing.centerMove.y, 0);
        EXPECT_NEAR(wing.centerMove.z, 0.25f, 1e-6f);
        EXPECT_NEAR(wing.lX, -0.4f, 1e-6f);
        EXPECT_NEAR(wing.hX, 0.4f, 1e-6f);
        EXPECT_NEAR(wing.lZ, -0.15f, 1e-6f);
        EXPECT_NEAR(wing.hZ, 0.15f, 1e-6f);
        EXPECT_EQ(wing.lY, 0);
        EXPECT_EQ(wing.hY, 0);
    }
    // Without a mesh, or with one that has no vertices, the surface keeps no area.
    Model bare;
    PhysicsWing& none = bare.surface({});
    none.getMeshInfo();
    EXPECT_EQ(none.wingSize, 0);
    PhysicsWing& empty = bare.surface({});
    empty.node().addComponent<pf::MeshFilter>().setSharedMesh(std::make_shared<pf::Mesh>());
    empty.getMeshInfo();
    EXPECT_EQ(empty.wingSize, 0);
}

TEST(PhysicsWingSetup, TheStartUpMeasuresAndChoosesTheAirfoil) {
    struct Row {
        const char* name;
        float index;
    };
    const std::vector<Row> rows = {
        {"NACA-0009", Airfoil::kNaca0009}, {"NACA-0012", Airfoil::kNaca0012},
        {"NACA-0015", Airfoil::kNaca0015}, {"naca-0012", Airfoil::kCustom},  // names are compared exactly
        {"NoSuchFoil", Airfoil::kCustom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Model model;
        PhysicsWing& wing = model.surface({{"airfoilDataName", {row.name}}});
        giveBoxMesh(wing.node(), {-0.5f, 0, -0.25f}, {0.5f, 0, 0.25f});
        model.sim.engine.runFrame(0);
        EXPECT_EQ(wing.airfoilIndex, row.index);
        EXPECT_NEAR(wing.wingSize, 0.5f, 1e-6f);
    }
}

// A custom airfoil file in the model's folder replaces the surface's custom tables; a missing one leaves
// the default custom tables (NACA-0009 mirrored: 0.8 at 10 degrees, looked up at 170).
TEST(PhysicsWingSetup, ACustomAirfoilFileIsReadFromTheModelsFolder) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "rcsim-wing-airfoil";
    std::filesystem::create_directories(root / "mymodel");
    {
        std::ofstream file(root / "mymodel" / "Flat.txt");
        file << "// a flat airfoil: 0.3 everywhere\n"
             << "0 180\n0.3 0.3\n0 180\n0.1 0.1\n0 180\n0.3 0.3\n0 180\n0.1 0.1\n";
    }
    Model model;
    model.model.appDataPath = root.string() + "/";
    model.model.modelDirName = "mymodel";
    PhysicsWing& custom = model.surface({{"airfoilDataName", {"Flat"}}});
    PhysicsWing& missing = model.surface({{"airfoilDataName", {"Gone"}}});
    model.sim.engine.runFrame(0);
    EXPECT_EQ(custom.airfoilIndex, Airfoil::kCustom);
    EXPECT_NEAR(custom.af.getLiftCoefV4(170), 0.3f, 1e-6f);
    EXPECT_NEAR(custom.af.getDragCoefV4(170), 0.1f, 1e-6f);
    EXPECT_EQ(missing.airfoilIndex, Airfoil::kCustom);
    EXPECT_NEAR(missing.af.getLiftCoefV4(170), 0.8f, 1e-5f);
    std::filesystem::remove_all(root);
}

TEST(PhysicsWingSetup, TheLastPropellerOfTheWashNameBlowsOverTheSurface) {
    Model model;
    PhysicsWing& wing = model.surface({{"thrustWashName", {"Nose"}}});
    PhysicsProp& first = model.sim.engine.createNode("a", &model.root).addComponent<PhysicsProp>("propeller", "Nose");
    PhysicsProp& other = model.sim.engine.createNode("b", &model.root).addComponent<PhysicsProp>("propeller", "Tail");
    PhysicsProp& last = model.sim.engine.createNode("c", &model.root).addComponent<PhysicsProp>("propeller", "Nose");
    wing.findPropWashProps(std::vector<ControlDataInterface*>{&first, &other, &last});
    EXPECT_EQ(wing.thrustWash.get(), &last);

    PhysicsWing& unmatched = model.surface({{"thrustWashName", {"Rear"}}});
    unmatched.findPropWashProps(std::vector<ControlDataInterface*>{&first, &other, &last});
    EXPECT_EQ(unmatched.thrustWash.get(), nullptr);
    unmatched.findPropWashProps(std::nullopt);
    EXPECT_EQ(unmatched.thrustWash.get(), nullptr);
}

/// Water 2 m deep with its surface at y = 0.
void makePool(SimTestContext& sim) {
    pf::Node& node = sim.engine.createNode("Pool");
    node.setPosition({0, -1, 0});
    auto& box = node.addComponent<pf::BoxCollider>();
    box.setSize({40, 2, 40});
    box.setTrigger(true);
    node.addComponent<FluidVolume>();
}

/// A model body of 20 kg with a float part: its first child carries a 0.5 m box that the set-up scales
/// by wFloatScale (2, 1, 2) and centres at wFloatPos.
struct FloatRig {
    explicit FloatRig(const Keys& floatKeys, bool withBox = true) {
        model.root.setPosition({0, 0.5f, 0});
        body.setMass(20);
        body.setInertiaTensor({5, 5, 5});
        model.model.body = body.handle<pf::RigidBody>();
        makePool(model.sim);
        part = &model.surface(floatKeys, nullptr, "liftsurface", ParamsRecord::T_DUMMYSURFACE);
        pf::Node& carrier = model.sim.engine.createNode("floatbox", &part->node());
        if (withBox) carrier.addComponent<pf::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    }

    Model model;
    pf::RigidBody& body = model.root.addComponent<pf::RigidBody>();
    PhysicsWing* part = nullptr;
};

// With weight factor 2 the fully submerged box would lift twice the body's weight: it floats half
// submerged, its centre (0.1 m below the part) on the water line, and comes to rest there.
TEST(PhysicsWingSetup, AFloatPartFloatsItsModel) {
    const Keys keys = {{"floater", {"1"}},
                       {"wFloatLiftCoef", {"2"}},
                       {"wFloatDragCoef", {"2"}},
                       {"wFloatAngularDragCoef", {"2"}},
                       {"wFloatPos", {"0", "-0.1", "0"}},
                       {"wFloatRot", {"0", "0", "0"}},
                       {"wFloatScale", {"2", "1", "2"}}};
    FloatRig rig(keys);
    rig.model.sim.engine.runFrame(0);
    const PhysicsWing& part = *rig.part;
    const auto* box = part.node().child(0)->getComponent<pf::BoxCollider>();
    const auto* buoyancy = part.node().getComponent<BuoyancyForce>();
    ASSERT_NE(buoyancy, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), pf::Vec3(1, 0.5f, 1));
    EXPECT_EQ(box->center(), pf::Vec3(0, -0.1f, 0));
    EXPECT_EQ(buoyancy->BuoyancyCollider(), box);
    EXPECT_EQ(buoyancy->body(), &rig.body);
    EXPECT_EQ(buoyancy->WeightFactor(), 2);
    EXPECT_EQ(part.wingSize, 0);  // a float has no area

    rig.model.model.transHullConv = 1;  // the hull is out: the float's own drag
    rig.model.sim.simulate(15);
    const float boxCentre = rig.body.node().position().y - 0.1f;
    EXPECT_NEAR(boxCentre, 0, 0.03f);
    EXPECT_NEAR(rig.body.velocity().magnitude(), 0, 0.02f);
    EXPECT_NEAR(buoyancy->DragScalar(), 2, 1e-6f);
    EXPECT_NEAR(buoyancy->AngularDragScalar(), 2, 1e-6f);
}

TEST(PhysicsWingSetup, AFloatWithoutABoxGivesNoBuoyancy) {
    pf::LogCapture log;
    FloatRig rig({{"floater", {"1"}}, {"wFloatLiftCoef", {"2"}}}, false);
    rig.model.sim.step();
    EXPECT_EQ(rig.part->node().getComponent<BuoyancyForce>(), nullptr);
    EXPECT_EQ(log.count("needs a first child with a box collider"), 1);
    rig.model.sim.simulate(1);
    EXPECT_LT(rig.body.node().position().y, -1);  // sinks
}

TEST(PhysicsWingSetup, AWaterSphereIsOnOnlyWhileTheHullIsOut) {
    Model model;
    PhysicsWing& wing = model.surface({{"wColRadius", {"0.3"}}, {"wColCenter", {"0", "0.1", "0"}}});
    model.sim.engine.runFrame(0);
    const pf::SphereCollider* sphere = wing.waterSpereCol.get();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius(), 0.3f);
    EXPECT_EQ(sphere->center(), pf::Vec3(0, 0.1f, 0));
    for (float conversion : {1.0f, 0.99f, 0.0f, 1.0f}) {
        model.model.transHullConv = conversion;
        model.sim.engine.runFrame(0);
        EXPECT_EQ(sphere->enabled(), conversion == 1) << conversion;
    }
}

/// A 2 kg model over the ground with a wheel part: flight model "WheelL" > "WheelL_rot" > part node
/// "WheelLPart"; in the body tree "WheelL" > "WheelLHub" > "tyre", a wheel mesh of half-extents
/// (0.05, 0.12, 0.12), its centre 0.2 m below the model's origin.
struct WheelRig {
    explicit WheelRig(const Keys& extra = {}, bool bodyPair = true) : model(Keys{{"modelMass", {"2"}}}) {
        model.sim.createGround();
        model.root.setPosition({0, 0.5f, 0});
        body.setMass(2);
        body.setInertiaTensor({1, 1, 1});
        model.model.body = body.handle<pf::RigidBody>();

        pf::Engine& engine = model.sim.engine;
        pf::Node& bodyTree = engine.createNode("body", &model.root);
        pf::Node& fmodel = engine.createNode("fmodel", &model.root);
        model.model.fmodelObj = fmodel.handle();
        pf::Node& pair = engine.createNode("WheelL", &fmodel);
        pf::Node& rot = engine.createNode("WheelL_rot", &pair);
        pf::Node& partNode = engine.createNode("WheelLPart", &rot);
        if (bodyPair) {
            pf::Node& visible = engine.createNode("WheelL", &bodyTree);
            pf::Node& hub = engine.createNode("WheelLHub", &visible);
            tyre = &engine.createNode("tyre", &hub);
            tyre->setLocalPosition({0, -0.2f, 0});
            giveBoxMesh(*tyre, {-0.05f, -0.12f, -0.12f}, {0.05f, 0.12f, 0.12f});
            tyre->addComponent<pf::BoxCollider>();
        }
        Keys keys = {{"advanced", {"2"}}, {"jointCreateAxis", {"1"}}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        model.records.push_back(std::make_unique<ParamsRecord>(recordWith(keys)));
        wing = &partNode.addComponent<PhysicsWing>();
        wing->setName("WheelL");
        wing->setType("liftsurface");
        wing->setPr(model.records.back().get());
        wing->setMctx(&model.model);
        wing->Init();
    }

    UniversalWheel* wheel() const { return wing->uw.get(); }

    Model model;
    pf::RigidBody& body = model.root.addComponent<pf::RigidBody>();
    pf::Node* tyre = nullptr;
    PhysicsWing* wing = nullptr;
};

TEST(PhysicsWingSetup, AWheelPartBuildsItsRig) {
    pf::LogCapture log;
    WheelRig rig;
    rig.model.sim.engine.runFrame(0);
    const PhysicsWing& wing = *rig.wing;
    EXPECT_TRUE(wing.isAxis);
    EXPECT_TRUE(wing.isWheel);
    EXPECT_EQ(wing.wingSize, 0);
    EXPECT_EQ(wing.wheel.get(), rig.tyre);
    EXPECT_NEAR(wing.wcr, 0.12f, 1e-6f);
    const pf::Node* rigNode = wing.wgo.get();
    ASSERT_NE(rigNode, nullptr);
    EXPECT_EQ(rigNode->name(), "WheelLPart-col");
    EXPECT_EQ(rigNode->layer(), ModelControl::LAYER_MODEL_COLLIDER);
    ASSERT_NE(rigNode->parent(), nullptr);
    EXPECT_EQ(rigNode->parent()->name(), "WheelLPart-col1");
    // Nothing named "LArm_rot": the pivot and the visible wheel go under "body".
    EXPECT_EQ(rigNode->parent()->parent()->name(), "body");
    // The rig stands where the wheel mesh was; the mesh itself then goes to its visual rest height.
    EXPECT_NEAR(pf::Vec3::distance(rigNode->position(), {0, 0.3f, 0}), 0, 1e-5f);
    EXPECT_NEAR(rig.tyre->localPosition().y, 0, 1e-6f);
    EXPECT_EQ(log.count("name=WheelL UniversalWheel added"), 1);
    EXPECT_EQ(log.count("falied to load wheel colider material Common/Materials/WheelColMat"), 1);

    const UniversalWheel* wheel = rig.wheel();
    ASSERT_NE(wheel, nullptr);
    EXPECT_NEAR(wheel->radius, 0.12f, 1e-6f);
    EXPECT_NEAR(wheel->suspensionTravel, 0.12f, 1e-6f);
    EXPECT_EQ(wheel->rigidBody.get(), &rig.body);
    const pf::SphereCollider* sphere = wing.wheelSphereCollider.get();
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(sphere->radius(), 0.132f, 1e-6f);
    EXPECT_EQ(rig.tyre->getComponent<pf::BoxCollider>(), nullptr);  // the mesh's colliders are removed
}

TEST(PhysicsWingSetup, OnlyAJointedAxisNamedAsAWheelBecomesAWheel) {
    struct Row {
        const char* what;
        Keys keys;
        bool axis;
    };
    const std::vector<Row> rows = {
        {"advanced 1 stays a surface", {{"advanced", {"1"}}}, false},
        {"no joint axis", {{"jointCreateAxis", {"0"}}}, false},
        {"no joint", {{"jointCreate", {"0"}}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WheelRig rig(row.keys);
        rig.model.sim.engine.runFrame(0);
        EXPECT_EQ(rig.wing->isAxis, row.axis);
        EXPECT_FALSE(rig.wing->isWheel);
        EXPECT_EQ(rig.wheel(), nullptr);
    }
    pf::LogCapture log;
    WheelRig lonely({}, false);
    lonely.model.sim.engine.runFrame(0);
    EXPECT_TRUE(lonely.wing->isAxis);
    EXPECT_FALSE(lonely.wing->isWheel);
    EXPECT_EQ(log.count("Liftsurface start: Corresponding body object not found for WheelL"), 1);
}

TEST(PhysicsWingSetup, AWheelAttachesToItsNamedArm) {
    WheelRig rig(Keys{{"jointAttachToName", {"Arm"}}});
    pf::Engine& engine = rig.model.sim.engine;
    pf::Node* bodyTree = rig.model.root.find("body");
    ASSERT_NE(bodyTree, nullptr);
    pf::Node& arm = engine.createNode("Arm_rot", bodyTree);
    pf::Node& farm = engine.createNode("Arm_rot", rig.model.model.fmodelObj.get());
    engine.runFrame(0);
    EXPECT_EQ(rig.wing->wgo.get()->parent()->parent(), &arm);
    EXPECT_EQ(rig.tyre->parent()->parent()->parent(), &arm);          // the visible wheel pair
    EXPECT_EQ(rig.wing->node().parent()->parent()->parent(), &farm);  // the flight-model pair
}

// A wheel at rest holds the model's weight and brakes; rolling off or opening the throttle lets the brake
// go (a standing start must not keep the wheel braked for ever). A spring of 60 N at full compression
// carries the 19.6 N well inside its travel, and the damper settles it.
TEST(PhysicsWingSetup, AWheelRestsAndItsBrakeReleasesOnMotionOrThrottle) {
    WheelRig rig(Keys{{"wheelSpring", {"60"}}, {"wheelDamping", {"20"}}});
    rig.model.sim.simulate(3);
    UniversalWheel& wheel = *rig.wheel();
    EXPECT_TRUE(wheel.contact);
    EXPECT_NEAR(rig.body.velocity().magnitude(), 0, 0.02f);
    EXPECT_NEAR(wheel.onGroundPressureForce, 2 * 9.81f, 0.05f * 2 * 9.81f);
    EXPECT_FLOAT_EQ(wheel.axisBrake, 20);  // 100 times the default 0.1 · 2 kg
    EXPECT_NEAR(wheel.springRate, 60, 0.1f);
    EXPECT_NEAR(wheel.damping, 20, 0.1f);
    EXPECT_NEAR(wheel.forwardFrictionCoef, 0.4f, 1e-4f);

    rig.model.model.curThrot = 0.5f;
    rig.model.sim.step();
    EXPECT_EQ(wheel.axisBrake, 0);
    EXPECT_NEAR(wheel.forwardFrictionCoef, 0.2f, 1e-4f);
    rig.model.model.curThrot = 0;
    rig.model.sim.step();
    EXPECT_FLOAT_EQ(wheel.axisBrake, 20);

    rig.body.setVelocity({0, 0, 6});
    rig.model.sim.step();
    EXPECT_EQ(wheel.axisBrake, 0);
    EXPECT_NEAR(wheel.springRate, 300, 1);  // five times as stiff
    EXPECT_NEAR(wheel.damping, 0, 0.05f);
}

TEST(PhysicsWingSetup, TheWheelsFrictionFollowsSpeedAndThrottle) {
    struct Row {
        float speed;  ///< m/s
        float throttle;
        float friction;
    };
    const std::vector<Row> rows = {
        {0, 0, 0.4f}, {2.5f, 0, 0.3f}, {5, 0, 0.2f}, {10, 0, 0.2f}, {0, 0.2f, 0.3f}, {0, 0.4f, 0.2f}, {0, 1, 0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed + row.throttle * 100);
        WheelRig rig;
        rig.model.sim.engine.runFrame(0);
        rig.body.setUseGravity(false);
        rig.body.setVelocity({0, 0, row.speed});
        rig.model.model.curThrot = row.throttle;
        rig.wing->updateWheelForces();
        const UniversalWheel& wheel = *rig.wheel();
        EXPECT_NEAR(wheel.forwardFrictionCoef, row.friction, 1e-4f);
        EXPECT_FLOAT_EQ(wheel.sidewayFrictionCoef, 1.01456f);
        EXPECT_EQ(wheel.forwardSlipCoef, 1);
    }
}

TEST(PhysicsWingSetup, AConvertibleModelsWheelIsLeftAlone) {
    WheelRig rig;
    rig.model.model.modelTransCapab = 1;
    rig.model.sim.simulate(0.5f);
    EXPECT_EQ(rig.wheel()->axisBrake, 0);
    EXPECT_NEAR(rig.wheel()->forwardFrictionCoef, 0.3f, 1e-6f);  // as set up, never stepped
}

// The visible wheel follows the suspension: its height is wheelVisualPos minus the extension.
TEST(PhysicsWingSetup, TheVisibleWheelFollowsTheSuspensionAndSpins) {
    WheelRig rig(Keys{{"wheelVisualPos", {"-0.2"}}, {"wheelVisualSuspCoef", {"0.5"}}, {"wheelSpring", {"60"}}});
    rig.model.sim.simulate(1);
    UniversalWheel& wheel = *rig.wheel();
    EXPECT_GT(wheel.wheelDownTravel, 0);
    EXPECT_NEAR(rig.tyre->localPosition().y, -0.2f - 0.5f * wheel.wheelDownTravel, 1e-5f);

    rig.wing->wrot = 0;
    wheel.realRPM = 60;  // one turn a second: 360 degrees per second
    rig.wing->updateWheelPos();
    const float frame = rig.model.sim.engine.time().deltaTime();
    EXPECT_NEAR(rig.wing->wrot, 360 * frame, 1e-3f);
}

TEST(PhysicsWingSetup, TheFullNameListsTheAncestors) {
    Model model;
    pf::Node& a = model.sim.engine.createNode("a", &model.root);
    pf::Node& b = model.sim.engine.createNode("b", &a);
    EXPECT_EQ(PhysicsWing::getFullName(b), "b-a-Model");
    EXPECT_EQ(PhysicsWing::getFullName(model.root), "Model");
}

// A surface with water jets builds them under its own node at start-up, idle; each frame they follow the
// model's engine speed (through its screw immersion); a copy of the model drives its own copied jets.
TEST(PhysicsWingSetup, ASurfaceWithWaterJetsBuildsThemAndACopyDrivesItsOwn) {
    Model model;
    model.model.propWaterCoef = 1;
    model.model.rpm = 0.5f;  // the start-up sets the jets for a stopped engine all the same
    PhysicsWing& wing = model.surface({{"waterJet", {"2"}}, {"wControlMode", {"1", "0", "1"}}});
    wing.setMctx(&model.model);
    wing.start();
    ASSERT_EQ(wing.jets.waterJet, 2);
    ASSERT_TRUE(wing.jets.built());
    EXPECT_EQ(wing.jets.waterJetObj[1]->parent(), &wing.node());
    EXPECT_EQ(wing.jets.psysArr[0]->emission.rateOverTime, 0.0f);
    wing.update();
    EXPECT_NEAR(wing.jets.psysArr[0]->emission.rateOverTime, 50, 1e-3f);
    wing.start();
    EXPECT_EQ(wing.node().childCount(), 2u) << "a second start builds no second set of jets";

    pf::Node& copy = model.sim.engine.instantiate(model.root);
    ASSERT_EQ(copy.childCount(), 1u);
    PhysicsWing& copied = *copy.child(0)->getComponent<PhysicsWing>();
    ModelControl& copiedModel = *copy.getComponent<ModelControl>();
    ASSERT_EQ(copied.mctx(), &copiedModel);
    ASSERT_TRUE(copied.jets.built());
    EXPECT_EQ(copied.jets.waterJetObj[0]->parent(), &copied.node());
    EXPECT_NE(copied.jets.psysArr[0].get(), wing.jets.psysArr[0].get());
    copiedModel.propWaterCoef = 1;  // running state: a copied controller starts afresh
    copiedModel.rpm = 1;
    copied.start();
    copied.update();
    EXPECT_EQ(copied.node().childCount(), 2u) << "the copy's start builds no second set of jets";
    EXPECT_NEAR(copied.jets.psysArr[0]->emission.rateOverTime, 100, 1e-3f);
    EXPECT_NEAR(wing.jets.psysArr[0]->emission.rateOverTime, 50, 1e-3f) << "the original's jets are its own";
}

// Without a positive count no jet is built and the frames leave the node alone.
TEST(PhysicsWingSetup, WithoutAJetCountNoJetIsBuilt) {
    for (const char* count : {"0", "-2", "nan", "x"}) {
        Model model;
        PhysicsWing& wing = model.surface({{"waterJet", {count}}});
        wing.setMctx(&model.model);
        wing.start();
        wing.update();
        EXPECT_EQ(wing.waterJet, 0) << count;
        EXPECT_FALSE(wing.jets.built()) << count;
        EXPECT_EQ(wing.node().childCount(), 0u) << count;
    }
}

}  // namespace
}  // namespace rcsim
