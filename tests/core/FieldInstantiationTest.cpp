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
    explicit FieldScene(const std::string& fieldId) {
        Context& ctx = fixture.context();
        pf::Resources& resources = *fixture.engine().module<pf::Resources>();
        ctx.floorObject1 = resources.load<pf::Prefab>("landscapes/Common/Floor");
        ctx.landscapeObject1 = resources.load<pf::Prefab>("landscapes/Common/HeliPad");
        ctx.landscapeObject2 = resources.load<pf::Prefab>("landscapes/Common/Cones");
        ctx.landscapeObject3 = resources.load<pf::Prefab>("landscapes/Common/Pylons");
        ctx.loadContent();
        for (std::size_t i = 0; i < ctx.landItems.size(); ++i)
            if (ctx.landItems[i]->productIdentifier == fieldId) ctx.curLandscape = static_cast<int>(i);
        EXPECT_EQ(ctx.getLandGameItem(ctx.curLandscape)->productIdentifier, fieldId);
    }
    Context& ctx() { return fixture.context(); }
    pf::Node* find(const std::string& name) { return fixture.engine().find(name); }

    StartupFixture fixture;
};

TEST(FieldInstantiation, ContentTypeAndModelKindChooseTheObjects) {
    struct Row {
        std::string field;
        int kind;
        int transState;
        int lType;
        int gType;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Row> rows = {
        // A default field: the floor, and the decoration of landObjectInd 0 for helicopters only.
        {"airfield1",
         ModelControl::M_PLANE,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"Airfield(Clone)", "Runway", "GrassFloor"},
         {"ObjectsWater", "HeliPad(Clone)"}},
        {"airfield1",
         ModelControl::M_HELI,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"GrassFloor", "HeliPad(Clone)"},
         {"ObjectsWater"}},
        {"airfield1",
         ModelControl::M_TRANS,
         4,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"GrassFloor", "HeliPad(Clone)"},
         {}},
        // A default field with water: the common water object, whatever the model.
        {"harbour1",
         ModelControl::M_BOAT,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"Harbour(Clone)", "ObjectsWater", "Water"},
         {"GrassFloor"}},
        {"harbour1",
         ModelControl::M_PLANE,
         0,
         Context::L_DEFAULT,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"}},
        // A boats track: its own water objects for boats, cars and transformed convertibles, else the floor.
        {"boattrack1",
         ModelControl::M_BOAT,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"BoatTrack(Clone)", "ObjectsWater", "Buoy0"},
         {"GrassFloor"}},
        {"boattrack1",
         ModelControl::M_CAR,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"}},
        {"boattrack1",
         ModelControl::M_TRANS,
         8,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"ObjectsWater"},
         {"GrassFloor"}},
        {"boattrack1",
         ModelControl::M_HELI,
         0,
         Context::L_BOATS_TRACK,
         Context::G_DEFAULT,
         {"GrassFloor"},
         {"ObjectsWater"}},
        // The tile course: the object that carries its course world, for any model.
        {"tilecourse1",
         ModelControl::M_CAR,
         0,
         Context::L_BOATS_TRACK,
         Context::G_BALPOP2,
         {"TileManager(Clone)"},
         {"GrassFloor"}},
        {"tilecourse1",
         ModelControl::M_PLANE,
         0,
         Context::L_BOATS_TRACK,
         Context::G_BALPOP2,
         {"GrassFloor", "TileManager(Clone)"},
         {}},
        // A custom field: base objects, then air objects (the balloons of its game among them), or water
        // objects for a boat; no default floor.
        {"park1",
         ModelControl::M_PLANE,
         0,
         Context::L_CUSTOM,
         Context::G_BALPOP1,
         {"ParkBase(Clone)", "ObjectsAir", "Sky Dome", "Balloon1"},
         {"ObjectsWater", "GrassFloor"}},
        {"park1",
         ModelControl::M_BOAT,
         0,
         Context::L_CUSTOM,
         Context::G_BALPOP1,
         {"ParkBase(Clone)", "ObjectsWater", "PondWater"},
         {"ObjectsAir", "GrassFloor", "Balloon1"}},
    };
    for (const Row& row : rows) {
        FieldScene scene(row.field);
        Context& ctx = scene.ctx();
        ctx.mType = row.kind;
        ctx.modelTransState = row.transState;
        if (row.lType == Context::L_CUSTOM) ctx.floorObject1->instantiate(scene.fixture.engine());  // a screen's floor

        ctx.instantiateLandscape();

        SCOPED_TRACE(row.field + " kind " + std::to_string(row.kind));
        EXPECT_EQ(ctx.lType, row.lType);
        EXPECT_EQ(ctx.gType, row.gType);
        for (const std::string& name : row.present) EXPECT_NE(scene.find(name), nullptr) << name;
        for (const std::string& name : row.absent) EXPECT_EQ(scene.find(name), nullptr) << name;
        if (pf::Node* land = ctx.landscape.get()) {
            EXPECT_EQ(land->position(), pf::Vec3()) << "placed at the origin";
        }
        if (row.lType == Context::L_CUSTOM) {
            EXPECT_EQ(ctx.skyDome.get(), scene.find("Sky Dome"));
        }
    }
}

TEST(FieldInstantiation, AFieldWithWaterPutsItsLandscapeOnThePhotoLayer) {
    FieldScene scene("harbour1");
    scene.ctx().instantiateLandscape();
    pf::Node* land = scene.ctx().landscape.get();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->name(), "Harbour(Clone)");
    EXPECT_EQ(land->layer(), ModelControl::LAYER_PHOTO_LANSCAPE);
    ASSERT_GT(land->childCount(), 0u);
    for (std::size_t i = 0; i < land->childCount(); ++i)
        EXPECT_EQ(land->child(i)->layer(), ModelControl::LAYER_PHOTO_LANSCAPE) << land->child(i)->name();
    EXPECT_EQ(scene.find("Water")->layer(), ModelControl::LAYER_WATER_COLLIDER) << "the water keeps its layer";
}

TEST(FieldInstantiation, TheDemonstrationSettingPlacesNoField) {
    FieldScene scene("airfield1");
    scene.ctx().demoMode = 2;
    scene.ctx().instantiateLandscape();
    EXPECT_FALSE(scene.ctx().landscape);
    EXPECT_EQ(scene.find("Airfield(Clone)"), nullptr);
    EXPECT_EQ(scene.find("GrassFloor"), nullptr);
}

TEST(FieldInstantiation, GameAndContentTypesComeFromTheParameters) {
    struct Row {
        std::vector<std::string> params;
        int lType;
        int gType;
    };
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
        if (row.lType != Context::L_DEFAULT) {
            EXPECT_EQ(scene.find("GrassFloor"), nullptr) << "no floor or water";
        }
    }
}

TEST(FieldInstantiation, ASkyMaterialWinsOverTheSceneObject) {
    FieldScene scene("airfield1");
    Context& ctx = scene.ctx();
    std::shared_ptr<GameItem> airfield = ctx.getLandGameItem(ctx.curLandscape);
    auto sky = scene.fixture.engine().module<pf::Resources>()->load<pf::Material>("landscapes/Common/materials/water");
    ASSERT_NE(sky, nullptr);
    airfield->skyMat = sky;
    ctx.instantiateLandscape();
    EXPECT_FALSE(ctx.landscape);
    EXPECT_EQ(scene.find("Airfield(Clone)"), nullptr);
    EXPECT_EQ(scene.fixture.engine().module<pf::RenderWorld>()->settings().skybox, sky);
}

}  // namespace
