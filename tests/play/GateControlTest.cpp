#include "play/GateControl.h"

#include "play/CourseFixture.h"
#include "play/SectorObject.h"
#include "play/TileObject.h"
#include "play/WorldControl.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

#include <gtest/gtest.h>

#include <vector>

namespace rcsim {
namespace {

using test::CourseFixture;

TEST(GateControl, CrossingStatesFollowTheBandRule) {
    struct Row {
        const char* what;
        std::vector<float> path;  ///< m across the band, one sample a frame
        float flagNeg;
        float flagPos;
        float state;
    };
    const std::vector<Row> rows = {
        {"slowly from the negative to the positive side", {-2, -1.5f, -0.5f, 0.5f, 1.5f, 2}, 1, 2, 2},
        {"slowly the other way", {2, 0.5f, -0.5f, -2}, 2, 1, 1},
        {"both halves but still in the band", {-2, -0.5f, 0.5f}, 1, 2, 0},
        {"in one half, back out on its own side", {2, 0.5f, 1.5f}, 0, 1, 0},
        {"into one half and out on the side it came from", {-2, -0.5f, -3}, 1, 0, 0},
        // A fast model: one step jumps over both halves, which counts as visiting them in order.
        {"one jump from -2 to +2", {-2, 2}, 1, 2, 2},
        {"one jump from +5 to -5", {5, -5}, 2, 1, 1},
        {"a jump over one half into the other", {-2, 0.5f, 3}, 1, 2, 2},
        {"a jump from inside a half out over the other", {0.5f, -3}, 2, 1, 1},
        {"the centre line itself is in neither half", {0, 0, 0}, 0, 0, 0},
        {"a jump that stays on one side", {-5, -1.5f, -3}, 0, 0, 0},
    };
    pf::Engine engine;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto& gate = engine.createNode("gate").addComponent<GateControl>();
        for (const float w : row.path) gate.observe(w);
        EXPECT_FLOAT_EQ(gate.flagNeg, row.flagNeg);
        EXPECT_FLOAT_EQ(gate.flagPos, row.flagPos);
        EXPECT_FLOAT_EQ(gate.getGateState(), row.state);
    }
}

TEST(GateControl, AnEarlierHalfVisitDecidesTheStateUntilCleared) {
    pf::Engine engine;
    auto& gate = engine.createNode("gate").addComponent<GateControl>();
    // Into the positive half, back out at w > 1: no state, but the flag stays.
    for (const float w : {2.0f, 0.5f, 1.5f}) gate.observe(w);
    EXPECT_EQ(gate.getGateState(), 0);
    // The model leaves the tile and comes round to the negative side: a later full crossing toward +
    // reports the half met first during the earlier visit.
    gate.forgetSample();
    for (const float w : {-2.0f, -0.5f, 0.5f, 2.0f}) gate.observe(w);
    EXPECT_FLOAT_EQ(gate.getGateState(), 1);
    gate.clearGateState();
    EXPECT_EQ(gate.getGateState(), 0);
    gate.forgetSample();
    for (const float w : {-2.0f, -0.5f, 0.5f, 2.0f}) gate.observe(w);
    EXPECT_FLOAT_EQ(gate.getGateState(), 2);
}

TEST(GateControl, BarsOpenCloseAndSpin) {
    CourseFixture course;
    TileObject tile("LR-Gate1");
    ASSERT_EQ(tile.load(CourseFixture::kTiles), 0);
    tile.setWorldPos({10, 0, 0});
    auto& gate = *tile.tile->getComponent<GateControl>();
    gate.closeRGate();
    ASSERT_TRUE(gate.lGate && gate.rGate);
    const pf::Vec3 closed = gate.rGate->position();
    gate.openRGate();
    EXPECT_FLOAT_EQ(gate.rGate->localPosition().y, GateControl::kOpenBarHeight);
    gate.closeRGate();
    EXPECT_FLOAT_EQ(gate.rGate->position().y, closed.y);
    // Opening twice records the lowered bar as closed: closing then leaves it lowered.
    gate.openRGate();
    gate.openRGate();
    gate.closeRGate();
    EXPECT_FLOAT_EQ(gate.rGate->localPosition().y, GateControl::kOpenBarHeight);
    gate.openLGate();
    EXPECT_FLOAT_EQ(gate.lGate->localPosition().y, GateControl::kOpenBarHeight);
    gate.closeLGate();
    EXPECT_FLOAT_EQ(gate.lGate->position().y, 2);

    course.frame();
    const float still = gate.rGate->localRotation().x;
    gate.rotRGate(0);
    EXPECT_FLOAT_EQ(gate.rGate->localRotation().x, still);
    gate.rotRGate(90);
    EXPECT_NE(gate.rGate->localRotation().x, still) << "turns about its own x axis";
}

/// A model moving through the course's exit gate, sampled once a frame.
class GateRun {
public:
    GateRun() : world(course.startWorld()) {
        sector = course.field().curSector.get();
        gateCentre = sector->to[2]->getWorldPos();
    }

    /// Moves the model along x to these offsets from the exit gate's centre, one frame each.
    void fly(const std::vector<float>& offsets, float z = 0) {
        for (const float dx : offsets) {
            course.moveModel(gateCentre + pf::Vec3(dx, 0.5f, z));
            course.frame();
        }
    }

    CourseFixture course;
    WorldControl& world;
    SectorObject* sector = nullptr;
    pf::Vec3 gateCentre;
};

TEST(GateControl, AModelPassingTheExitGateAsksToMoveOn) {
    struct Row {
        const char* what;
        std::vector<float> offsets;
        bool loadNext;
    };
    const std::vector<Row> rows = {
        {"slowly through", {-8, -4, -1.5f, -0.6f, -0.2f, 0.2f, 0.6f, 1.5f, 4}, true},
        {"fast, over the whole band in one frame", {-8, -3, 3, 8}, true},
        {"into the band and back out where it came from", {-8, -3, -0.5f, -3, -8}, false},
        {"against the course", {8, 3, 0.5f, -0.5f, -3}, false},
        {"through and back onto the level tile", {-8, -3, 3, -3, -15}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GateRun run;
        ASSERT_NE(run.sector, nullptr);
        run.fly(row.offsets);
        EXPECT_EQ(run.sector->loadNext, row.loadNext);
    }
}

TEST(GateControl, OneHalfAndAWayRoundDoNotCount) {
    GateRun run;
    // Into the negative half, then along the gate line inside the band.
    run.fly({-3, -0.5f});
    run.fly({-0.5f, -0.5f}, 6);
    EXPECT_FALSE(run.sector->loadNext);
    auto& gate = *run.sector->gc2;
    EXPECT_FLOAT_EQ(gate.flagNeg, 1);
    EXPECT_FLOAT_EQ(gate.flagPos, 0);
    // Leaving the gate tile forgets the last sample: coming back at the far side is no jump over the band.
    run.fly({-15});
    run.fly({3});
    EXPECT_FLOAT_EQ(gate.flagPos, 0);
    EXPECT_FALSE(run.sector->loadNext);
}

}  // namespace
}  // namespace rcsim
