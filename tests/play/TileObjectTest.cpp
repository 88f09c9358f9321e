/*
 * Tests course tiles from their text name to their removal from the scene. A name gives a tile its
 * kind, and the kind gives the edges it is entered and left by; load() then instantiates a
 * resource, or for a composite reads a text and loads the tiles it lists, nested ones included.
 * Loaded tiles are chained by placing one's entry edge on another's exit edge. The tests also
 * cover refused loads, the preparation of walls and gates, and Destroy(), whose effect on the
 * scene is read after a further frame.
 */
#include "play/TileObject.h"

#include "play/CourseFixture.h"

#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::CourseFixture;
using test::expectNear;

constexpr float kTol = CourseFixture::kTolerance;

// A line is split at single blanks into a name and a step height. Two blanks leave an empty second
// part, so "LR-Ramp  0.5" has step 0, as do a word and the huge 1e30. The parts are judged
// separately: "LR- 3" loses its name but keeps its step of 3.
TEST(TileObject, ParsesTileNames) {
    struct Row {
        const char* line;
        std::string name;
        std::string filename;
        int type;
        float stepY;
        float camMode;
        bool composite;
    };
    const std::vector<Row> rows = {
        {"LR-Hor1", "LR-Hor1", "Hor1", TileObject::LR, 0, 0, false},
        {"  DU-Hor1\t", "DU-Hor1", "Hor1", TileObject::DU, 0, 0, false},
        // FILE longer than six characters containing "Custom" is a composite; "Custom" alone is not.
        {"LR-CustomLevel3", "LR-CustomLevel3", "CustomLevel3", TileObject::LR, 0, 0, true},
        {"LR-Custom", "LR-Custom", "Custom", TileObject::LR, 0, 0, false},
        // The camera flag is found whatever the case and stays part of the name.
        {"RD-Turn&c1", "RD-Turn&c1", "Turn&c1", TileObject::RD, 0, 1, false},
        {"LR-Ramp 0.5", "LR-Ramp", "Ramp", TileObject::LR, 0.5f, 0, false},
        {"LR-Ramp  0.5", "LR-Ramp", "Ramp", TileObject::LR, 0, 0, false},
        {"LR-Ramp up", "LR-Ramp", "Ramp", TileObject::LR, 0, 0, false},
        {"LR-Ramp 1e30", "LR-Ramp", "Ramp", TileObject::LR, 0, 0, false},
        {"RU-SECorner1 -2", "RU-SECorner1", "SECorner1", TileObject::RU, -2, 0, false},
        // Too short, a whole line or its first part: "BD_none".
        {"", "BD_none", "none", TileObject::BAD, 0, 0, false},
        {"LR", "BD_none", "none", TileObject::BAD, 0, 0, false},
        {"LR- 3", "BD_none", "none", TileObject::BAD, 3, 0, false},
        // An unknown code is a BAD tile that still loads its FILE.
        {"XY-Thing", "XY-Thing", "Thing", TileObject::BAD, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const TileObject tile(row.line);
        EXPECT_EQ(tile.name, row.name);
        EXPECT_EQ(tile.filename, row.filename);
        EXPECT_EQ(tile.type, row.type);
        EXPECT_FLOAT_EQ(tile.stepY, row.stepY);
        EXPECT_FLOAT_EQ(tile.camMode, row.camMode);
        EXPECT_EQ(tile.namesComposite(), row.composite);
    }
}

// Edges are numbered 0 for +z, 1 for +x, 2 for -z and 3 for -x. The followers of a kind are those
// entered through the edge opposite its exit: LR leaves by 1, so LR, RU and RD, all entered by 3,
// can come next. The axis of an edge runs along it: x for edges 0 and 2, z for 1 and 3.
TEST(TileObject, KindTableGivesEdgesAxesAndFollowers) {
    struct Row {
        const char* code;
        int entry;
        int exit;
        float direction;
        std::array<int, 3> next;
        int run;
        pf::Vec3 entryAxis;
        pf::Vec3 exitAxis;
        std::string defaultName;
    };
    using T = TileObject;
    const pf::Vec3 x(1, 0, 0), z(0, 0, 1);
    const std::vector<Row> rows = {
        {"DU", 2, 0, 1, {T::DU, T::UR, T::UL}, T::VER, x, x, "DU-Ver1"},
        {"UD", 0, 2, -1, {T::UD, T::DR, T::DL}, T::VER, x, x, "UD-Ver1"},
        {"LR", 3, 1, 1, {T::LR, T::RU, T::RD}, T::HOR, z, z, "LR-Hor1"},
        {"RL", 1, 3, -1, {T::RL, T::LU, T::LD}, T::HOR, z, z, "RL-Hor1"},
        {"UR", 2, 1, 1, {T::LR, T::RU, T::RD}, T::BAD1, x, z, "UR-NWCorner1"},
        {"UL", 2, 3, 1, {T::RL, T::LU, T::LD}, T::BAD1, x, z, "UL-NECorner1"},
        {"DR", 0, 1, -1, {T::LR, T::RU, T::RD}, T::COR, x, z, "DR-SWCorner1"},
        {"DL", 0, 3, -1, {T::RL, T::LU, T::LD}, T::COR, x, z, "DL-SECorner1"},
        {"LD", 1, 2, -1, {T::UD, T::DR, T::DL}, T::COR, z, x, "LD-NWCorner1"},
        {"RD", 3, 2, 1, {T::UD, T::DR, T::DL}, T::COR, z, x, "RD-NECorner1"},
        {"LU", 1, 0, -1, {T::DU, T::UR, T::UL}, T::COR, z, x, "LU-SWCorner1"},
        {"RU", 3, 0, 1, {T::DU, T::UR, T::UL}, T::COR, z, x, "RU-SECorner1"},
        {"QQ", T::kNoEdge, T::kNoEdge, 1, {0, 0, 0}, T::BAD1, x, x, "BAD"},
    };
    // The row index doubles as the expected type constant, so the rows must stay in the order of
    // those constants.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.code);
        // The tile is never loaded: all of this follows from the two letters before the dash.
        const TileObject tile(std::string(row.code) + "-Tile");
        EXPECT_EQ(tile.type, static_cast<int>(i));
        EXPECT_EQ(tile.entryEdge(), row.entry);
        EXPECT_EQ(tile.exitEdge(), row.exit);
        EXPECT_FLOAT_EQ(tile.direction, row.direction);
        EXPECT_EQ(tile.nextType, row.next);
        EXPECT_EQ(tile.type1, row.run);
        expectNear(tile.getEntryAxis(), row.entryAxis);
        expectNear(tile.getExitAxis(), row.exitAxis);
        EXPECT_EQ(TileObject::genNextName(static_cast<int>(i)), row.defaultName);
    }
    // A type outside the table gives the same name as a BAD tile.
    EXPECT_EQ(TileObject::genNextName(-1), "BAD");
}

