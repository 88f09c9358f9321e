/*
 * Runs WorldControl on tile courses, from building the first sector to the end of the level.
 * CourseFixture supplies engine, context and course files; a test may rewrite level texts before
 * startWorld, then moves the model and runs frames, since the control reacts to positions and
 * flags frame by frame. The results are read from the world, the field's current sector and the
 * context. Failures are covered too: they must leave a message in courseError and no stray tiles.
 */
#include "play/WorldControl.h"

#include "core/GameContext.h"
#include "model/ModelControl.h"
#include "play/CourseFixture.h"
#include "play/GateControl.h"
#include "play/SectorObject.h"
#include "play/TileObject.h"

#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/res/Resources.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rcsim {
namespace {

using test::CourseFixture;

/// Flies the model along x through the current sector's exit gate, one frame a sample, ending 5 m past it.
void passExitGate(CourseFixture& course) {
    // The centre is copied once before the flight, because the current sector may be replaced
    // while the model is on its way, and to[2] would then be another gate.
    const pf::Vec3 centre = course.field().curSector->to[2]->getWorldPos();
    // The samples lie close together around the gate, so the crossing falls between -0.5 and 0.5.
    // The repeated 5 adds a frame in which the model stands still past the gate.
    for (const float dx : {-8.0f, -3.0f, -0.5f, 0.5f, 3.0f, 5.0f, 5.0f}) {
        course.moveModel(centre + pf::Vec3(dx, 0.5f, 0));
        course.frame();
    }
}

TEST(WorldControl, StartBuildsTheFirstSectorAndRegistersTheCourse) {
    CourseFixture course;
    WorldControl& world = course.startWorld();
    EXPECT_EQ(world.courseError, "");
    // Stops the test here, since the next lines dereference the sector.
    ASSERT_NE(course.field().curSector, nullptr);
    EXPECT_EQ(course.field().curSector->levelInd, 1);
    EXPECT_FALSE(course.field().levelCompleted);
    EXPECT_EQ(world.curInd, 1);
    EXPECT_EQ(world.path, "course/Tiles");
    EXPECT_FLOAT_EQ(course.ctx().camMode, 8);
    EXPECT_FLOAT_EQ(course.ctx().gx->gameMode, 1);
    EXPECT_EQ(course.ctx().gx->wc.get(), &world);
    ASSERT_TRUE(world.waterObject);
    EXPECT_EQ(world.waterObject->name(), "WaterTiles");
    EXPECT_FLOAT_EQ(world.waterObject->position().y, course.ctx().sectorStartPos.y);
    EXPECT_FALSE(world.waterObject->getComponent<pf::MeshFilter>()->sharedMesh()->vertices().empty());
    EXPECT_EQ(course.tileNodes(), 4);

    // Removing the world's node takes the game mode back from 1 to 0, checked after one more
    // frame.
    course.engine().destroy(world.node());
    course.frame();
    EXPECT_FLOAT_EQ(course.ctx().gx->gameMode, 0);
}

TEST(WorldControl, TellsTheContextTheWaterOfTheTileTheModelIsOn) {
    CourseFixture course;
    // The text must be written before startWorld, which builds the sector from it. The 0.5 after
    // the first name raises that tile, and this is the water level expected below.
    course.writeText("CustomLevel1", "LR-Hor1 0.5\nLR-Hor1\n");
    WorldControl& world = course.startWorld();
    const SectorObject& sector = *course.field().curSector;
    course.moveModel(sector.to[1]->getWorldPos() + pf::Vec3(0, 1, 0));
    course.frame();
    EXPECT_EQ(course.ctx().waterId, 1);
    EXPECT_NEAR(course.ctx().waterLevel1, 0.5f, 1e-4f) << "the raised level tile's entry edge above the start";
    ASSERT_TRUE(world.curentTile);
    EXPECT_EQ(world.lastTile, world.curentTile);
    // Without a water object under the model the current tile stays.
    const std::shared_ptr<TileObject> onTile = world.curentTile;
    // Far from the course there is no tile below the model. The values from the last tile must
    // survive this, so that a gap does not count as leaving the course.
    course.moveModel({-500, 0, 0});
    course.frame();
    EXPECT_EQ(world.curentTile, onTile);
    EXPECT_EQ(course.ctx().waterId, 1);
    // Water that is no course tile's: no current tile, the water values drop, the camera keeps the last tile.
    pf::Node& lake = course.engine().createNode("Lake");
    pf::Node& surface = course.engine().createNode("Surface", &lake);
    // The water object is set by hand, two levels below a root node that is not a course tile,
    // while the model is still far away at x = -500.
    course.ctx().gx->watObject = course.engine().createNode("Water", &surface).handle();
    course.frame();
    EXPECT_EQ(course.ctx().waterId, 0);
    EXPECT_FLOAT_EQ(course.ctx().waterLevel1, 0);
    EXPECT_FALSE(world.curentTile);
    EXPECT_EQ(world.lastTile, onTile);
}

TEST(WorldControl, APlaneOnACourseFieldGetsTheSectorButNoStreaming) {
    CourseFixture course;
    // The model type is set before the world starts, so it holds for the start as well as for the
    // frames after it.
    course.ctx().mType = ModelControl::M_PLANE;
    WorldControl& world = course.startWorld();
    EXPECT_FLOAT_EQ(course.ctx().camMode, 8);
    EXPECT_EQ(course.tileNodes(), 4);
    // For other models this position on the level tile gives water id 1, as the test above shows;
    // for a plane the id stays 0 and there is no current tile.
    course.moveModel(course.field().curSector->to[1]->getWorldPos());
    course.frame();
    EXPECT_EQ(course.ctx().waterId, 0);
    EXPECT_FALSE(world.curentTile);
}

TEST(WorldControl, MovesOnOnceCompletedAndPastTheExitGateInEitherOrder) {
    struct Row {
        const char* what;
        bool completeFirst;
        bool backOntoLevelTile;
        bool movesOn;
    };
    // Moving on takes both a completed sector and a model past its exit gate, in either order. The
    // third row shows that having once passed the gate is not enough: after the return to the
    // level tile, completion alone leaves the sector in place.
    const std::vector<Row> rows = {
        {"completed, then through the exit gate", true, false, true},
        {"through the exit gate, completed while still on it", false, false, true},
        {"through the exit gate, back onto the level tile, then completed", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CourseFixture course;
        course.writeText("CustomLevel2", "LR-Hor1\n");
        WorldControl& world = course.startWorld();
        // Holding a shared pointer keeps the first sector alive after the field has moved on, so
        // its flag and tiles can still be used below.
        const std::shared_ptr<SectorObject> first = course.field().curSector;
        if (row.completeFirst) first->sectorCompleted = true;
        passExitGate(course);
        if (row.backOntoLevelTile) {
            course.moveModel(first->to[1]->getWorldPos());
            course.frame();
        }
        // In the first row the flag is already set and the sector may have been replaced by now,
        // so setting it again has no effect there.
        first->sectorCompleted = true;
        course.frame();
        course.frame();
        EXPECT_EQ(course.field().curSector != first, row.movesOn);
        if (!row.movesOn) {
            EXPECT_FLOAT_EQ(first->degRGate, 90) << "a completed sector spins its exit bar";
            continue;
        }
        EXPECT_EQ(course.field().curSector->levelInd, 2);
        EXPECT_EQ(world.curInd, 2);
        // The two counters differ: the world's curInd is the number of the sector now loaded, 2,
        // while the field's is the number of the one just left, 1.
        EXPECT_EQ(course.field().curInd, 1) << "the number of the last sector left";
        // The old exit gate is handed over as the first tile of the new sector instead of being
        // built again. Both sectors therefore point to the same object, and three tile nodes
        // remain.
        EXPECT_EQ(course.field().curSector->to[0], first->to[2]);
        EXPECT_EQ(course.tileNodes(), 3);
    }
}

TEST(WorldControl, TheLastSectorCompletesTheLevelAndLoadsNothing) {
    CourseFixture course;
    WorldControl& world = course.startWorld();
    const std::shared_ptr<SectorObject> only = course.field().curSector;
    // The rest of the test depends on there being no following level, so this is checked before
    // the flight.
    EXPECT_TRUE(only->last);
    only->sectorCompleted = true;
    // Taken after the start, so that an equal count at the end proves that no tile was made during
    // the flight.
    const int made = TileObject::count;
    passExitGate(course);
    course.frame();
    EXPECT_TRUE(course.field().levelCompleted);
    EXPECT_EQ(course.field().curSector, only);
    EXPECT_EQ(world.curInd, 1);
    EXPECT_EQ(TileObject::count, made) << "no tile was loaded";
    EXPECT_FLOAT_EQ(only->degRGate, 0) << "the exit bar of the last sector stays still";
}

TEST(WorldControl, RetriesAFailedSectorABoundedNumberOfTimes) {
    CourseFixture course;
    course.writeText("CustomLevel2", "LR-Hor1\n");
    WorldControl& world = course.startWorld();
    const std::shared_ptr<SectorObject> first = course.field().curSector;
    const int tilesBefore = course.tileNodes();
    // From now on no sector can be built: every level needs the exit gate text.
    const auto& root = course.engine().module<pf::Resources>()->root();
    // The file goes only after the first sector has been built, so the start succeeds and the
    // failure hits the second one. If there were no file to remove, remove would return false and
    // the test would stop here.
    ASSERT_TRUE(std::filesystem::remove(root / CourseFixture::kTiles / "CustomGateR.txt"));
    first->sectorCompleted = true;
    passExitGate(course);
    // Ten frames are enough for the attempts to run out, which the "stops here" message below
    // confirms.
    for (int i = 0; i < 10; ++i) course.frame();
    EXPECT_EQ(course.field().curSector, first) << "the course stays on the sector it has";
    EXPECT_NE(world.courseError.find("stops here"), std::string::npos) << world.courseError;
    EXPECT_NE(world.courseError.find("CustomGateR"), std::string::npos) << world.courseError;
    EXPECT_EQ(course.tileNodes(), tilesBefore) << "each failed attempt destroyed its tiles";
    // The count is taken after the control has given up; ten more frames must not raise it.
    const int made = TileObject::count;
    for (int i = 0; i < 10; ++i) course.frame();
    EXPECT_EQ(TileObject::count, made) << "no further attempts";
    EXPECT_EQ(world.curInd, 0) << "a failure restarts the numbering at level 1";
}

TEST(WorldControl, AHostileCourseGivesAMessageAndNoCourse) {
    struct Row {
        const char* what;
        const char* level1;
        const char* reason;
    };
    // Each reason is a fragment of the message, so the full wording can change without breaking
    // the test. In the third row the line comment and the unclosed block hide both names, and a
    // text with nothing left in it is reported as missing.
    const std::vector<Row> rows = {
        {"a level that names itself", "LR-Hor1\nLR-CustomLevel1\n", "names itself"},
        {"a tile outside the tile folder", "LR-../../mats/floor\n", "not a plain name"},
        {"nothing but comments", "// LR-Hor1\n/*\nLR-Hor1\n", "text missing"},
        {"binary noise", "\x01\x02\xff\xfe\n\x7f", "tile not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CourseFixture course;
        course.writeText("CustomLevel1", row.level1);
        WorldControl& world = course.startWorld();
        EXPECT_NE(world.courseError.find(row.reason), std::string::npos) << world.courseError;
        // With start position 0, rfind matches at the very beginning or not at all, so this tests
        // for a prefix.
        EXPECT_EQ(world.courseError.rfind("Course: ", 0), 0u) << world.courseError;
        course.moveModel({3, 0, 0});
        // A failed start must also stay harmless afterwards: with the model moving and frames
        // running, no tile may turn up and the water id stays 0.
        for (int i = 0; i < 5; ++i) course.frame();
        EXPECT_EQ(course.tileNodes(), 0);
        EXPECT_EQ(course.ctx().waterId, 0);
    }
}

TEST(WorldControl, LevelScoresAreReadInsideTheTableOnly) {
    CourseFixture course;
    auto& world = course.engine().createNode("TileManager").addComponent<WorldControl>();
    // The indexes include both int limits and -1, so an index used without a range check would
    // read outside the table. No level has been scored here, so indexes inside it give 0 as well.
    for (const int index : {INT_MIN, -1, 0, 1, 99, 100, 101, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(WorldControl::getLevelScore(index), 0);
        world.setSectorInd(index);
        EXPECT_EQ(world.getLevelScore(), 0);
    }
    EXPECT_EQ(WorldControl::getMaxScore(), 0);
    EXPECT_EQ(WorldControl::levelScore.size(), static_cast<std::size_t>(WorldControl::maxLevelNum));
}

TEST(WorldControl, TheShippedCourseBuildsAndRunsToItsEnd) {
    // The path to the shipped resources comes from the environment, and the test fails if it is
    // not set.
    const char* source = std::getenv("RCSIM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    CourseFixture course(std::filesystem::path(source) / "resources", "landscapes/TileCourse");
    WorldControl& world = course.startWorld();
    ASSERT_EQ(world.courseError, "");
    ASSERT_NE(course.field().curSector, nullptr);
    int levels = 1;
    // The limit of 20 ends the loop if the course never reports completion.
    while (!course.field().levelCompleted && levels < 20) {
        // This copy of the pointer is compared after the flight to see whether a new sector was
        // loaded.
        const std::shared_ptr<SectorObject> sector = course.field().curSector;
        for (const auto& tile : sector->to) ASSERT_TRUE(tile);
        ASSERT_TRUE(sector->gc0 && sector->gc2) << "every sector has its gates";
        sector->sectorCompleted = true;
        passExitGate(course);
        course.frame();
        ASSERT_EQ(world.courseError, "");
        // Completing the last sector loads nothing, so it adds no level; it has been counted on
        // entry, and the count starts at 1 for the first sector. That is why levels must equal the
        // world's curInd at the end.
        if (course.field().curSector != sector) ++levels;
    }
    EXPECT_TRUE(course.field().levelCompleted);
    EXPECT_GE(levels, 3) << "the shipped course has several sectors";
    EXPECT_EQ(levels, world.curInd);
}

}  // namespace
}  // namespace rcsim
