/*
 * Places each kind of field with Context::instantiateLandscape and checks which scene objects,
 * types and layers come out. FieldScene builds a fixture, loads the content and makes one field
 * current; a test may then swap in a made-up field, set the model kind or change a setting. All of
 * that has to happen before instantiateLandscape is called, because the call reads the context as
 * it stands. Results are read back from the context's own handles and from the engine by node
 * name, where a prefab's instance carries the suffix "(Clone)".
 */
#include "core/Context.h"
#include "core/GameItem.h"
#include "core/StartupFixture.h"
#include "model/ModelControl.h"
#include "platform/render/Material.h"
#include "platform/render/RenderWorld.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rcsim::Context;
using rcsim::GameItem;
using rcsim::ModelControl;
using rcsim::test::StartupFixture;

namespace {

/// The shipped catalogue and the start screen's templates, the field with that product id current.
class FieldScene {
public:
    // Selects the field by product id rather than by a fixed position, so the tests do not depend
    // on the order of the catalogue. The id has to be one that loadContent puts into landItems.
    explicit FieldScene(const std::string& fieldId) {
        Context& ctx = fixture.context();
        pf::Resources& resources = *fixture.engine().module<pf::Resources>();
        ctx.floorObject1 = resources.load<pf::Prefab>("landscapes/Common/Floor");
        // The decorations are numbered from zero by landObjectInd while these members count from
        // one: the rows with "landObjectInd 0" expect "HeliPad(Clone)", which is the prefab loaded
        // here.
        ctx.landscapeObject1 = resources.load<pf::Prefab>("landscapes/Common/HeliPad");
        ctx.landscapeObject2 = resources.load<pf::Prefab>("landscapes/Common/Cones");
        ctx.landscapeObject3 = resources.load<pf::Prefab>("landscapes/Common/Pylons");
        ctx.loadContent();
        // The loop runs to the end of the list, so if two items had the same id the later one
        // would become current. With no match curLandscape keeps its former value, and the
        // expectation below reports the wrong field.
        for (std::size_t i = 0; i < ctx.landItems.size(); ++i)
            if (ctx.landItems[i]->productIdentifier == fieldId) ctx.curLandscape = static_cast<int>(i);
        EXPECT_EQ(ctx.getLandGameItem(ctx.curLandscape)->productIdentifier, fieldId);
    }
    Context& ctx() { return fixture.context(); }
    pf::Node* find(const std::string& name) { return fixture.engine().find(name); }
    /// Makes current a field of these parameters whose scene object "Meadow" holds two hills (a
    /// photo landscape of a default field; no shipped field is one).
    std::shared_ptr<GameItem> useMadeUpField(std::vector<std::string> params) {
        pf::PrefabNode meadow;
        meadow.name = "Meadow";
        for (const char* hill : {"HillNorth", "HillSouth"}) {
            meadow.children.emplace_back();
            meadow.children.back().name = hill;
        }
        auto item = std::make_shared<GameItem>();
        item->paramLines = std::move(params);
        // The instance takes its name from the root node and not from the prefab's own name, which
        // is why the tests look for "Meadow(Clone)" and never for "made-up field".
        item->gobj = std::make_shared<pf::Prefab>("made-up field", std::move(meadow));
        ctx().landItems.push_back(item);
        // The item was just appended, so its index is the size less one. Appending leaves the
        // indices of the shipped fields as they were.
        ctx().curLandscape = static_cast<int>(ctx().landItems.size()) - 1;
        return item;
    }