TEST(TileObject, ResourceTileTakesItsEdgesFromTheScaledFloorAndIsNumbered) {
    CourseFixture course;
    // The counter is static and shared by every tile, so the test sets it to know the number the
    // next load takes.
    TileObject::count = 7;
    TileObject tile("LR-Hor1");
    ASSERT_EQ(tile.load(CourseFixture::kTiles), 0) << tile.error();
    EXPECT_EQ(tile.objectName, "007_LR-Hor1");
    EXPECT_EQ(TileObject::count, 8);
    ASSERT_NE(tile.tile.get(), nullptr);
    EXPECT_EQ(tile.tile->name(), "007_LR-Hor1");
    // The floor is 10 m wide at scale 1, and "Tile" is scaled by the default 2.
    expectNear(tile.lPos[0], {0, 0, 10});
    // The scaled floor is 20 m wide, so each edge lies 10 m from the centre. The index is the edge
    // number that entryEdge() and exitEdge() return.
    expectNear(tile.lPos[1], {10, 0, 0});
    expectNear(tile.lPos[2], {0, 0, -10});
    expectNear(tile.lPos[3], {-10, 0, 0});
    // A successful load leaves ERR_INIT in place, the same state a missing composite text gives.
    // Use the result of load() to tell the two apart.
    EXPECT_EQ(tile.tileState, TileObject::ERR_INIT);

    // The number is padded to three digits but not cut to them, so it simply grows longer after
    // 999.
    TileObject::count = 999;
    TileObject big("LR-Hor1");
    ASSERT_EQ(big.load(CourseFixture::kTiles), 0);
    TileObject bigger("LR-Hor1");
    ASSERT_EQ(bigger.load(CourseFixture::kTiles), 0);
    EXPECT_EQ(big.objectName, "999_LR-Hor1");
    EXPECT_EQ(bigger.objectName, "1000_LR-Hor1");
}

