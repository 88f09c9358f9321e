/*
 * Runs ModelContext in small scenes and checks what it does to the rigid body, the shared context,
 * the drawn nodes and a car's wheels. StockScene supplies the context, the current item, physics
 * and a stick hub; StockCar builds a wheeled model on top of it. Parameter lines and nodes go in
 * first, the component then wakes and reads them, and frames run last, so that order has to be
 * kept. Stick positions live in the static Controller::shared, which StockScene clears at both
 * ends so that one scene's input does not reach the next.
 */
#include "model/ModelContext.h"

#include "contact/UniversalWheel.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/GameItem.h"
#include "model/ModelControl.h"
#include "radio/ControlerData.h"
#include "radio/Controller.h"

#include "platform/audio/AudioSource.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;
using pf::Vec3;

constexpr int kModelLayer = 8;  // off the ground probe's layers, so the probe does not see the model itself
constexpr float kFrame = 1.0f / 60;

void expectNearVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A context with physics, the current model item of the given parameter lines, and an input hub.
class StockScene {
public:
    // The physics module is there before a model is made, and the item holds its lines before
    // loadParams reads them. The skill goes into the context, so the same lines can be read at
    // different levels.
    explicit StockScene(const Lines& lines = {}, int skill = 1) {
        engine().addModule<pf::PhysicsWorld>();
        item = std::make_shared<GameItem>();
        item->title = "Stock model";
        item->productIdentifier = "stock";
        item->localContent = 1;
        item->paramLines = lines;
        item->loadParams();
        ctx().modelItems.push_back(item);
        ctx().curModel = 0;
        ctx().curSkill = skill;
        Controller::shared.reset();
        hub = &engine().createNode("Controller2").addComponent<Controller>();
        hub->cd = std::make_shared<ControlerData>();
        hub->directDrive = 1;  // the sticks below are injected whatever the input device
    }
    ~StockScene() { Controller::shared.reset(); }

    Context& ctx() { return fixture.context(); }
    pf::Engine& engine() { return fixture.engine(); }
    // Not part of the constructor. Tests that use the sticks or count frames call it before the
    // first frame.
    void connectHub() { ctx().ctl = hub->handle<Controller>(); }

    /// Control axis (3 throttle, 4 rudder) at value, through the hub's stick mode.
    void setStick(int axis, float value) {
        // The slot of an axis depends on the hub's control mode, so the value goes through the
        // same remapping. Tests can name axis 3 or 4 without knowing the mode.
        Controller::shared.chExt1[Controller::remapByMode(hub->controlMode, axis)] = value;
    }

    /// A top node with a box collider and a body, and a "fmodel" child with a drawn mesh when asked.
    pf::Node& modelNode(const std::string& name, bool withFModel = true, float y = 10) {
        pf::Node& root = engine().createNode(name);
        root.setLayer(kModelLayer);
        root.setPosition({0, y, 0});
        root.addComponent<pf::BoxCollider>().setSize({0.4f, 0.2f, 0.6f});
        auto& rigid = root.addComponent<pf::RigidBody>();
        rigid.setUseGravity(false);
        // Renderers at two depths let a test tell hiding the whole subtree from hiding only its
        // top node.
        if (withFModel) {
            pf::Node& fmodel = engine().createNode("fmodel", &root);
            fmodel.addComponent<pf::MeshFilter>();
            fmodel.addComponent<pf::MeshRenderer>();
            engine().createNode("Blade", &fmodel).addComponent<pf::MeshRenderer>();
        }
        return root;
    }

    /// The controller on a new model node, made the way a scene object makes it (fields, then awake).
    ModelContext& stockModel(const std::string& name, float kind, float physicsFPS = 120, bool withFModel = true,
                             float y = 10) {
        // The node is finished before the scope opens. The scope holds back awake until it closes
        // at the return, so rate, kind and item are in place when set-up reads them, and the
        // caller gets a component that is already set up.
        pf::Node& root = modelNode(name, withFModel, y);
        pf::Engine::BuildScope scope(engine());
        ModelContext& mc = root.addComponent<ModelContext>();
        mc.physicsFPS = physicsFPS;
        mc.mType = kind;
        mc.myGA = item;
        return mc;
    }

