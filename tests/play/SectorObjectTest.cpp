/*
 * Builds sectors of a tile course and checks their layout, their water, the handover from one
 * sector to the next and the requests raised at the gates. A sector has three slots laid end to
 * end along x: entry gate, level, exit gate, with the scene objects under one container. To move,
 * the old sector gets loadNext or loadPrev set and is then passed to the new sector's load, which
 * takes over the gate they share. Destroyed nodes are looked for only after a frame has run.
 */
#include "play/SectorObject.h"

#include "play/CourseFixture.h"
#include "play/GateControl.h"
#include "play/TileObject.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/res/Prefab.h"
#include "platform/res/Resources.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::CourseFixture;
using test::expectNear;

constexpr float kTol = CourseFixture::kTolerance;

/// The scene object of a slot's first resource tile (a composite's own handle names only its last lookup).
pf::Node* leafNode(const std::shared_ptr<TileObject>& tile) {
    return tile->getAllTileObjects().front()->tile.get();
}

// Returns 0 when the sector was built and kNotBuilt when not, with the reason in sector.error().
// The level number completes the text's name, so 2 reads CustomLevel2. Without prev the sector
// starts at the position given to its constructor.
float loadLevel(SectorObject& sector, int level, SectorObject* prev = nullptr, const pf::Handle<pf::Node>& water = {}) {
    return sector.load(CourseFixture::kTiles, "LR-", "CustomLevel", level, prev, water);
}

TEST(SectorObject, FirstSectorChainsGateLevelGateAndSetsTheBars) {
    CourseFixture course;
    SectorObject sector(3, -1.25f, 0);
    ASSERT_EQ(loadLevel(sector, 1), 0) << sector.error();
    EXPECT_EQ(sector.levelInd, 1);
    EXPECT_TRUE(sector.last) << "there is no CustomLevel2";
    ASSERT_TRUE(sector.to[0] && sector.to[1] && sector.to[2]);
    expectNear(sector.to[0]->getWorldPos(), {3, -1.25f, 0});
    expectNear(sector.to[1]->getEntryPos(), sector.to[0]->getExitPos());
    expectNear(sector.to[2]->getEntryPos(), sector.to[1]->getExitPos());
    // The start is the middle of the entry gate: 10 to its exit, 40 for two level tiles of 20, and
    // 20 for the exit gate, which ends at x = 73.
    expectNear(sector.to[2]->getExitPos(), {3 + 10 + 40 + 20, -1.25f, 0});
    for (const auto& tile : sector.to)
        for (TileObject* leaf : tile->getAllTileObjects()) EXPECT_EQ(leaf->tile->parent(), sector.allTiles.get());
    EXPECT_EQ(sector.allTiles->name(), "Tiles");

    ASSERT_TRUE(sector.gate0 && sector.gate2);
    ASSERT_TRUE(sector.gc0 && sector.gc2);
    // Entry gate: the way back shut (L up), the way in open (R lowered); exit gate the other way round.
    EXPECT_NEAR(sector.gc0->lGate->position().y, sector.gate0->position().y + 2, kTol);
    // A lowered bar is compared by its local height, a shut one by its world height, 2 above its
    // gate.
    EXPECT_NEAR(sector.gc0->rGate->localPosition().y, GateControl::kOpenBarHeight, kTol);
    EXPECT_NEAR(sector.gc2->rGate->position().y, sector.gate2->position().y + 2, kTol);
    EXPECT_NEAR(sector.gc2->lGate->localPosition().y, GateControl::kOpenBarHeight, kTol);
}

TEST(SectorObject, MergesTheWaterSurfacesIntoTheWaterObject) {
    CourseFixture course;
    const auto templ = course.engine().module<pf::Resources>()->load<pf::Prefab>("course/Tiles/WaterTemplate");
    ASSERT_NE(templ, nullptr);
    pf::Node& water = templ->instantiate(course.engine());
    water.setPosition({0, -1.25f, 0});
    // Switched off beforehand, so that finding it active after the load shows that load turned it
    // on.
    water.setActive(false);
    SectorObject sector(3, -1.25f, 0);
    ASSERT_EQ(loadLevel(sector, 1, nullptr, water.handle()), 0) << sector.error();
    EXPECT_TRUE(water.activeSelf());
    const std::shared_ptr<pf::Mesh>& merged = water.getComponent<pf::MeshFilter>()->sharedMesh();
    ASSERT_NE(merged, nullptr);
    const pf::Node& surface = *leafNode(sector.to[0])->find("Tile/WaterSurface");
    const std::size_t one = surface.getComponent<pf::MeshFilter>()->sharedMesh()->vertices().size();
    EXPECT_GT(one, 0u);
    EXPECT_EQ(merged->vertices().size(), 4 * one) << "the surfaces of the four tiles";
    // The merged surface lies where the tile surfaces were: the water object stands at the start height.
    const pf::Bounds bounds = merged->bounds();
    // The merged vertices are relative to the water object at y = -1.25, hence the offset. That
    // object stands at x = 0, so the x bounds below can be read as world values: -7 to 73, four
    // tiles of 20.
    EXPECT_NEAR(bounds.center.y - 1.25f, surface.position().y, 1e-3f);
    EXPECT_NEAR(bounds.min().x, 3 - 10, 1e-3f);
    EXPECT_NEAR(bounds.max().x, 3 + 70, 1e-3f);
    // The tiles' own surfaces must stop drawing, or the same water would be drawn twice.
    for (const auto& tile : sector.to)
        for (TileObject* leaf : tile->getAllTileObjects())
            EXPECT_FALSE(leaf->tile->find("Tile/WaterSurface")->getComponent<pf::MeshRenderer>()->enabled());
    // The container stays at the origin; the start position is carried by the tiles themselves.
    expectNear(sector.allTiles->position(), {0, 0, 0});
}