TEST(TileObject, AttachingChainsEntryEdgesToExitEdges) {
    CourseFixture course;
    TileObject straight("LR-Hor1");
    // All three tiles use the same resource; only the kind before the dash decides which of its
    // edges are entry and exit.
    TileObject corner("RU-Hor1");
    TileObject raised("DU-Hor1 0.5");
    ASSERT_EQ(straight.load(CourseFixture::kTiles), 0);
    ASSERT_EQ(corner.load(CourseFixture::kTiles), 0);
    ASSERT_EQ(raised.load(CourseFixture::kTiles), 0);
    straight.setWorldPos({5, 1, 2});
    // The centre at x = 5 plus 10 m to the +x edge gives 15.
    expectNear(straight.getExitPos(), {15, 1, 2});
    corner.attachAtPos(straight.getExitPos());
    // The corner's -x edge meets the straight's +x edge; it leaves through its +z edge.
    expectNear(corner.getEntryPos(), straight.getExitPos());
    expectNear(corner.getWorldPos(), {25, 1, 2});
    expectNear(corner.getExitPos(), {25, 1, 12});
    // A tile entering through its -z edge follows, raised by its step.
    raised.attachAtPos(corner.getExitPos());
    expectNear(raised.getEntryPos(), {25, 1.5f, 12});
    // The step lifts the whole tile, not just its entry: both edges lie at 1.5. The 20 m length
    // takes z from 12 to 32.
    expectNear(raised.getExitPos(), {25, 1.5f, 32});
    // Moving a placed tile so that its exit lands at a point.
    straight.attachToPos({0, 0, 0});
    expectNear(straight.getExitPos(), {0, 0, 0});
    expectNear(straight.getWorldPos(), {-10, 0, 0});
}

TEST(TileObject, CompositeChainsItsSubTilesAndScalesAllButTheFirst) {
    CourseFixture course;
    // The scale and gate lines describe the composite itself and are not counted as tiles, which
    // leaves three entries, the last a composite of two more.
    course.writeText("CustomRun", "scale 1 1 1\nLGate=LR-MyGateL\nLR-Hor1\nLR-Hor1\nLR-CustomPair\n");
    course.writeText("CustomPair", "LR-Hor1\nLR-Hor1\n");
    TileObject run("LR-CustomRun");
    ASSERT_EQ(run.load(CourseFixture::kTiles), 0) << run.error();
    EXPECT_TRUE(run.composite);
    EXPECT_EQ(run.lGateName, "LR-MyGateL");
    // The text names only a left gate, so the right one keeps its default.
    EXPECT_EQ(run.rGateName, "LR-CustomGateR");
    ASSERT_EQ(run.numTiles, 3);
    // The first keeps the default scale 2 (20 m), the second takes the text's 1 (10 m); the nested
    // composite reads no scale of its own, so its first tile is 20 m again and its second 10 m.
    expectNear(run.to[0]->lPos[1], {10, 0, 0});
    expectNear(run.to[1]->lPos[1], {5, 0, 0});
    // Flattens the nesting: three entries become four leaves, in driving order.
    const std::vector<TileObject*> leaves = run.getAllTileObjects();
    ASSERT_EQ(leaves.size(), 4u);
    expectNear(leaves[2]->lPos[1], {10, 0, 0});
    expectNear(leaves[3]->lPos[1], {5, 0, 0});
    // Chained from the origin: 20 + 10 + 20 + 10 m.
    expectNear(run.getEntryPos(), {-10, 0, 0});
    // The first tile is centred on the origin, so its entry edge lies at -10. The total length of
    // 60 m then puts the exit at 50.
    expectNear(run.getExitPos(), {50, 0, 0});
    run.setWorldPos({0, 0, 100});
    // Placing a composite places its first tile's centre, and the rest of the chain moves along;
    // the exit keeps its 50 m offset.
    expectNear(run.getExitPos(), {50, 0, 100});
    for (std::size_t i = 1; i < leaves.size(); ++i) expectNear(leaves[i]->getEntryPos(), leaves[i - 1]->getExitPos());

    // A name lookup finds the leaf, depth first, and records the slot it came through.
    EXPECT_EQ(run.getTileByName(leaves[3]->objectName), leaves[3]);
    // Slot 2 is the nested composite in the outer list, not the leaf's own position, while tile
    // points to the leaf's node.
    EXPECT_EQ(run.curInd, 2);
    EXPECT_EQ(run.tile, leaves[3]->tile);
    EXPECT_EQ(run.getTileByName("no such tile"), nullptr);
    EXPECT_EQ(run.getTileByName(""), nullptr);

    // Static and independent of a loaded tile: composites are expanded to their leaf names, a
    // simple tile gives itself, and a missing text gives no list instead of an empty one.
    EXPECT_EQ(TileObject::readTileNames(CourseFixture::kTiles, "LR-CustomRun"),
              (std::vector<std::string>{"LR-Hor1", "LR-Hor1", "LR-Hor1", "LR-Hor1"}));
    EXPECT_EQ(TileObject::readTileNames(CourseFixture::kTiles, "DU-Ver1"), std::vector<std::string>{"DU-Ver1"});
    EXPECT_EQ(TileObject::readTileNames(CourseFixture::kTiles, "LR-CustomMissing"), std::nullopt);
}

