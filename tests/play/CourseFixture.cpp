/*
 * Builds a small boat course out of generated text files and runs it in a headless engine, so that
 * course tests need no shipped content. Tile prefabs are assembled as JSON strings around one
 * shared cube mesh and written to a temporary folder, which is then given to the engine as its
 * resources root. Tests start the world, place the body node with moveModel and step frames;
 * moveModel sets the water object directly in the game context, from the floor found under the
 * point. Tiles are recognised in the scene purely by node name.
 */
#include "play/CourseFixture.h"

#include "core/CoreComponents.h"
#include "core/GameContext.h"
#include "model/ModelControl.h"
#include "play/WorldControl.h"

#include "platform/math/Bounds.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/PlatformComponents.h"
#include "platform/res/Resources.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace rcsim::test {

namespace {

// A cube with 1 m edges centred on the origin, so a node's scale is its size in metres and its
// position is its middle.
constexpr std::string_view kCube = R"(o cube
v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
f 1 3 2
f 1 4 3
f 5 6 7
f 5 7 8
f 1 2 6
f 1 6 5
f 4 7 3
f 4 8 7
f 2 3 7
f 2 7 6
f 1 5 8
f 1 8 4
)";

// The arguments are pasted in as raw JSON: position and scale are bare number lists without
// brackets, and extra must bring its own leading comma.
std::string box(std::string_view name, std::string_view material, std::string_view position, std::string_view scale,
                std::string_view extra = "") {
    return R"({"name": ")" + std::string(name) + R"(", "mesh": "meshes/box", "materials": ["mats/)" +
           std::string(material) + R"("], "position": [)" + std::string(position) + R"(], "scale": [)" +
           std::string(scale) + "]" + std::string(extra) + "}";
}

// Sizes are those before the tile is scaled: the 10 m floor here becomes the 20 m square in the
// world. moveModel looks up "Tile/Floor1x1sq" and "Tile/Water", so these names and their nesting
// must stay.
std::string tileJson(std::string_view file, bool withFloor, bool gate) {
    std::string parts;
    if (withFloor)
        parts += box("Floor1x1sq", "floor", "0, -0.1, 0", "10, 0.2, 10",
                     R"(, "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}])") +
                 ",";
    parts += box("Wall", "default", "0, 0.5, 4.9", "10, 1, 0.2",
                 R"(, "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1], "isTrigger": true}}])");
    // The volume is 1 m deep with its top at y = 0 (-0.5 + 0.5), level with the top of the floor
    // (-0.1 + 0.1).
    parts += R"(, {"name": "Water", "layer": 15, "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [10, 1, 10], "isTrigger": true}},
        {"type": "FluidVolume", "fields": {"density": 1000}}]},)";
    parts += box("WaterSurface", "water", "0, -0.05, 0", "10, 0.01, 10");
    // Without a gate the string stays empty, which still leaves a valid, empty "children" array.
    std::string objects =
        gate ? box("LGate", "floor", "-4, 1, 0", "0.2, 1, 10") + "," + box("RGate", "floor", "4, 1, 0", "0.2, 1, 10")
             : "";
    return R"({"name": ")" + std::string(file) + R"(",)" +
           (gate ? R"( "components": [{"type": "GateControl"}],)" : "") + R"( "children": [
        {"name": "Tile", "children": [)" +
           parts + R"(]},
        {"name": "TileObjects", "children": [)" +
           objects + "]}]}";
}

bool isTileName(const std::string& name) {
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    // "007_LR-Hor1" has three digits and then an underscore, so it counts; "07_x" has too few
    // digits, and "007" ends before an underscore.
    return digits >= 3 && digits < name.size() && name[digits] == '_';
}

}  // namespace

void expectNear(const pf::Vec3& actual, const pf::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, CourseFixture::kTolerance);
    EXPECT_NEAR(actual.y, expected.y, CourseFixture::kTolerance);
    EXPECT_NEAR(actual.z, expected.z, CourseFixture::kTolerance);
}