    void runFrames(int frames, float dt = kFrame) {
        for (int f = 0; f < frames; ++f) engine().runFrame(dt);
    }

    // Declared first and so destroyed last: hub is a plain pointer to a component on a node of the
    // engine reached through this fixture.
    test::ContextFixture fixture;
    std::shared_ptr<GameItem> item;
    Controller* hub = nullptr;
};

bool drawn(const pf::Node& node) {
    return node.getComponent<pf::MeshRenderer>()->enabled();
}

TEST(ModelContext, MassCentreAndInertiaFollowTheSkillLevel) {
    const Vec3 defaultCG{-0.1f, 0, 0};
    const Vec3 defaultInertia{0.1f, 0.1f, 0.1f};
    struct Row {
        const char* what;
        Lines lines;
        int skill;
        float mass;
        Vec3 cg;
        Vec3 inertia;
        float waterCoef;
    };
    // Nine numbers are three triples, so skill 2 reads the fourth to sixth, and the nines behind
    // them would show an index one triple too far. The water factor ignores the level and gives 7
    // even at skill 3. In the last five rows an unusable entry leaves the whole default in place.
    const std::vector<Row> rows = {
        {"no entries: the defaults", {}, 1, 1, defaultCG, defaultInertia, 20},
        {"three masses, skill 1", {"mass 1.5 2 3"}, 1, 1.5f, defaultCG, defaultInertia, 20},
        {"three masses, skill 3", {"mass 1.5 2 3"}, 3, 3, defaultCG, defaultInertia, 20},
        {"one mass serves every level", {"mass 4"}, 3, 4, defaultCG, defaultInertia, 20},
        {"a triple per level, skill 2",
         {"CG 0 0 0 0.1 0.2 0.3 9 9 9", "inertiaTensor 1 1 1 2 3 4 9 9 9"},
         2,
         1,
         {0.1f, 0.2f, 0.3f},
         {2, 3, 4},
         20},
        {"one triple serves skill 3", {"CG 0.5 0 0.25"}, 3, 1, {0.5f, 0, 0.25f}, defaultInertia, 20},
        {"the water factor has one value for all", {"waterCoef 7 8 9"}, 3, 1, defaultCG, defaultInertia, 7},
        {"a mass of zero is refused", {"mass 0"}, 1, 1, defaultCG, defaultInertia, 20},
        {"a negative mass is refused", {"mass -2 5 5"}, 1, 1, defaultCG, defaultInertia, 20},
        {"a negative inertia is refused", {"inertiaTensor 1 -1 1"}, 1, 1, defaultCG, defaultInertia, 20},
        {"a short triple is no triple", {"CG 1 2"}, 1, 1, defaultCG, defaultInertia, 20},
        {"a word is no number", {"mass heavy"}, 1, 1, defaultCG, defaultInertia, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockScene scene(row.lines, row.skill);
        ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI);
        EXPECT_FLOAT_EQ(mc.mass, row.mass);
        expectNearVec(mc.CG, row.cg);
        expectNearVec(mc.inertiaTensor, row.inertia);
        EXPECT_FLOAT_EQ(mc.waterCoef, row.waterCoef);
        // The body carries them.
        ASSERT_NE(mc.body.get(), nullptr);
        EXPECT_FLOAT_EQ(mc.body->mass(), row.mass);
        expectNearVec(mc.body->centerOfMass(), row.cg);
        expectNearVec(mc.body->inertiaTensor(), row.inertia);
        EXPECT_FLOAT_EQ(scene.engine().time().fixedDeltaTime(), 1.0f / 120);
    }
}