// load() returns 0 on success. The returned code and tileState may differ: a missing resource
// returns -1 with state ERR_LOAD. A fault inside a sub-tile makes the whole composite fail with
// ERR_COMP, but the reason text is still that of the sub-tile.
TEST(TileObject, FailedLoadsGiveTheirCodeAndAReason) {
    struct Row {
        const char* name;
        float result;
        int state;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"LR-Missing", -1, TileObject::ERR_LOAD, "tile not found"},
        {"LR-NoFloor", TileObject::ERR_SIZE, TileObject::ERR_SIZE, "floor square"},
        {"LR-CustomMissing", -6, TileObject::ERR_INIT, "text missing"},
        {"LR-CustomEmpty", -6, TileObject::ERR_INIT, "text missing"},
        {"LR-CustomBroken", TileObject::ERR_COMP, TileObject::ERR_COMP, "tile not found"},
        // Tile file names are plain names: no folders, no way out of the tile folder.
        {"LR-../Tiles/Hor1", -1, TileObject::ERR_LOAD, "not a plain name"},
        {"LR-sub/Hor1", -1, TileObject::ERR_LOAD, "not a plain name"},
        {"LR-..", -1, TileObject::ERR_LOAD, "not a plain name"},
        {"LR-a\\b", -1, TileObject::ERR_LOAD, "not a plain name"},
        {"LR-CustomOut", TileObject::ERR_COMP, TileObject::ERR_COMP, "not a plain name"},
    };
    CourseFixture course;
    course.writeTile("NoFloor", false);
    // Holds only a comment and a gate line, so it lists no tile and is treated like a missing
    // text.
    course.writeText("CustomEmpty", "// nothing here\nLGate=LR-X\n");
    // The first entry is valid and the second is not, so this load can fail with a tile already in
    // the scene.
    course.writeText("CustomBroken", "LR-Hor1\nLR-Missing\n");
    course.writeText("CustomOut", "LR-Hor1\nLR-../../Tiles/Hor1\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TileObject tile(row.name);
        EXPECT_FLOAT_EQ(tile.load(CourseFixture::kTiles), row.result);
        EXPECT_EQ(tile.tileState, row.state);
        EXPECT_NE(tile.error().find(row.reason), std::string::npos) << tile.error();
        // A failed tile still has to be destroyed by its owner. The nodes are counted only after a
        // frame has run, and the fixture is shared, so leftovers would also upset the following
        // rows.
        tile.Destroy();
        EXPECT_TRUE(tile.isDestroyed());
        course.frame();
        EXPECT_EQ(course.tileNodes(), 0) << "what a failed load instantiated is destroyed with it";
    }
}

// The error names the chain from the outermost composite down, so a loop is reported even when the
// tile asked for is not part of it: CustomOuter only leads into the ring. Without this refusal the
// expansion would never end.
TEST(TileObject, CompositesThatNameThemselvesAreRefused) {
    struct Row {
        const char* what;
        const char* name;
        const char* chain;
    };
    const std::vector<Row> rows = {
        {"directly", "LR-CustomSelf", "CustomSelf > CustomSelf"},
        {"through others", "LR-CustomRingA", "CustomRingA > CustomRingB > CustomRingC > CustomRingA"},
        {"inside a composite that does not", "LR-CustomOuter", "CustomOuter > CustomRingA > CustomRingB"},
    };
    CourseFixture course;
    course.writeText("CustomSelf", "LR-Hor1\nLR-CustomSelf\n");
    course.writeText("CustomRingA", "LR-Hor1\nLR-CustomRingB\n");
    course.writeText("CustomRingB", "LR-CustomRingC\n");
    course.writeText("CustomRingC", "LR-Hor1\nLR-CustomRingA\n");
    course.writeText("CustomOuter", "LR-Hor1\nLR-CustomRingA\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TileObject tile(row.name);
        EXPECT_FLOAT_EQ(tile.load(CourseFixture::kTiles), TileObject::ERR_COMP);
        EXPECT_NE(tile.error().find("names itself"), std::string::npos) << tile.error();
        EXPECT_NE(tile.error().find(row.chain), std::string::npos) << tile.error();
        // Reading names walks the same texts without a loaded tile, so it has to stop at a loop as
        // well.
        EXPECT_EQ(TileObject::readTileNames(CourseFixture::kTiles, row.name), std::nullopt);
        tile.Destroy();
        course.frame();
        EXPECT_EQ(course.tileNodes(), 0);
    }
}

