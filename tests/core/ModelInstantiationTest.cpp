/*
 * Builds the current model of a Context inside a sandbox and checks what comes out: its start
 * pose, the kind the shared state reports, how it settles under physics and what remains after a
 * failed build. ModelScene supplies the engine modules, one field and copied plane folders.
 * addModel and addStockModel append an item and make it current, and instantiateModel then works
 * from that index. Items with loadMethod 1 come from a folder, stock items with 0 from a scene
 * object. The log is part of the result, so a LogCapture must exist before the call it observes.
 */
#include "contact/WaterBlast.h"
#include "core/Context.h"
#include "core/ContextFixture.h"
#include "core/CoreComponents.h"
#include "core/GameItem.h"
#include "model/ModelContext.h"
#include "model/ModelControl.h"
#include "radio/Controller.h"
#include "radio/SimServo.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Prefab.h"
#include "platform/res/PrefabReader.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"
#include "support/LowestColliderPoint.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace rcsim {
namespace {

using Lines = std::vector<std::string>;

fs::path modelFixtures() {
    return test::sourceRoot() / "tests/fixtures/model";
}

// The lines go through loadParams, as a real parameter list would, and the two land flags are
// assigned after it, so the argument wins over whatever loading left in them. A pose key missing
// from the lines stays unset, which is how the tests reach the default pose.
std::shared_ptr<GameItem> fieldItem(const Lines& lines, float boatFlag = 0) {
    auto field = std::make_shared<GameItem>();
    field->type = 2;
    field->title = "Test field";
    field->paramLines = lines;
    field->loadParams();
    field->landBoatFlag = boatFlag;
    field->landPlaneFlag = 1;
    return field;
}

using test::lowestColliderPoint;

/// A context on the model fixtures' shipped resources, with physics, and copies of the test plane
/// below <sandbox>/models that a test may spoil.
class ModelScene {
public:
    // The fixture is a member, so its engine exists before the body runs. The modules are added
    // first because the component registry is then fetched from one of them.
    ModelScene() : fixture(modelFixtures() / "resources") {
        pf::Engine& engine = fixture.engine();
        engine.addModule<pf::RenderWorld>();
        engine.addModule<pf::PhysicsWorld>();
        pf::registerPlatformComponents(engine.module<pf::Resources>()->components());
        // Field 0 is the current field of each scene. Its height of 5 is deliberately far from the
        // ground at -1.7, so a test can tell whether the height was used, and its yaw of 30 shows
        // which turn was added: 210 means 180 more, 120 means 90 more.
        ctx().landItems.push_back(fieldItem({"modelStartPos 2 5 3", "modelStartRotDeg 0 30 0"}));
        ctx().curLandscape = 0;
    }

    Context& ctx() { return fixture.context(); }
    pf::Engine& engine() { return fixture.engine(); }
    fs::path modelsDir() const { return fixture.sandbox() / "models"; }

    /// A copy of the test plane named folder, spoilt by change; its item becomes the current model.
    std::shared_ptr<GameItem> addModel(const std::string& folder,
                                       const std::function<void(const fs::path&)>& change = {}) {
        // The whole folder is copied before change runs, so change may delete or rewrite files
        // without touching the shared fixture, and two models in one scene need different folder
        // names.
        const fs::path target = modelsDir() / folder;
        fs::create_directories(target);
        fs::copy(modelFixtures() / "testplane", target, fs::copy_options::recursive);
        if (change) change(target);
        auto item = std::make_shared<GameItem>();
        item->title = "Model " + folder;
        item->productIdentifier = folder;
        // Selects building from the folder named by appDataPath and modelDirName, as opposed to a
        // scene object held by the item.
        item->loadMethod = 1;
        item->localContent = 1;
        item->appDataPath = modelsDir().string() + "/";
        item->modelDirName = folder;
        ctx().modelItems.push_back(item);
        // The index of the item just appended. A later addModel moves it on, so a test that wants
        // an earlier model has to set curModel back itself.
        ctx().curModel = static_cast<int>(ctx().modelItems.size()) - 1;
        return item;
    }

    ModelControl* controller() { return ctx().getModelControl(); }

