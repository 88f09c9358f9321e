/*
 * Checks how WinsockControl places and turns the windsock model. The rig builds the model's node
 * chain and puts the control on a node of its own; the tests then set the model's position, the
 * wind or the context's frame-rate values, run frames and read the transforms back. The last test
 * covers a side effect of the start, which resets the measured frame rate in the shared context.
 */
#include "play/WinsockControl.h"

#include "aero/Wind.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace rcsim::test {
namespace {

/// The same wind everywhere.
class SteadyWind : public Wind {
public:
    explicit SteadyWind(const pf::Vec3& w) : w_(w) {}
    // Ignoring the position makes the expected directions independent of where the model stands.
    pf::Vec3 getWindVect(const pf::Vec3& /*position*/) override { return w_; }

private:
    pf::Vec3 w_;
};

// The nodes nest as winsock, ver_mov, ver_rot, hor_mov, hor_rot, so the sock node hangs below the
// mast and turns with it. The control is handed none of these pointers.
struct SockRig : PlayRig {
    SockRig() {
        sock = &engine().createNode("winsock");
        pf::Node& verMov = engine().createNode("ver_mov", sock);
        mast = &engine().createNode("ver_rot", &verMov);
        pf::Node& horMov = engine().createNode("hor_mov", mast);
        sockNode = &engine().createNode("hor_rot", &horMov);
        engine().createNode("WindsockControl").addComponent<WinsockControl>();
    }
    void blow(const pf::Vec3& w) { context().wind = std::make_shared<SteadyWind>(w); }
    pf::Node* sock = nullptr;
    pf::Node* mast = nullptr;
    pf::Node* sockNode = nullptr;
};

TEST(WinsockControl, StandsOnTheModelsSideOfTheOrigin) {
    struct Row {
        pf::Vec3 model;
        pf::Vec3 sock;
    };
    const Row rows[] = {
        {{30, 8, 40}, {7.2f, -4, 9.6f}},  // 12 m along (0.6, 0, 0.8)
        {{-5, 100, 0}, {-12, -4, 0}},     // the model's height plays no part
        {{0, 3, 0}, {0, -4, 0}},          // straight above the origin: no side
    };
    // For the second row the horizontal direction is (-1, 0, 0), which times 12 gives x = -12; the
    // height stays at -4 in all three rows.
    for (const Row& row : rows) {
        SockRig rig;
        rig.model().setPosition(row.model);
        rig.frame();
        EXPECT_LT(pf::Vec3(rig.sock->localPosition() - row.sock).magnitude(), 1e-4f) << row.model.x;
        EXPECT_EQ(rig.sock->localScale(), pf::Vec3(0.5f, 0.5f, 0.5f));
    }
}

TEST(WinsockControl, TurnsIntoTheWindAtTheModel) {
    struct Row {
        pf::Vec3 wind;  ///< m/s, pointing where the wind comes from
        pf::Vec3 sockLooks;
        pf::Vec3 mastLooks;
    };
    // Both parts look downwind, against the stored vector. For (3, 4, 0), of length 5, the sock
    // looks along (-0.6, -0.8, 0), while the mast drops the height and looks along (-1, 0, 0). In
    // the calm row neither direction follows the wind's diagonal.
    const Row rows[] = {
        {{4, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
        {{0, 0, -3}, {0, 0, 1}, {0, 0, 1}},
        {{3, 4, 0}, {-0.6f, -0.8f, 0}, {-1, 0, 0}},  // the sock tilts with the updraft, the mast does not
        {{0.001f, 0, 0.001f}, pf::Vec3(-0.01f, -1, 0).normalized(), {-1, 0, 0}},  // calm: nearly straight down
    };
    for (const Row& row : rows) {
        SockRig rig;
        rig.model().setPosition({10, 5, 10});
        rig.blow(row.wind);
        rig.frames(3);
        EXPECT_NEAR(pf::Vec3::dot(rig.sockNode->forward(), row.sockLooks), 1, 1e-3f) << row.wind.x << " " << row.wind.y;
        EXPECT_NEAR(pf::Vec3::dot(rig.mast->forward(), row.mastLooks), 1, 1e-3f) << row.wind.x << " " << row.wind.y;
    }
}

TEST(WinsockControl, StartResetsTheMeasuredFrameRate) {
    SockRig rig;
    // Stale values are put in before the first frame; a start that kept the 12 would fail the
    // check below.
    rig.context().fps = 12;
    rig.context().timeleft = 2;
    rig.frame();
    EXPECT_GT(rig.context().fps, 23);  // measured afresh from 100 frames per second
}

}  // namespace
}  // namespace rcsim::test