// The step is the inverse of the rate, so 60 gives 1/60 s. Zero, a negative rate and NaN have no
// usable inverse: the step becomes 1/120 s and a message naming physicsFPS is logged. For the good
// rates that message must be absent.
TEST(ModelContext, SetsThePhysicsStepOfItsRateAndRefusesOneThatIsNone) {
    struct Row {
        float physicsFPS;
        float step;  ///< s
        bool refused;
    };
    const std::vector<Row> rows = {
        {120, 1.0f / 120, false},          {60, 1.0f / 60, false}, {0, 1.0f / 120, true}, {-30, 1.0f / 120, true},
        {std::nanf(""), 1.0f / 120, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.physicsFPS);
        StockScene scene;
        pf::LogCapture log;
        ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI, row.physicsFPS);
        EXPECT_FLOAT_EQ(scene.engine().time().fixedDeltaTime(), row.step);
        EXPECT_EQ(log.contains("physicsFPS"), row.refused);
        // The rate kept in the component has to be corrected too, since the inverse of a stored 0
        // would be infinite.
        EXPECT_TRUE(std::isfinite(mc.getPhysicsFPS()) && mc.getPhysicsFPS() > 0);
    }
}

TEST(ModelContext, CreationClearsTheCrashAndBecomesTheContextsModel) {
    StockScene scene;
    scene.ctx().crashFlag = 1;
    ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI);
    EXPECT_EQ(scene.ctx().crashFlag, 0);
    EXPECT_EQ(scene.ctx().modelObject.get(), &mc.node());
    EXPECT_EQ(scene.ctx().curItem, scene.item);
    EXPECT_EQ(mc.ctx.get(), &scene.ctx());
}

TEST(ModelContext, ForcedParametersAreReadAgainFromTheShippedFolder) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        StockScene scene({"mass 2"});
        scene.fixture.sandbox().write("resources/models/Stock1/params.txt", "mass 5\n");
        // Maps the item's product identifier to its folder, given relative to the resources folder
        // where the file was just written.
        scene.ctx().resourceTable["stock"] = "models/Stock1/";
        scene.ctx().forceLoadParams = force;
        ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI);
        EXPECT_FLOAT_EQ(mc.mass, force ? 5 : 2);
    }
}

TEST(ModelContext, ShadersAreLookedUpAgainByName) {
    StockScene scene;
    auto& render = scene.engine().addModule<pf::RenderWorld>();
    // The shaders are looked up when the component is added, so the materials must be on the node
    // by then. That is why stockModel is not used here.
    pf::Node& root = scene.modelNode("Heli", true);
    // A material made with a stray copy of a registered shader, and one of a shader nobody registered.
    auto stray = std::make_shared<pf::Shader>(*render.shaders().standard());
    auto unknown = std::make_shared<pf::Shader>();
    unknown->name = "Nobody/Knows";
    auto strayMaterial = std::make_shared<pf::Material>(stray);
    auto unknownMaterial = std::make_shared<pf::Material>(unknown);
    root.find("fmodel")->getComponent<pf::MeshRenderer>()->setSharedMaterials({strayMaterial, unknownMaterial});
    root.addComponent<ModelContext>();
    // The copy has the registered shader's name, so this compares pointers: it holds only if the
    // material was switched to the registered object.
    EXPECT_EQ(strayMaterial->shader(), render.shaders().standard());
    EXPECT_EQ(unknownMaterial->shader(), unknown) << "kept when the name is not registered";
}

TEST(ModelContext, WithoutAContextNothingIsSetUp) {
    pf::Engine engine;
    engine.setHeadless(true);
    engine.addModule<pf::PhysicsWorld>();
    pf::Node& root = engine.createNode("Heli");
    auto& rigid = root.addComponent<pf::RigidBody>();
    rigid.setMass(3);
    rigid.setUseGravity(false);
    pf::LogCapture log;
    ModelContext& mc = root.addComponent<ModelContext>();
    mc.body = rigid.handle<pf::RigidBody>();  // as a test rig of the older surfaces sets it
    EXPECT_TRUE(log.contains("no application context"));
    EXPECT_FLOAT_EQ(rigid.mass(), 3);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), pf::Time::kDefaultFixedDeltaTime);
    // With a context the start gives the body 1 m/s upwards. Here the sideways 2 m/s must come
    // through three frames unchanged.
    rigid.setVelocity({2, 0, 0});
    for (int f = 0; f < 3; ++f) engine.runFrame(kFrame);
    EXPECT_EQ(mc.i, 0);
    expectNearVec(rigid.velocity(), {2, 0, 0}, 1e-4f);  // the start leaves the body alone
}