    test::ContextFixture fixture;
};

// ASSERT_TRUE returns from the function it stands in, which must return void. A failed write is
// therefore reported here, but the caller carries on with its next statement.
void writeFile(const fs::path& file, const std::string& text) {
    ASSERT_TRUE(pf::FileIO::writeText(file, text, pf::WriteMode::Replace));
}

// An unreadable file gives an empty string, the same as an empty file, so the caller can't tell
// the two apart.
std::string readFile(const fs::path& file) {
    return pf::FileIO::readText(file).value_or("");
}

TEST(ModelStartPose, FieldPoseTurnedByKindAndStateAndRestedOnTheGround) {
    struct Row {
        const char* what;
        Lines fieldLines;
        float boatFlag;
        float transState;
        float lowest;  ///< m, model space
        pf::Vec3 position;
        float yaw;  ///< degrees
    };
    // The rows that give no position expect x 4 and z 0, the context's own defaults. The rows
    // without a rotation expect 90, so the default yaw is equivalent to -90 before the half turn.
    const std::vector<Row> rows = {
        {"no field pose: the defaults, turned round", {}, 0, 0, -0.2f, {4, -1.49f, 0}, 90},
        {"field pose: its height ignored",
         {"modelStartPos 1 5 2", "modelStartRotDeg 0 0 0"},
         0,
         0,
         -0.2f,
         {1, -1.49f, 2},
         180},
        {"lowest point one metre down", {"modelStartRotDeg 0 10 0"}, 0, 0, -1, {4, -0.69f, 0}, 190},
        {"lowest point at the origin", {}, 0, 0, 0, {4, -1.69f, 0}, 90},
        {"boat state: a further 90", {"modelStartRotDeg 0 0 0"}, 1, 4, -0.2f, {4, -1.49f, 0}, 270},
        {"car state on water: a further 90", {"modelStartRotDeg 0 0 0"}, 1, 8, -0.2f, {4, -1.49f, 0}, 270},
        {"car state on land: back by 180", {"modelStartRotDeg 0 0 0"}, 0, 8, -0.2f, {4, -1.49f, 0}, 0},
        {"other states are not turned", {"modelStartRotDeg 0 0 0"}, 0, 2, -0.2f, {4, -1.49f, 0}, 180},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new context for each row, since the call writes its result into the context and a
        // leftover pose could hide a missing assignment.
        test::ContextFixture fixture;
        Context& ctx = fixture.context();
        ctx.modelTransState = row.transState;
        // The call takes a raw pointer, so this shared pointer has to keep the field alive across
        // it.
        const auto field = fieldItem(row.fieldLines, row.boatFlag);
        ctx.computeModelStartPose(field.get(), row.boatFlag, row.lowest);
        EXPECT_NEAR(ctx.modelStartPos1.x, row.position.x, 1e-5f);
        EXPECT_NEAR(ctx.modelStartPos1.y, row.position.y, 1e-5f);
        EXPECT_NEAR(ctx.modelStartPos1.z, row.position.z, 1e-5f);
        // The angle is compared as a plain number without wrapping: a result of -90 would fail
        // where 270 is expected, although both mean the same direction.
        EXPECT_NEAR(ctx.modelStartRotDeg1.y, row.yaw, 1e-4f);
        // The rotation turns the model's nose (z) to the yaw.
        const float yaw = row.yaw * std::numbers::pi_v<float> / 180;
        // Turning (0, 0, 1) by a yaw about the vertical axis gives (sin yaw, 0, cos yaw). At 90
        // degrees the nose points along +x. This ties the quaternion to the degrees, which are
        // stored separately and could disagree.
        const pf::Vec3 nose = pf::Vec3(ctx.modelStartRot1 * pf::Vec3(0, 0, 1));
        EXPECT_NEAR(nose.x, std::sin(yaw), 1e-4f);
        EXPECT_NEAR(nose.y, 0, 1e-4f);
        EXPECT_NEAR(nose.z, std::cos(yaw), 1e-4f);
    }
}

// With a null field the pose comes from modelStartPos and modelStartRotDeg of the context, under
// the same rules: y is -1.7 + 0.5 + 0.01 = -1.19 and the yaw is 45 + 180 = 225.
TEST(ModelStartPose, NoFieldUsesTheDefaults) {
    test::ContextFixture fixture;
    Context& ctx = fixture.context();
    ctx.modelStartPos = {7, 0, -2};
    ctx.modelStartRotDeg = {0, 45, 0};
    ctx.computeModelStartPose(nullptr, 0, -0.5f);
    EXPECT_NEAR(ctx.modelStartPos1.x, 7, 1e-5f);
    EXPECT_NEAR(ctx.modelStartPos1.y, -1.19f, 1e-5f);
    EXPECT_NEAR(ctx.modelStartPos1.z, -2, 1e-5f);
    EXPECT_NEAR(ctx.modelStartRotDeg1.y, 225, 1e-4f);
}

TEST(ModelInstantiation, TestPlaneIsBuiltPlacedAndSwitched) {
    ModelScene scene;
    scene.addModel("plane");
    Context& ctx = scene.ctx();
    // Both values start opposite to what is expected at the end, so the checks below can't pass
    // merely because nothing wrote them.
    ctx.throttleHold = 0;
    ctx.crashFlag = 1;
    pf::LogCapture log;
    ctx.instantiateModel();
    ModelControl* mc = scene.controller();
    // On failure the last captured log line is printed, because a failed build reports its reason
    // through the log and leaves no controller to inspect.
    ASSERT_NE(mc, nullptr) << (log.lines().empty() ? "" : log.lines().back());
    pf::Node* root = ctx.model.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Model");
    // Two handles on the context refer to the same root node, while mobj refers to the body, a
    // direct child of that root.
    EXPECT_EQ(ctx.modelObject.get(), root);
    ASSERT_NE(ctx.mobj.get(), nullptr);
    EXPECT_EQ(ctx.mobj->name(), "body");
    EXPECT_EQ(ctx.mobj->parent(), root);
    EXPECT_FALSE(mc->notReady);
    EXPECT_TRUE(log.contains("Load time="));

    // A plane: kind 2 everywhere, throttle hold on, crash state cleared.
    EXPECT_EQ(ctx.mType, ModelControl::M_PLANE);
    // The kind is held in the context, the controller, a class-wide variable and the catalogue
    // item. Other code may read any of the four, so a build has to leave them in agreement.
    EXPECT_EQ(mc->mType, ModelControl::M_PLANE);
    EXPECT_EQ(Context::mTYPE, ModelControl::M_PLANE);
    EXPECT_EQ(ctx.modelItems[0]->mType, ModelControl::M_PLANE);
    EXPECT_EQ(ctx.throttleHold, 1.0f);
    EXPECT_EQ(ctx.idleUp, 0.0f);
    EXPECT_EQ(ctx.crashFlag, 0.0f);
    EXPECT_EQ(mc->landPlaneFlag, 1.0f);
    // The plane's sound set from its own folder: the engine loop and the crash one-shot.
    ASSERT_TRUE(mc->sound.sres);
    EXPECT_EQ(mc->sound.NUM_BUFFERS, 2);
    EXPECT_EQ(mc->sound.modelDirName, "plane");

    // The field's x and z, its yaw turned round, the lowest point 0.01 m above the ground plane.
    EXPECT_NEAR(root->position().x, 2, 1e-5f);
    EXPECT_NEAR(root->position().z, 3, 1e-5f);
    // The expected height is derived from the bounds the controller measured, so this check
    // survives a change of the test plane's shape. The next check rules out bounds that were never
    // filled in.
    EXPECT_NEAR(root->position().y, -1.7f - mc->getModelBoundsMin().y + 0.01f, 1e-5f);
    EXPECT_LT(mc->getModelBoundsMin().y, 0);
    EXPECT_NEAR(root->rotation().eulerAngles().y, 210, 1e-3f);
}

TEST(ModelInstantiation, AModelThatCannotConvertClearsTheStateOfTheOneBefore) {
    ModelScene scene;
    scene.addModel("plane");
    // State 8 on this field, which has no boat flag, would cancel the half turn: 30 + 180 - 180 =
    // 30. The expected 210 therefore proves that the state was cleared before the pose was
    // computed, not just afterwards.
    scene.ctx().modelTransState = 8;  // left by a convertible in car state
    scene.ctx().instantiateModel();
    ASSERT_NE(scene.controller(), nullptr);
    EXPECT_EQ(scene.ctx().modelTransState, 0.0f);
    EXPECT_NEAR(scene.ctx().model->rotation().eulerAngles().y, 210, 1e-3f);  // not 30
}

// Two phases: first the placement is checked with no time passed, then the model falls the last
// centimetre and has to come to rest near its starting point without any crash being recorded.
TEST(ModelInstantiation, DropsAndRestsOnItsLowestPointWithoutBreaking) {
    ModelScene scene;
    scene.addModel("plane");
    pf::Engine& engine = scene.engine();
    pf::Node& ground = engine.createNode("GrassFloor");
    // The box is 1 m high and centred at -2.2, so its top lies at -2.2 + 0.5 = -1.7, the ground
    // height the start pose is computed for. Changing either number moves the ground away from the
    // model.
    ground.setPosition({0, -2.2f, 0});
    ground.addComponent<pf::BoxCollider>().setSize({60, 1, 60});
    scene.ctx().instantiateModel();
    ModelControl* mc = scene.controller();
    ASSERT_NE(mc, nullptr);
    pf::Node& root = *scene.ctx().model.get();

    // Start-up step only: the model's colliders are already off the probe's layers, so the ground probe
    // sees the field below the model, not the model itself.
    engine.runFrame(0);
    mc->updateGroundDistance(root.position());
    EXPECT_NEAR(mc->groundLevel, -1.7f, 1e-3f);
    // The model's lowest point (its wheels) starts 0.01 m above the ground, no collider below it.
    EXPECT_NEAR(root.position().y + mc->getModelBoundsMin().y, -1.69f, 1e-4f);
    // The bounds cover the visible wheels, which may reach lower than the colliders. This checks
    // that no collider starts below them, where it could already be in the ground.
    EXPECT_GE(lowestColliderPoint(root), -1.69f - 1e-4f);

    // 240 frames of 1/60 s give the model four seconds to drop and settle before its speeds are
    // measured.
    for (int frame = 0; frame < 240; ++frame) engine.runFrame(1.0f / 60.0f);
    EXPECT_LT(mc->body->velocity().magnitude(), 0.05f);
    EXPECT_LT(mc->body->angularVelocity().magnitude(), 0.05f);
    // It rests the right way up on its gear. The lowest collider is then the tail wheel's sphere (radius
    // 1 cm, on the leg's centre), its bottom 1 to 3 cm above the ground: the leg's centre stands the
    // wheel's radius (2 cm) plus the uncompressed part of the travel (at most 2 cm) above it.
    EXPECT_GT(mc->body->node().up().y, 0.9f);
    EXPECT_NEAR(lowestColliderPoint(root), -1.7f, 0.03f);
    EXPECT_NEAR(root.position().x, 2, 0.1f);
    EXPECT_NEAR(root.position().z, 3, 0.1f);
    EXPECT_EQ(mc->modelCrash, 0.0f);
    EXPECT_EQ(mc->modelCrashFlag, 0.0f);
}

/// Counts the physics steps of the node it is on.
class StepCounter final : public pf::Cloneable<StepCounter> {
public:
    int steps = 0;
    // The engine calls this once per fixed step, not once per frame, so the count over a known
    // time reveals the step length in use.
    void fixedUpdate() override { ++steps; }
};

/// A small stock model: a body with its collider off the ground probe's layers, its controller and a
/// "fmodel" child, as the scene object of a catalogue item of content type kind.
std::shared_ptr<GameItem> addStockModel(ModelScene& scene, int kind) {
    pf::Resources& resources = *scene.engine().module<pf::Resources>();
    // The controller's physicsFPS of 120 asks for a step of 1/120 s, which differs from the
    // engine's default of 0.01 s. Gravity is off, so the model stays where it was placed although
    // these scenes have no floor.
    const auto tree = pf::jsonvalue::Json::parse(R"({
        "name": "StockModel", "layer": 8,
        "components": [
            {"type": "BoxCollider", "fields": {"size": [0.4, 0.2, 0.6]}},
            {"type": "RigidBody", "fields": {"useGravity": false}},
            {"type": "ModelContext", "fields": {"physicsFPS": 120}}
        ],
        "children": [{"name": "fmodel", "layer": 8}]
    })");
    auto item = std::make_shared<GameItem>();
    item->title = "Stock " + std::to_string(kind);
    item->productIdentifier = "stock" + std::to_string(kind);
    item->localContent = 1;
    item->loadMethod = 0;
    // The key is spelled "conentType" in the parameters and has to match that spelling exactly to
    // set the kind. The mass of 2 is later read back from the body to show that these lines
    // reached the controller.
    item->paramLines = Lines{"conentType " + std::to_string(kind), "mass 2"};
    item->loadParams();
    // The tree names component types as text, so the tests call registerStockTypes before they
    // come here.
    item->gobj = pf::PrefabReader::read(tree, "", "stock.prefab", "StockModel", resources.assets());
    scene.ctx().modelItems.push_back(item);
    scene.ctx().curModel = static_cast<int>(scene.ctx().modelItems.size()) - 1;
    return item;
}