    // Held by value, so each FieldScene starts with its own engine and context, and nothing placed
    // for one table row can be found by the next. It is ready before the constructor body runs,
    // which already uses it.
    StartupFixture fixture;
};

// Covers the choice as a table: the field's parameters and the model kind go in, the names of the
// nodes that must and must not exist come out. Listing the absent names matters as much as the
// present ones, since placing both the floor and the water would otherwise pass.
TEST(FieldInstantiation, ContentTypeAndModelKindChooseTheObjects) {
    struct Row {
        std::string field;                ///< product id of a shipped field; empty: a made-up field
        std::vector<std::string> params;  ///< the made-up field's parameters
        int kind;
        // Matters for convertibles, whose row changes sides with it: on "boattrack1" state 8 gives
        // the water objects, while on the made-up meadow state 4 gives the helicopter's
        // decoration.
        int transState;
        int lType;
        int gType;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        std::string landscape;  ///< name of the field's landscape object; empty: none
    };
    // The two made-up fields differ only in landBoatFlag, so any difference between their rows,
    // grass floor against common water, comes from that flag alone.
    const std::vector<std::string> meadow = {"conentType 3", "landBoatFlag 0", "landObjectInd 0"};
    const std::vector<std::string> lake = {"conentType 3", "landBoatFlag 1", "landObjectInd 0"};
    const std::vector<Row> rows = {
        // A default field: the floor, and the decoration of landObjectInd 0 for helicopters only.
        {"",
         meadow,
         ModelControl::M_PLANE,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"HillNorth", "GrassFloor"},
         {"ObjectsWater", "HeliPad(Clone)"},
         "Meadow(Clone)"},
        {"",
         meadow,
         ModelControl::M_HELI,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"GrassFloor", "HeliPad(Clone)"},
         {"ObjectsWater"},
         "Meadow(Clone)"},
        {"",
         meadow,
         ModelControl::M_TRANS,
         4,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"GrassFloor", "HeliPad(Clone)"},
         {},
         "Meadow(Clone)"},
        // A default field with water: the common water object, whatever the model.
        {"",
         lake,
         ModelControl::M_BOAT,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"ObjectsWater", "Water"},
         {"GrassFloor"},
         "Meadow(Clone)"},
        {"",
         lake,
         ModelControl::M_PLANE,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"},
         "Meadow(Clone)"},
        // The airfield is a custom field: its ground, sky, runway and buildings at their true places, no
        // landscape object for the camera to scale, no default floor and no decoration.
        {"airfield1",
         {},
         ModelControl::M_PLANE,
         0,
         Context::L_CUSTOM,
         Context::G_DEFAULT,
         {"Airfield(Clone)", "AirfieldGround", "Sky Dome", "Runway", "Hangar"},
         {"ObjectsWater", "ObjectsAir", "GrassFloor", "HeliPad(Clone)"},
         ""},
        {"airfield1",
         {},
         ModelControl::M_HELI,
         0,
         Context::L_CUSTOM,
         Context::G_DEFAULT,
         {"Airfield(Clone)", "Runway"},
         {"GrassFloor", "HeliPad(Clone)"},
         ""},
        // So is the harbour: its shore and pier, and its water for a boat as for any other model.
        {"harbour1",
         {},
         ModelControl::M_BOAT,
         0,
         Context::L_CUSTOM,
         Context::G_DEFAULT,
         {"Harbour(Clone)", "Shore", "Pier", "ObjectsWater", "Water", "Sky Dome"},
         {"ObjectsAir", "GrassFloor"},
         ""},
        {"harbour1",
         {},
         ModelControl::M_TRANS,
         0,
         Context::L_CUSTOM,
         Context::G_DEFAULT,
         {"Harbour(Clone)", "ObjectsAir", "Water"},
         {"ObjectsWater", "GrassFloor"},
         ""},
        // A boats track: its own water objects (the banks among them) for boats, cars and transformed
        // convertibles, else the floor.
        {"boattrack1",
         {},
         ModelControl::M_BOAT,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"ObjectsWater", "Buoy0", "BankNorth", "BankSouth"},
         {"GrassFloor"},
         ""},
        {"boattrack1",
         {},
         ModelControl::M_CAR,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"},
         ""},
        {"boattrack1",
         {},
         ModelControl::M_TRANS,
         8,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"},
         ""},
        {"boattrack1",
         {},
         ModelControl::M_HELI,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"GrassFloor"},
         {"ObjectsWater", "BankNorth"},
         ""},
        // The tile course: the object that carries its course world, for any model.
        {"tilecourse1",
         {},
         ModelControl::M_CAR,
         0,
         Context::L_BOATS_TRACK,
         Context::G_BALPOP2,
         {"TileManager(Clone)"},
         {"GrassFloor"},
         ""},
        {"tilecourse1",
         {},
         ModelControl::M_PLANE,
         0,
         Context::L_BOATS_TRACK,
         Context::G_BALPOP2,
         {"GrassFloor", "TileManager(Clone)"},
         {},
         ""},
        // A custom field: base objects, then air objects (the balloons of its game among them), or water
        // objects for a boat; no default floor.
        {"park1",
         {},
         ModelControl::M_PLANE,
         0,
         Context::L_CUSTOM,
         Context::G_BALPOP1,
         {"ParkBase(Clone)", "ObjectsAir", "Sky Dome", "Balloon1"},
         {"ObjectsWater", "GrassFloor"},
         ""},
        {"park1",
         {},
         ModelControl::M_BOAT,
         0,
         Context::L_CUSTOM,
         Context::G_BALPOP1,
         {"ParkBase(Clone)", "ObjectsWater", "PondWater"},
         {"ObjectsAir", "GrassFloor", "Balloon1"},
         ""},
    };
    for (const Row& row : rows) {
        // A made-up row still needs a shipped id to satisfy the constructor's check; "airfield1"
        // merely fills that place until useMadeUpField makes its own item current.
        FieldScene scene(row.field.empty() ? "airfield1" : row.field);
        if (row.field.empty()) scene.useMadeUpField(row.params);
        Context& ctx = scene.ctx();
        // Kind and transformation state are set before the field is placed, because they decide
        // between floor, air objects and water objects.
        ctx.mType = row.kind;
        ctx.modelTransState = row.transState;
        // Custom fields expect no "GrassFloor". Putting a floor into the scene first makes that
        // expectation stronger: it is not enough to add none, one that a screen left behind has to
        // be gone after the call too.
        if (row.lType == Context::L_CUSTOM) ctx.floorObject1->instantiate(scene.fixture.engine());  // a screen's floor

        ctx.instantiateLandscape();

        // Names the row in any failure below. For a made-up field the second parameter,
        // landBoatFlag, is shown, as that is what tells meadow from lake.
        SCOPED_TRACE((row.field.empty() ? row.params.at(1) : row.field) + " kind " + std::to_string(row.kind));
        EXPECT_EQ(ctx.lType, row.lType);
        EXPECT_EQ(ctx.gType, row.gType);
        for (const std::string& name : row.present) EXPECT_NE(scene.find(name), nullptr) << name;
        for (const std::string& name : row.absent) EXPECT_EQ(scene.find(name), nullptr) << name;
        // The handle gives null when the field has no landscape object, and null is compared as an
        // empty name, matching the rows whose landscape is "".
        pf::Node* land = ctx.landscape.get();
        EXPECT_EQ(land != nullptr ? land->name() : "", row.landscape) << "the landscape object";
        if (land != nullptr) {
            EXPECT_EQ(land->position(), pf::Vec3()) << "placed at the origin";
        }
        // A custom field brings its own sky, and the context has to point at that very node, not
        // at another dome.
        if (row.lType == Context::L_CUSTOM) {
            EXPECT_EQ(ctx.skyDome.get(), scene.find("Sky Dome"));
        }
    }
}