TEST(ModelContext, FindsAndHidesItsOwnFModelNeverAnotherModels) {
    StockScene scene;
    ModelContext& first = scene.stockModel("HeliA", ModelControl::M_HELI);
    pf::Node* firstFModel = first.node().find("fmodel");
    EXPECT_EQ(scene.ctx().mobj.get(), firstFModel);

    ModelContext& second = scene.stockModel("HeliB", ModelControl::M_HELI);
    pf::Node* secondFModel = second.node().find("fmodel");
    ASSERT_NE(secondFModel, nullptr);
    ASSERT_EQ(scene.engine().find("fmodel"), firstFModel) << "a search of the whole scene would give the first one";
    EXPECT_EQ(scene.ctx().mobj.get(), secondFModel);
    EXPECT_FALSE(drawn(*secondFModel));
    EXPECT_FALSE(drawn(*secondFModel->find("Blade")));

    // A model without a "fmodel" takes none, and hides nothing of the others.
    firstFModel->getComponent<pf::MeshRenderer>()->setEnabled(true);
    scene.stockModel("Car", ModelControl::M_HELI, 120, false);
    EXPECT_FALSE(scene.ctx().mobj);
    EXPECT_TRUE(drawn(*firstFModel));
}

TEST(ModelContext, HidesTheFModelAgainOnItsFirstRunningFrame) {
    StockScene scene;
    scene.connectHub();
    ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI);
    pf::Node& fmodel = *mc.node().find("fmodel");
    fmodel.getComponent<pf::MeshRenderer>()->setEnabled(true);
    scene.runFrames(1);
    EXPECT_EQ(mc.i, 1);
    EXPECT_FALSE(drawn(fmodel));
    fmodel.getComponent<pf::MeshRenderer>()->setEnabled(true);
    scene.runFrames(1);
    EXPECT_EQ(mc.i, 2);
    EXPECT_TRUE(drawn(fmodel)) << "only the first frame hides it";
}

TEST(ModelContext, StartsMovingUpUnlessKinematic) {
    for (const bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic);
        StockScene scene;
        ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI);
        mc.body->setKinematic(kinematic);
        scene.runFrames(12, 1.0f / 120);
        EXPECT_NEAR(mc.node().position().y, kinematic ? 10 : 10.1f, 1e-4f) << "no gravity: 1 m/s up for 0.1 s";
    }
}