void registerStockTypes(ModelScene& scene) {
    pf::ComponentRegistry& registry = scene.engine().module<pf::Resources>()->components();
    pf::registerPhysicsComponents(registry);
    registerCoreComponents(registry);
}

// Stock models follow other rules than those built from a folder: the field's height is kept and
// the yaw depends on the kind. With the field at 30 a boat gets 30 + 90 = 120 and a car 30 + 180 =
// 210, while a helicopter or plane stays at 30.
TEST(ModelInstantiation, StockModelStandsOnTheFieldPoseTurnedByItsKind) {
    struct Row {
        const char* what;
        int kind;
        bool fieldRotation;  ///< the field gives its own "modelStartRotDeg" (0 30 0)
        float yaw;           ///< degrees
        bool waterJet;
    };
    const std::vector<Row> rows = {
        {"helicopter: the field's yaw", ModelControl::M_HELI, true, 30, false},
        {"plane: the field's yaw", ModelControl::M_PLANE, true, 30, false},
        {"boat on the field's rotation: 90 more", ModelControl::M_BOAT, true, 120, true},
        {"boat on the default rotation: 180 more", ModelControl::M_BOAT, false, 90, true},
        {"car: 180 more", ModelControl::M_CAR, true, 210, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModelScene scene;
        registerStockTypes(scene);
        Context& ctx = scene.ctx();
        // This replacement field has no rotation line, so the boat starts from the default yaw,
        // equivalent to -90, and ends at -90 + 180 = 90. Its "conentType 6" is what lType must
        // show afterwards.
        if (!row.fieldRotation) ctx.landItems[0] = fieldItem({"modelStartPos 2 5 3", "conentType 6"});
        const auto item = addStockModel(scene, row.kind);
        ctx.crashFlag = 1;
        // A stale boat state, which the build has to clear just as it clears the crash flag above.
        ctx.modelTransState = 4;
        pf::LogCapture log;
        ctx.instantiateModel();

        pf::Node* root = ctx.model.get();
        ASSERT_NE(root, nullptr) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_EQ(ctx.modelObject.get(), root);
        ASSERT_NE(ctx.mobj.get(), nullptr);
        EXPECT_EQ(ctx.mobj->parent(), root);
        EXPECT_EQ(ctx.mType, row.kind);
        EXPECT_EQ(Context::mTYPE, row.kind);
        // -99999 is what lType holds when the field's parameters have no "conentType" line, as
        // with the scene's own field.
        EXPECT_EQ(ctx.lType, row.fieldRotation ? -99999 : 6);
        EXPECT_EQ(ctx.modelTransState, 0);
        EXPECT_EQ(ctx.crashFlag, 0);
        const ModelContext* mc = root->getComponent<ModelContext>();
        ASSERT_NE(mc, nullptr);
        EXPECT_EQ(mc->mType, row.kind);
        EXPECT_EQ(mc->myGA, item);
        EXPECT_FLOAT_EQ(mc->body->mass(), 2) << "its parameters were read";
        // The field's position as it stands (a stock model keeps the field's height), the yaw by kind.
        EXPECT_NEAR(root->position().x, 2, 1e-5f);
        EXPECT_NEAR(root->position().y, 5, 1e-5f);
        EXPECT_NEAR(root->position().z, 3, 1e-5f);
        EXPECT_NEAR(root->rotation().eulerAngles().y, row.yaw, 1e-3f);
        // The water jet is added at run time for boats only. The prefab has no such component, so
        // finding one proves that the build attached it.
        EXPECT_EQ(root->getComponent<WaterBlast>() != nullptr, row.waterJet);
        EXPECT_EQ(log.contains("Added Water Blast New"), row.waterJet);
    }
}

// With loadMethod 0 the model would come from gobj, which is never set here. The failure has to be
// caught inside instantiateModel and logged with the product identifier: an escaping exception
// would end this test.
TEST(ModelInstantiation, AStockItemWithoutASceneObjectFailsCleanly) {
    ModelScene scene;
    auto item = std::make_shared<GameItem>();
    item->title = "Stock heli";
    item->productIdentifier = "stockheli";
    item->localContent = 1;
    item->loadMethod = 0;
    scene.ctx().modelItems.push_back(item);
    scene.ctx().curModel = 0;
    pf::LogCapture log;
    scene.ctx().instantiateModel();
    EXPECT_TRUE(log.contains("instantiateModel exception: no scene object for stockheli"));
    EXPECT_FALSE(scene.ctx().model);
}

// The physics step belongs to the engine and outlives a model. The order stock, plane, stock shows
// that a model without its own step restores the default and that the first stock run leaves
// nothing behind that stops the second.
TEST(ModelInstantiation, StockAndFileModelsInTurnEachRunAtTheirOwnStep) {
    ModelScene scene;
    registerStockTypes(scene);
    Context& ctx = scene.ctx();
    pf::Engine& engine = scene.engine();
    scene.addModel("plane");
    const int plane = ctx.curModel;
    addStockModel(scene, ModelControl::M_HELI);
    const int stock = ctx.curModel;

    // Steps over 0.1 s of frames of the model just instantiated; the model is then removed.
    const auto runModel = [&](int index) {
        ctx.curModel = index;
        ctx.instantiateModel();
        pf::Node* root = ctx.model.get();
        EXPECT_NE(root, nullptr);
        // The lambda returns a value, so ASSERT_NE can't be used in it. The check is repeated by
        // hand, and -1 can't be mistaken for a step count.
        if (root == nullptr) return -1;
        StepCounter& counter = root->addComponent<StepCounter>();
        // Six frames of 1/60 s make 0.1 s, which holds 12 steps of 1/120 s or 10 steps of 0.01 s.
        for (int f = 0; f < 6; ++f) engine.runFrame(1.0f / 60);
        // Copied before the root is destroyed, because the counter is a component of that root and
        // goes with it. The zero-length frame then lets the engine process the removal before the
        // next model is built.
        const int steps = counter.steps;
        engine.destroy(*root);
        engine.runFrame(0);
        return steps;
    };
    EXPECT_EQ(runModel(stock), 12) << "1/120 s";
    EXPECT_EQ(runModel(plane), 10) << "the engine's 0.01 s again";
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), pf::Time::kDefaultFixedDeltaTime);
    EXPECT_EQ(runModel(stock), 12) << "and the stock model's own step once more";
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 1.0f / 120);
}