TEST(TileObject, TooLargeCompositesAreRefused) {
    CourseFixture course;
    // 23 x 23 leaves: more than one load may instantiate.
    std::string many;
    // Neither text is long by itself, 23 lines each. Only nesting one in the other gives 23 × 23 =
    // 529 leaves, so the limit has to count across the levels.
    for (int i = 0; i < 23; ++i) many += "LR-Hor1\n";
    course.writeText("CustomRow", many);
    std::string rows;
    for (int i = 0; i < 23; ++i) rows += "LR-CustomRow\n";
    course.writeText("CustomField", rows);
    TileObject tile("LR-CustomField");
    EXPECT_FLOAT_EQ(tile.load(CourseFixture::kTiles), TileObject::ERR_COMP);
    EXPECT_NE(tile.error().find("too large"), std::string::npos) << tile.error();
    tile.Destroy();
    course.frame();
    EXPECT_EQ(course.tileNodes(), 0);
}

// organize() works through the sub-tiles in order. Plain tiles get their wall and floor materials
// and solid walls, and the work stops at the first gate, which becomes gateObject. With two gates
// in the list the test can tell the first from the last.
TEST(TileObject, OrganizeFixesWallsAndFindsTheFirstGate) {
    CourseFixture course;
    course.writeText("CustomGated", "LR-Hor1\nLR-Gate1\nLR-Gate1\n");
    TileObject tile("LR-CustomGated");
    ASSERT_EQ(tile.load(CourseFixture::kTiles), 0) << tile.error();
    tile.organize();
    ASSERT_EQ(tile.tileObjects.size(), 3u);
    EXPECT_EQ(tile.gateObject, tile.to[1]->tile) << "the first gate sub-tile";
    const pf::Node& plain = *tile.to[0]->tile;
    const pf::Node& wall = *plain.find("Tile/Wall");
    EXPECT_EQ(wall.getComponent<pf::MeshRenderer>()->sharedMaterial()->name(), "WallMaterial");
    EXPECT_FALSE(wall.getComponent<pf::Collider>()->isTrigger()) << "walls are solid";
    EXPECT_EQ(plain.find("Tile/Floor1x1sq")->getComponent<pf::MeshRenderer>()->sharedMaterial()->name(), "Floor");
    EXPECT_TRUE(plain.find("Tile/Water")->getComponent<pf::Collider>()->isTrigger()) << "water stays a trigger";
    // Tiles after the first gate are left as loaded.
    const pf::Node& after = *tile.to[2]->tile->find("Tile/Wall");
    // The wall still has the material it was loaded with, which shows that the third tile was not
    // touched.
    EXPECT_EQ(after.getComponent<pf::MeshRenderer>()->sharedMaterial()->name(), "Default-Material");
}

TEST(TileObject, DestroyUpToASubTile) {
    CourseFixture course;
    course.writeText("CustomThree", "LR-Hor1\nLR-Hor1\nLR-Hor1\n");
    TileObject tile("LR-CustomThree");
    ASSERT_EQ(tile.load(CourseFixture::kTiles), 0);
    course.frame();
    EXPECT_EQ(course.tileNodes(), 3);
    // The index is included: slots 0 and 1 go, and one of the three tiles remains. The composite
    // does not count as destroyed while a sub-tile is left.
    tile.Destroy(1);
    course.frame();
    EXPECT_EQ(course.tileNodes(), 1);
    EXPECT_FALSE(tile.isDestroyed());
    // An index past the last slot is allowed and removes whatever remains; slots emptied by the
    // earlier call do no harm.
    tile.Destroy(7);
    course.frame();
    EXPECT_EQ(course.tileNodes(), 0);
    EXPECT_TRUE(tile.isDestroyed());
}

}  // namespace
}  // namespace rcsim