// The photo layer has to reach the children as well as the root, since the two hills are separate
// nodes, while the water placed along with them must not be moved to it.
TEST(FieldInstantiation, AFieldWithWaterPutsItsLandscapeOnThePhotoLayer) {
    FieldScene scene("airfield1");
    scene.useMadeUpField({"conentType 3", "landBoatFlag 1"});
    scene.ctx().instantiateLandscape();
    pf::Node* land = scene.ctx().landscape.get();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->name(), "Meadow(Clone)");
    EXPECT_EQ(land->layer(), ModelControl::LAYER_PHOTO_LANSCAPE);
    // Without this the loop below would pass on a landscape that had lost its hills.
    ASSERT_GT(land->childCount(), 0u);
    for (std::size_t i = 0; i < land->childCount(); ++i)
        EXPECT_EQ(land->child(i)->layer(), ModelControl::LAYER_PHOTO_LANSCAPE) << land->child(i)->name();
    EXPECT_EQ(scene.find("Water")->layer(), ModelControl::LAYER_WATER_COLLIDER) << "the water keeps its layer";
}

// Uses the airfield, which in the table above does place "Airfield(Clone)", so finding nothing
// here is the effect of demoMode 2 and not of an empty field.
TEST(FieldInstantiation, TheDemonstrationSettingPlacesNoField) {
    FieldScene scene("airfield1");
    scene.ctx().demoMode = 2;
    scene.ctx().instantiateLandscape();
    EXPECT_FALSE(scene.ctx().landscape);
    EXPECT_EQ(scene.find("Airfield(Clone)"), nullptr);
    EXPECT_EQ(scene.find("GrassFloor"), nullptr);
}