TEST(ModelInstantiation, DownloadedZipModelsAreAlwaysBuiltFromFiles) {
    ModelScene scene;
    auto item = scene.addModel("zipped");
    // Content that is not local and has format "z" overrides the loadMethod of 0 set below: the
    // item is switched to 1 and built from its folder.
    item->localContent = 0;
    item->productFormat = "z";
    item->loadMethod = 0;
    scene.ctx().instantiateModel();
    EXPECT_EQ(item->loadMethod, 1.0f);
    EXPECT_NE(scene.controller(), nullptr);
}

// Each row spoils a copy of the test plane and names a log line that has to appear. Rows with
// built false must leave no trace of the model; rows with built true must still give a usable one.
// Either way the unspoilt model has to build afterwards in the same scene.
TEST(ModelInstantiation, BadModelFoldersFailCleanlyAndTheAppGoesOn) {
    // Keeps the first half of the bytes, so the file begins as a valid one and breaks off wherever
    // the middle falls.
    const auto truncate = [](const fs::path& file) {
        const std::string text = readFile(file);
        writeFile(file, text.substr(0, text.size() / 2));
    };
    const auto appendLines = [](const fs::path& file, const Lines& lines) {
        std::string text = readFile(file);
        for (const std::string& line : lines) text += line + "\n";
        writeFile(file, text);
    };
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool built;
        const char* logLine;  ///< a line the log must hold
    };
    const std::vector<Row> rows = {
        {"no params.txt", [](const fs::path& m) { fs::remove(m / "params.txt"); }, false, "no params.txt"},
        {"no meshes at all",
         [](const fs::path& m) {
             for (const char* mesh : {"body.ac", "fmodel.ac", "colbody.ac"}) fs::remove(m / "data" / mesh);
         },
         false, "the body did not load and there is no colbody"},
        {"truncated AC3D body, no colbody",
         [&](const fs::path& m) {
             // The collision body is removed as well, since the builder can otherwise go on
             // without a loaded body; the log text of the row above names both conditions.
             truncate(m / "data/body.ac");
             fs::remove(m / "data/colbody.ac");
         },
         false, "===============AC3D======="},
        {"hostile OBJ body, no colbody",
         [](const fs::path& m) {
             for (const char* mesh : {"body.ac", "colbody.ac"}) fs::remove(m / "data" / mesh);
             // Each line is malformed in its own way: 1e999 overflows a double, a vertex has two
             // coordinates, face index 4000000000 exceeds a signed 32-bit integer, -7 reaches back
             // past the first vertex, and the material name climbs out of the folder.
             writeFile(m / "data/body.obj", "v 1e999 nan x\nv 1 2\nf 1 2 4000000000\nf -7 0 3\nusemtl ../../x\n");
         },
         false, "instantiateModel exception"},
        {"garbage params.txt", [](const fs::path& m) { writeFile(m / "params.txt", std::string(4000, '\x01') + "\n"); },
         false, "verNumber not supported"},
        {"escaping template name: the model stands on its own lines",
         [](const fs::path& m) {
             std::string text = readFile(m / "params.txt");
             // Only the first line is replaced; the rest is kept from the first newline on. The
             // fixture's params.txt must contain a newline, because otherwise find returns npos
             // and substr throws.
             writeFile(m / "params.txt", "$../../outside ../x" + text.substr(text.find('\n')));
         },
         true, "template name refused"},
        {"100k junk lines",
         [&](const fs::path& m) { appendLines(m / "params.txt", Lines(100000, "junk ## $ 1e999 ..")); }, true,
         "Load time="},
        {"absurd counts and values",
         [&](const fs::path& m) {
             // 1e30 fits a float but no integer type, and 1e39 exceeds the float maximum of about
             // 3.4e38, so these values test both the parsing and any later conversion.
             appendLines(m / "params.txt", {"#begin params", "modelTransCapab 1e30", "modelMass 1e39",
                                            "breakPart0 x 1e30 -1e30 nan", "verNumber 1e38", "#end params"});
         },
         true, "Load time="},
        {"thirty thousand servo sections",
         [&](const fs::path& m) {
             Lines lines;
             for (int i = 0; i < 30000; ++i) {
                 const std::string name = "S" + std::to_string(i);
                 lines.insert(lines.end(),
                              {"#begin servo." + name, "inputName " + name, "inputType servo", "#end servo." + name});
             }
             appendLines(m / "params.txt", lines);
         },
         true, "only the first 256 are built"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModelScene scene;
        pf::Engine& engine = scene.engine();
        // The good model takes index 0 and the bad one becomes current, so the first
        // instantiateModel meets the spoilt folder and setting curModel to 0 later returns to the
        // intact one.
        const auto good = scene.addModel("good");
        const auto bad = scene.addModel("bad", row.change);
        // Counted after the scene is set up and before the build, so a root node left behind by a
        // failed build shows up as a difference.
        const std::size_t roots = engine.roots().size();
        const auto before = scene.fixture.outsideData();
        pf::LogCapture log;
        scene.ctx().instantiateModel();
        EXPECT_TRUE(log.contains(row.logLine));
        EXPECT_EQ(scene.fixture.outsideData(), before);  // nothing written, nothing deleted
        if (row.built) {
            ASSERT_NE(scene.controller(), nullptr);
            EXPECT_FALSE(scene.controller()->notReady);
        } else {
            // The row's own log line may come from an earlier stage such as mesh loading. This
            // second check shows that the build itself ended in the handled failure path.
            EXPECT_TRUE(log.contains("instantiateModel exception"));
            EXPECT_FALSE(scene.ctx().model);
            EXPECT_FALSE(scene.ctx().modelObject);
            EXPECT_FALSE(scene.ctx().mobj);
            EXPECT_EQ(engine.roots().size(), roots);  // no half-built model left behind
            EXPECT_EQ(engine.find("Model"), nullptr);
        }
        engine.runFrame(1.0f / 60.0f);
        // The app goes on: another model can be picked and is built.
        scene.ctx().curModel = 0;
        scene.ctx().instantiateModel();
        ASSERT_NE(scene.controller(), nullptr);
        EXPECT_EQ(scene.ctx().model->getComponent<ModelControl>()->modelDirName, "good");
        (void)good;
        (void)bad;
    }
}