TEST(SectorObject, MovingOnReusesTheExitGateAndDropsTheOldSector) {
    CourseFixture course;
    // One level tile instead of two, so the tile count tells the sectors apart. The text's
    // existence is also what keeps the first sector from being the last.
    course.writeText("CustomLevel2", "LR-Hor1\n");
    SectorObject first(0, 0, 0);
    ASSERT_EQ(loadLevel(first, 1), 0);
    EXPECT_FALSE(first.last);
    course.frame();
    EXPECT_EQ(course.tileNodes(), 4);
    const std::shared_ptr<TileObject> oldExit = first.to[2];
    const pf::Vec3 exitAt = oldExit->getWorldPos();

    // Must be set before the load: it tells the new sector which gate of the old one to take. With
    // loadNext the old exit gate becomes slot 0, with loadPrev the old entry gate becomes slot 2.
    first.loadNext = true;
    // No start position is given, as the reused gate fixes where the chain begins.
    SectorObject second;
    ASSERT_EQ(loadLevel(second, 2, &first), 0) << second.error();
    EXPECT_TRUE(second.last);
    EXPECT_EQ(second.to[0], oldExit);
    expectNear(second.to[0]->getWorldPos(), exitAt);
    expectNear(second.to[1]->getEntryPos(), oldExit->getExitPos());
    course.frame();
    EXPECT_FALSE(first.allTiles) << "the old container is destroyed";
    ASSERT_NE(leafNode(oldExit), nullptr) << "the reused gate tile lives on in the new container";
    EXPECT_EQ(leafNode(oldExit)->parent(), second.allTiles.get());
    // The reused gate, one level tile and a new exit gate.
    EXPECT_EQ(course.tileNodes(), 3);

    // And back: the old entry gate becomes the exit gate, the chain ending where it begins.
    second.loadPrev = true;
    SectorObject back;
    ASSERT_EQ(loadLevel(back, 1, &second), 0) << back.error();
    EXPECT_EQ(back.to[2], oldExit);
    expectNear(back.to[1]->getExitPos(), oldExit->getEntryPos());
    expectNear(back.to[0]->getExitPos(), back.to[1]->getEntryPos());
    course.frame();
    EXPECT_EQ(course.tileNodes(), 4);
}