TEST(ModelContext, UseTimeIsCountedOncePerFrameWhateverTheStep) {
    struct Row {
        const char* what;
        float physicsFPS;
        bool kinematic;
        bool second;    ///< another stock model was made before this one
        float useTime;  ///< s after 30 frames of 1/60 s
    };
    // Thirty frames of 1/60 s are 0.5 s. Adding the frame time in each physics step would give 1 s
    // at 120 steps per second and 2 s at 240. If both models of the last row counted, the sum
    // would double as well.
    const std::vector<Row> rows = {
        {"one step a frame", 60, false, false, 0.5f},
        {"two steps a frame", 120, false, false, 0.5f},
        {"four steps a frame", 240, false, false, 0.5f},
        {"the menu's display model counts nothing", 120, true, false, 0},
        {"an earlier stock model in the scene counts nothing more", 120, false, true, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockScene scene;
        scene.connectHub();
        if (row.second) scene.stockModel("Earlier", ModelControl::M_HELI, row.physicsFPS);
        ModelContext& mc = scene.stockModel("Heli", ModelControl::M_HELI, row.physicsFPS);
        mc.body->setKinematic(row.kinematic);
        scene.ctx().mType = ModelControl::M_HELI;  // in use while 0.9 m above the ground
        scene.runFrames(30);
        // A total below zero is taken as 0, so the kinematic row only requires that it did not
        // rise above that.
        EXPECT_NEAR(std::max(scene.ctx().totalUseTime, 0.0f), row.useTime, 1e-4f);
    }
}

TEST(ModelContext, APropellerThatTouchesSomethingMarksACrash) {
    struct Row {
        const char* collider;  ///< name of the model's collider node
        float crashBefore;
        float crashAfter;
    };
    // The node's name decides: the same box called skid lands without a crash. In the last row the
    // flag is already 2, and the contact must not lower it to 1.
    const std::vector<Row> rows = {
        {"prop1", 0, 1},
        {"skid", 0, 0},
        {"prop1", 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.collider);
        StockScene scene;
        pf::Node& ground = scene.engine().createNode("Ground");
        // A box 1 m high centred at -0.5 has its top at 0. The model's own box reaches 0.1 m below
        // its node, so it rests with y near 0.1, under the 0.2 checked below.
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<pf::BoxCollider>().setSize({20, 1, 20});
        pf::Node& root = scene.engine().createNode("Heli");
        root.setPosition({0, 0.5f, 0});
        root.addComponent<pf::RigidBody>();
        pf::Node& part = scene.engine().createNode(row.collider, &root);
        part.addComponent<pf::BoxCollider>().setSize({0.5f, 0.2f, 0.5f});
        ModelContext& mc = root.addComponent<ModelContext>();
        mc.mType = ModelControl::M_HELI;
        // Creating the model sets the flag to 0, so the starting value has to be written
        // afterwards.
        scene.ctx().crashFlag = row.crashBefore;
        scene.runFrames(90);
        // Without this check the skid row would pass even if nothing had touched the ground.
        EXPECT_LT(root.position().y, 0.2f) << "it came down onto the ground";
        EXPECT_EQ(scene.ctx().crashFlag, row.crashAfter);
    }
}

// --- the car drive -----------------------------------------------------------------------------------

/// Which corners of a four-wheeled stock car exist.
struct Corners {
    bool lf = true, lb = true, rf = true, rb = true;
};

// Adds what the drive needs to StockScene: a connected hub, gravity and wheel nodes. No frame has
// run when the constructor returns, so a test can still set sticks, the crash flag or a sound
// before the first step.
class StockCar {
public:
    explicit StockCar(const Lines& lines = {}, int skill = 3, Corners corners = {}) : scene(lines, skill) {
        scene.connectHub();
        pf::Node& root = scene.modelNode("Car", false, 0.3f);
        // Flatter and narrower than the box of modelNode. Its sides lie 0.1 from the middle,
        // inside the wheels at 0.15, and its underside is 0.025 below the node, so the car can
        // stand on its wheels.
        root.getComponent<pf::BoxCollider>()->setSize({0.2f, 0.05f, 0.3f});
        root.getComponent<pf::RigidBody>()->setUseGravity(true);
        if (corners.lf) corner(root, "LFWheel", -0.15f, 0.15f);
        if (corners.lb) corner(root, "LBWheel", -0.15f, -0.15f);
        if (corners.rf) corner(root, "RFWheel", 0.15f, 0.15f);
        if (corners.rb) corner(root, "RBWheel", 0.15f, -0.15f);
        // The wheel nodes exist by now. The component wakes when the scope ends with the
        // constructor, after its kind and item are set.
        pf::Engine::BuildScope build(scene.engine());
        mc = &root.addComponent<ModelContext>();
        mc->mType = ModelControl::M_CAR;
        mc->myGA = scene.item;
    }

    /// The raycast wheel's node, the visible wheel and its arm of one corner; the car carries the wheel.
    void corner(pf::Node& root, const std::string& name, float x, float z) {
        pf::Engine& engine = scene.engine();
        // "LFWheel" gives LFWheelCol at (-0.15, 0, 0.15), LFWheel 0.05 below it and LFWheelArm at
        // x = -0.075, halfway to the car's middle.
        engine.createNode(name + "Col", &root).setLocalPosition({x, 0, z});
        engine.createNode(name, &root).setLocalPosition({x, -0.05f, z});
        engine.createNode(name + "Arm", &root).setLocalPosition({x * 0.5f, 0, z});
    }

    /// One frame of exactly one physics step (the step is 1/120 s).
    void step() { scene.runFrames(1, 1.0f / 120); }

    StockScene scene;
    ModelContext* mc = nullptr;
};

TEST(ModelContextCar, SteeringAndTorqueSharesFollowTheSticksAndTheSkill) {
    // Set-up multiplies the torque by 100 over the step rate, so 100 becomes 83.33, and a share of
    // 1.9 means 158.33 on the wheel.
    const float tork = 100 * 100.0f / 120;  // the drive torque scale after set-up at 120 steps per second
    struct Row {
        const char* what;
        Lines lines;
        int skill;
        float rudder;
        float lf, rf;              ///< degrees of steering
        float tLF, tRF, tLB, tRB;  ///< drive torque in units of the scale
    };
    // Steering is the level's lock times the rudder, 18 at skill 1 and 45 at skill 3, with 10
    // degrees more on the wheel inside the turn. The torque share is 1 plus or minus rudder times
    // steerDiff: 0.9 gives 1.9 outside and 0.1 inside, while 1.5 gives 2.5 outside and -0.5
    // inside, which is cut to 0.
    const std::vector<Row> rows = {
        {"skill 1: lock 18, the inner right wheel 10 more", {}, 1, 1, 18, 28, 1.9f, 0.1f, 1.9f, 0.1f},
        {"skill 3, full left: the inner left wheel turns further", {}, 3, -1, -55, -45, 0.1f, 1.9f, 0.1f, 1.9f},
        {"skill 2, straight on", {}, 2, 0, 0, 0, 1, 1, 1, 1},
        {"a differential above 1 drives the inner wheels not at all",
         {"steerDiff 1.5"},
         3,
         1,
         45,
         55,
         2.5f,
         0,
         2.5f,
         0},
        {"no front drive", {"fDrive 0"}, 3, 0, 0, 0, 0, 0, 1, 1},
        {"own lock and extra angle", {"steerAngle 20", "extraSteerAngle 4"}, 3, 1, 20, 24, 1.9f, 0.1f, 1.9f, 0.1f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockCar car(row.lines, row.skill);
        car.scene.setStick(4, row.rudder);
        car.scene.setStick(3, 1);  // full throttle, standing: each wheel is asked for its whole share
        car.step();
        ModelContext& mc = *car.mc;
        ASSERT_EQ(mc.carComplete, 1);
        EXPECT_NEAR(mc.steer, row.rudder, 1e-5f);
        EXPECT_NEAR(mc.LFWheel->steer, row.lf, 1e-4f);
        EXPECT_NEAR(mc.RFWheel->steer, row.rf, 1e-4f);
        EXPECT_NEAR(mc.LFWheel->tork, row.tLF * tork, 1e-3f);
        EXPECT_NEAR(mc.RFWheel->tork, row.tRF * tork, 1e-3f);
        EXPECT_NEAR(mc.LBWheel->tork, row.tLB * tork, 1e-3f);
        EXPECT_NEAR(mc.RBWheel->tork, row.tRB * tork, 1e-3f);
    }
}

TEST(ModelContextCar, SetUpScalesTheForcesByTheStepRate) {
    StockCar car({"maxTork 60", "fRollBarForce 12", "bRollBarForce 24"});
    car.step();
    EXPECT_NEAR(car.mc->maxTork, 50, 1e-4f);
    EXPECT_NEAR(car.mc->fRollBarForce, 10, 1e-4f);
    EXPECT_NEAR(car.mc->bRollBarForce, 20, 1e-4f);
}

TEST(ModelContextCar, ACrashHoldsTheThrottleAtIdle) {
    StockCar car;
    car.scene.setStick(3, 1);
    // Written after the car exists, because creating a model clears the flag. The stick stays at
    // full throttle, so a pedal of -1 comes from the crash.
    car.scene.ctx().crashFlag = 1;
    car.step();
    EXPECT_EQ(car.mc->pedal, -1);
    for (auto* rig : {&car.mc->LFWheel, &car.mc->RFWheel, &car.mc->LBWheel, &car.mc->RBWheel}) {
        EXPECT_EQ((*rig)->tork, 0);
        EXPECT_GT((*rig)->getCol()->axisBrake, 0) << "idle brakes";
    }
    // The hold is not latched: one step after the flag is cleared, the pedal follows the stick,
    // which was at 1 throughout.
    car.scene.ctx().crashFlag = 0;
    car.step();
    EXPECT_EQ(car.mc->pedal, 1);
}

TEST(ModelContextCar, EnginePitchFollowsTheThrottleAndIdleIsMuted) {
    struct Row {
        float throttle;
        float pitch;
        bool muted;
    };
    // The pitch is 0.5 plus 0.3 times the throttle, so -0.95 gives 0.215 and 1 gives 0.8. The mute
    // ends somewhere between -0.95 and -0.8.
    const std::vector<Row> rows = {
        {-1, 0.2f, true}, {-0.95f, 0.215f, true}, {-0.8f, 0.26f, false}, {0, 0.5f, false}, {1, 0.8f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.throttle);
        StockCar car;
        // Added after the car was created but before its first step, which is still early enough
        // for the drive to use it.
        auto& sound = car.mc->node().addComponent<pf::AudioSource>();
        car.scene.setStick(3, row.throttle);
        car.step();
        EXPECT_NEAR(sound.pitch(), row.pitch, 1e-4f);
        EXPECT_EQ(sound.mute(), row.muted);
    }
}

TEST(ModelContextCar, AFailedRigStopsTheDriveWithItsCode) {
    struct Row {
        const char* what;
        Corners corners;
        float code;
    };
    // Each corner has its own code, from -1 for left front to -4 for right back. With the first
    // and the last missing, the result is -4 and the -1 is overwritten.
    const std::vector<Row> rows = {
        {"all four", {}, 1},
        {"no left front", {.lf = false}, -1},
        {"no left back", {.lb = false}, -2},
        {"no right front", {.rf = false}, -3},
        {"no right back", {.rb = false}, -4},
        {"no left front and no right back: the last failure wins", {.lf = false, .rb = false}, -4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockCar car({}, 3, row.corners);
        car.scene.setStick(3, 1);
        car.step();
        EXPECT_EQ(car.mc->carComplete, row.code);
        // A failed car is never driven; its frames and steps run without harm.
        for (int f = 0; f < 5; ++f) car.step();
        // At full throttle a driven car would have its pedal at 1, so 0 shows that the drive did
        // not run.
        if (row.code < 0) {
            EXPECT_EQ(car.mc->pedal, 0) << "never driven";
        }
    }
}

TEST(ModelContextCar, DrivesAndSteersOnItsWheelRigs) {
    struct Row {
        const char* what;
        float rudder;
        bool turns;
    };
    const std::vector<Row> rows = {{"straight on", 0, false}, {"full right", 1, true}, {"full left", -1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StockCar car({"Wheel.wc.suspensionDistance 0.05", "Wheel.wc.spring 60", "Wheel.wc.damper 12"});
        pf::Node& ground = car.scene.engine().createNode("Ground");
        // The top of this box is at y = 0, and its 400 m leave room for two seconds of driving in
        // each direction.
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<pf::BoxCollider>().setSize({400, 1, 400});
        car.scene.setStick(3, -1);
        for (int s = 0; s < 120; ++s) car.step();  // settle on the springs, brakes on
        pf::Node& root = car.mc->node();
        const Vec3 start = root.position();
        const Vec3 heading = root.right();
        EXPECT_LT(car.mc->groundSpeed, 0.05f) << "idle holds it";
        car.scene.setStick(3, 1);
        car.scene.setStick(4, row.rudder);
        for (int s = 0; s < 240; ++s) car.step();
        const Vec3 moved = root.position() - start;
        EXPECT_GT(std::hypot(moved.x, moved.z), 1) << "it drives off";
        EXPECT_GT(car.mc->groundSpeed, 1);
        EXPECT_GT(root.up().y, 0.9f) << "it stays on its wheels";
        // The rigs roll along the car's x axis; steering turns that heading.
        const float turned = std::acos(std::clamp(Vec3::dot(heading, root.right()), -1.0f, 1.0f)) * 57.29578f;
        // The angle is in degrees and has no sign, so left and right share one limit. The dot
        // product is clamped before acos because rounding can put it slightly above 1, where acos
        // gives NaN.
        if (row.turns) {
            EXPECT_GT(turned, 20);
        } else {
            EXPECT_LT(turned, 2);
        }
    }
}

}  // namespace
}  // namespace rcsim