// 3000 sections are offered and 256 are kept. The warning has to appear once for the kind, not
// once for each of the dropped sections, which would flood the log.
TEST(ModelInstantiation, ThousandsOfServoSectionsAreCappedPerKind) {
    ModelScene scene;
    scene.addModel("many", [](const fs::path& m) {
        std::string text = pf::FileIO::readText(m / "params.txt").value_or("");
        for (int i = 0; i < 3000; ++i)
            text += "#begin servo.S" + std::to_string(i) + "\ninputName Rx\ninputType receiver\n#end servo.S" +
                    std::to_string(i) + "\n";
        ASSERT_TRUE(pf::FileIO::writeText(m / "params.txt", text, pf::WriteMode::Replace));
    });
    pf::LogCapture log;
    scene.ctx().instantiateModel();
    ModelControl* mc = scene.controller();
    ASSERT_NE(mc, nullptr);
    ASSERT_TRUE(mc->servos);
    EXPECT_EQ(mc->servos->size(), ModelControl::kMaxSectionsPerKind);
    EXPECT_EQ(log.count("more than 256 servo sections"), 1);
    // The first sections by the parameters' own order are the ones kept.
    const auto names = mc->mParams.getComponentNames("servo");
    ASSERT_TRUE(names);
    // Comparing by position proves that the cap cuts off the tail of the list. Checking the size
    // alone would also accept an arbitrary selection of 256.
    for (std::size_t i = 0; i < mc->servos->size(); ++i) EXPECT_EQ((*mc->servos)[i]->name(), (*names)[i]);
}

// initController looks up a node by name and then the Controller on it. Each missing stage has its
// own message, and in both cases ctl stays null instead of the call failing.
TEST(ModelInstantiation, InputHubIsFoundOnController2) {
    struct Row {
        const char* what;
        bool node;
        bool hub;
        const char* logLine;
    };
    const std::vector<Row> rows = {
        {"no node", false, false, "Controller2 not found, Controller will not work!!!!"},
        {"node without hub", true, false, "Controller script not found in Controller2 object"},
        {"node with hub", true, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::ContextFixture fixture;
        // Stays null unless the row adds the component, so one comparison with ctl covers the
        // found and the not found cases.
        Controller* hub = nullptr;
        if (row.node) {
            pf::Node& node = fixture.engine().createNode("Controller2");
            if (row.hub) hub = &node.addComponent<Controller>();
        }
        pf::LogCapture log;
        fixture->initController();
        EXPECT_EQ(fixture->ctl.get(), hub);
        if (row.logLine != nullptr) {
            EXPECT_TRUE(log.contains(row.logLine));
        }
    }
}

}  // namespace
}  // namespace rcsim