// A load that fails must undo its own work and leave the old sector usable, including the gate the
// two would have shared.
TEST(SectorObject, AFailedSectorDestroysWhatItBuilt) {
    struct Row {
        const char* what;
        const char* level2;
        const char* reason;
    };
    // The rows fail at different points: after two level tiles that can be found, at the exit
    // gate's text, and at a level whose text would lead back into itself.
    const std::vector<Row> rows = {
        {"a level tile that fails half-way", "LR-Hor1\nLR-Hor1\nLR-Nowhere\n", "tile not found"},
        {"a missing exit gate", "RGate=LR-CustomNoGate\nLR-Hor1\n", "text missing"},
        {"a level that names itself", "LR-Hor1\nLR-CustomLevel2\n", "names itself"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh course for each row, so neither the level text nor the nodes of one row reach
        // the next.
        CourseFixture course;
        course.writeText("CustomLevel2", row.level2);
        SectorObject first(0, 0, 0);
        ASSERT_EQ(loadLevel(first, 1), 0);
        course.frame();
        const int before = course.tileNodes();
        first.loadNext = true;
        SectorObject next;
        EXPECT_FLOAT_EQ(loadLevel(next, 2, &first), SectorObject::kNotBuilt);
        EXPECT_NE(next.error().find(row.reason), std::string::npos) << next.error();
        EXPECT_NE(next.error().find("level 2"), std::string::npos) << next.error();
        course.frame();
        EXPECT_EQ(course.tileNodes(), before) << "only the old sector's tiles remain";
        EXPECT_FALSE(next.allTiles);
        EXPECT_TRUE(first.allTiles) << "the old sector stays in place";
        // The shared gate must still exist and still hang under the old container, or the old
        // sector would lose its exit.
        ASSERT_NE(leafNode(first.to[2]), nullptr);
        EXPECT_EQ(leafNode(first.to[2])->parent(), first.allTiles.get());
    }
}

TEST(SectorObject, AFailedFirstSectorLeavesNothing) {
    CourseFixture course;
    course.writeText("CustomLevel1", "LGate=LR-Missing\nLR-Hor1\n");
    SectorObject sector(0, 0, 0);
    EXPECT_FLOAT_EQ(loadLevel(sector, 1), SectorObject::kNotBuilt);
    EXPECT_NE(sector.error().find("LR-Missing"), std::string::npos) << sector.error();
    course.frame();
    EXPECT_EQ(course.tileNodes(), 0);
    // With no old sector to keep, the container itself must be gone too, not just its tiles.
    EXPECT_EQ(course.engine().find("Tiles"), nullptr);
}

// The water object tells the sector which tile is current: update finds the slot it belongs to and
// then reads that slot's gate. Crossings are set by hand on the gate control, where flagPos 2
// stands for a crossing toward +x and 1 for one against it.
TEST(SectorObject, GateCrossingsBecomeRequests) {
    CourseFixture course;
    SectorObject sector(0, 0, 0);
    ASSERT_EQ(loadLevel(sector, 1), 0);
    course.frame();
    const auto waterOf = [](const std::shared_ptr<TileObject>& tile) {
        return pf::Handle<pf::Node>(leafNode(tile)->find("Tile/Water"));
    };
    // On the exit gate, a crossing toward +x asks to move on.
    sector.setWaterObject(waterOf(sector.to[2]));
    sector.gc2->triggerCount = 1;
    sector.gc2->flagPos = 2;
    sector.update();
    EXPECT_EQ(sector.curInd, 2);
    EXPECT_TRUE(sector.loadNext);
    EXPECT_EQ(sector.gc2->getGateState(), 0) << "read and cleared";
    // Back on the level tile the request is withdrawn.
    sector.setWaterObject(waterOf(sector.to[1]));
    sector.update();
    EXPECT_EQ(sector.curInd, 1);
    EXPECT_FALSE(sector.loadNext);
    // On the entry gate, a crossing against the course asks to move back; one along it does nothing.
    sector.setWaterObject(waterOf(sector.to[0]));
    sector.gc0->triggerCount = 1;
    sector.gc0->flagPos = 2;
    sector.update();
    EXPECT_FALSE(sector.loadPrev);
    // The count is set again because the update before has already used up the first crossing.
    sector.gc0->triggerCount = 1;
    sector.gc0->flagPos = 1;
    sector.update();
    EXPECT_TRUE(sector.loadPrev);
    // Without a water object the current tile stays.
    sector.setWaterObject({});
    // The handle is empty now, so curInd keeps the 0 it got from the entry gate.
    sector.update();
    EXPECT_EQ(sector.curInd, 0);
    ASSERT_TRUE(sector.curentTile);
}

TEST(SectorObject, ExitBarLowersOnceAndSpinsOnRequest) {
    CourseFixture course;
    SectorObject sector(0, 0, 0);
    ASSERT_EQ(loadLevel(sector, 1), 0);
    course.frame();
    sector.setWaterObject(pf::Handle<pf::Node>(leafNode(sector.to[1])->find("Tile/Water")));
    pf::Node& bar = *sector.gc2->rGate;
    // Read while the bar is still shut, to show below that opening really moved it.
    const float closedY = bar.localPosition().y;
    sector.openRGate();
    // The request only sets the flag to 1; the bar moves in the next update, which sets it to 2.
    EXPECT_FLOAT_EQ(sector.rGateFlag, 1);
    sector.update();
    EXPECT_FLOAT_EQ(sector.rGateFlag, 2);
    EXPECT_NEAR(bar.localPosition().y, GateControl::kOpenBarHeight, kTol);
    EXPECT_NE(closedY, GateControl::kOpenBarHeight);
    sector.rotateRGate(90);
    // Read after the request and before the update, so the difference below comes from update
    // alone.
    const pf::Quat before = bar.localRotation();
    sector.update();
    EXPECT_NE(bar.localRotation().x, before.x) << "spins about its own x axis";
}

}  // namespace
}  // namespace rcsim