// Reads lType and gType back from items that have parameters but no scene object, so the types
// must be set even when there is no landscape to place.
TEST(FieldInstantiation, GameAndContentTypesComeFromTheParameters) {
    struct Row {
        std::vector<std::string> params;
        int lType;
        int gType;
    };
    // A negative gameType such as -3 ends as G_DEFAULT, whereas a missing conentType is not
    // replaced by a default: lType becomes -99999, the whole-number part of the value that stands
    // for an absent parameter.
    const std::vector<Row> rows = {
        {{"conentType 6", "gameType 2"}, Context::L_BOAT, Context::G_BALPOP2},
        {{"conentType 3", "gameType -3"}, Context::L_DEFAULT, Context::G_DEFAULT},
        {{"gameType 3"}, -99999, Context::G_SKILL},  // no content type
    };
    for (const Row& row : rows) {
        FieldScene scene("airfield1");
        Context& ctx = scene.ctx();
        auto item = std::make_shared<GameItem>();
        item->paramLines = row.params;
        item->showState = 1;
        ctx.landItems.push_back(item);
        ctx.curLandscape = static_cast<int>(ctx.landItems.size()) - 1;
        ctx.instantiateLandscape();
        EXPECT_EQ(ctx.lType, row.lType) << row.params.front();
        EXPECT_EQ(ctx.gType, row.gType) << row.params.front();
        // The L_DEFAULT row is left out because a default field may rightly get a floor, as the
        // first test shows.
        if (row.lType != Context::L_DEFAULT) {
            EXPECT_EQ(scene.find("GrassFloor"), nullptr) << "no floor or water";
        }
    }
}

// The made-up field has both a scene object and a sky material, so the test settles which one is
// used: the material becomes the skybox and "Meadow" is not instantiated at all.
TEST(FieldInstantiation, ASkyMaterialWinsOverTheSceneObject) {
    FieldScene scene("airfield1");
    Context& ctx = scene.ctx();
    std::shared_ptr<GameItem> field = scene.useMadeUpField({"conentType 3"});
    // Any material that loads will do here, as only its identity is compared; the assertion keeps
    // a failed load from turning the last check into null against null.
    auto sky = scene.fixture.engine().module<pf::Resources>()->load<pf::Material>("landscapes/Common/materials/water");
    ASSERT_NE(sky, nullptr);
    field->skyMat = sky;
    ctx.instantiateLandscape();
    EXPECT_FALSE(ctx.landscape);
    EXPECT_EQ(scene.find("Meadow(Clone)"), nullptr);
    EXPECT_EQ(scene.fixture.engine().module<pf::RenderWorld>()->settings().skybox, sky);
}

}  // namespace