CourseFixture::CourseFixture() {
    dir_.write("meshes/box.obj", kCube);
    dir_.write("mats/floor.mat", R"({"shader": "Standard", "name": "Floor"})");
    dir_.write("mats/default.mat", R"({"shader": "Standard", "name": "Default-Material"})");
    dir_.write("mats/water.mat", R"({"shader": "Standard", "name": "Water"})");
    dir_.write("Common/WallMaterials/WallMaterial.mat", R"({"shader": "Standard", "name": "WallMaterial"})");
    dir_.write(std::string(kTiles) + "/WaterTemplate.prefab",
               R"({"name": "WaterTemplate", "mesh": "meshes/box", "materials": ["mats/water"]})");
    writeTile("Hor1");
    writeGate("Gate1");
    writeText("CustomLevel1", "LR-Hor1\nLR-Hor1\n");
    writeText("CustomGateL", "LR-Gate1\n");
    writeText("CustomGateR", "LR-Gate1\n");
    makeEngine(dir_.path(), "course");
}

// The write helpers still write to the temporary folder, so they add nothing to the resources
// given here.
CourseFixture::CourseFixture(const std::filesystem::path& resources, const std::string& fieldPath) {
    makeEngine(resources, fieldPath);
}

CourseFixture::~CourseFixture() {
    // The engine goes first, while the field item and the temporary folder still exist. The
    // Context values below are static and would otherwise carry over into the next test.
    engine_.reset();
    Context::debugFlag = false;
    Context::mTYPE = 0;
}

void CourseFixture::makeEngine(const std::filesystem::path& resources, const std::string& fieldPath) {
    engine_ = std::make_unique<pf::Engine>();
    engine_->setHeadless(true);
    engine_->addModule<pf::PhysicsWorld>();
    engine_->addModule<pf::RenderWorld>();
    auto& shipped = engine_->addModule<pf::Resources>(resources);
    pf::registerPlatformComponents(shipped.components());
    pf::registerPhysicsComponents(shipped.components());
    registerCoreComponents(shipped.components());
    ctx_ = &engine_->createNode("Context").addComponent<Context>();
    ctx_->gx = std::make_unique<GameContext>();
    ctx_->mType = ModelControl::M_BOAT;
    field_ = std::make_shared<GameItem>();
    field_->path = fieldPath;
    field_->type = 2;
    ctx_->landItems = {field_};
    ctx_->curLandscape = 0;
    body_ = &engine_->createNode("body");
    ctx_->mobj = body_->handle();
}

// A tile written without a floor is passed over by moveModel, so its water is never reported.
void CourseFixture::writeTile(std::string_view file, bool withFloor) {
    dir_.write(std::string(kTiles) + "/" + std::string(file) + ".prefab", tileJson(file, withFloor, false));
}

void CourseFixture::writeGate(std::string_view file) {
    dir_.write(std::string(kTiles) + "/" + std::string(file) + ".prefab", tileJson(file, true, true));
}

void CourseFixture::writeText(std::string_view file, std::string_view content) {
    dir_.write(std::string(kTiles) + "/" + std::string(file) + ".txt", content);
}

WorldControl& CourseFixture::startWorld() {
    auto& world = engine_->createNode("TileManager").addComponent<WorldControl>();
    frame();
    return world;
}

// Only x and z decide, and the comparisons are strict: for a floor from -10 to 10, x = 9.9 is over
// it and x = 10 is not. Off all floors the handle stays empty, which clears the previous water. No
// frame is run here.
void CourseFixture::moveModel(const pf::Vec3& position) {
    body_->setPosition(position);
    pf::Handle<pf::Node> water;
    const std::function<void(pf::Node&)> visit = [&](pf::Node& node) {
        if (isTileName(node.name()) && !node.isDestroying())
            if (const pf::Node* floor = node.find("Tile/Floor1x1sq")) {
                const pf::Bounds bounds = floor->getComponent<pf::MeshRenderer>()->worldBounds();
                const bool over = position.x > bounds.min().x && position.x < bounds.max().x &&
                                  position.z > bounds.min().z && position.z < bounds.max().z;
                if (over) water = pf::Handle<pf::Node>(node.find("Tile/Water"));
            }
        for (std::size_t i = 0; i < node.childCount(); ++i) visit(*node.child(i));
    };
    for (pf::Node* root : engine_->roots()) visit(*root);
    ctx_->gx->watObject = water;
}

void CourseFixture::frame() {
    engine_->runFrame(1.0f / 60.0f);
}

int CourseFixture::tileNodes() const {
    int count = 0;
    const std::function<void(const pf::Node&)> visit = [&](const pf::Node& node) {
        if (isTileName(node.name()) && !node.isDestroying()) ++count;
        for (std::size_t i = 0; i < node.childCount(); ++i) visit(*node.child(i));
    };
    for (const pf::Node* root : engine_->roots()) visit(*root);
    return count;
}

}  // namespace rcsim::test
