/*
 * Checks the inset camera that WinsockCam drives: when it is shown, where it looks and how a low
 * frame rate turns it off. The rig builds a small windsock model and a camera node, then sets the
 * display switch, the wind and the wind number in the shared context. The tests change those
 * context values, run frames and read the result from the camera.
 */
#include "play/WinsockCam.h"

#include "platform/render/Camera.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

// The base rig supplies engine, context and frame stepping. The defaults set here are the ones
// under which the inset shows, so a test needs to change just the value it is about.
struct SockCamRig : PlayRig {
    SockCamRig() {
        sock = &engine().createNode("winsock");
        sock->setPosition({6, -4, 8});
        pf::Node& verMov = engine().createNode("ver_mov", sock);
        pf::Node& verRot = engine().createNode("ver_rot", &verMov);
        arm = &engine().createNode("arm", &verRot);
        arm->setLocalPosition({0, 2, 0});
        pf::Node& node = engine().createNode("SockCam");
        node.setPosition({0, 0, -5});
        camera = &node.addComponent<pf::Camera>();
        node.addComponent<WinsockCam>();
        context().showWindsock = true;
        context().wind = shippedWind(sourceRoot() / "resources", "GustyDay1");
        context().curWind = 3;
    }
    pf::Node* sock = nullptr;
    pf::Node* arm = nullptr;
    pf::Camera* camera = nullptr;
};

TEST(WinsockCam, ShowsTheSockWhileAWindBlowsAndTheDisplayIsOn) {
    struct Row {
        bool show;
        int wind;
        bool on;
    };
    // The first row is the working case, and the other two switch off one condition at a time: the
    // display flag, then the wind number 0.
    for (const Row& row : {Row{true, 3, true}, Row{false, 3, false}, Row{true, 0, false}}) {
        SockCamRig rig;
        rig.context().showWindsock = row.show;
        rig.context().curWind = row.wind;
        rig.frames(2);
        EXPECT_EQ(rig.camera->enabled(), row.on) << row.show << " " << row.wind;
    }
}

TEST(WinsockCam, LooksAtTheArm) {
    SockCamRig rig;
    rig.frames(2);
    // The arm's own offset is taken through the arm's transform, so the target lies beyond the
    // arm. With the rig's unturned nodes the arm is at (6, -2, 8) and the target at (6, 0, 8).
    const pf::Vec3 target = rig.arm->transformPoint(rig.arm->localPosition());
    const pf::Node& node = rig.camera->node();
    EXPECT_NEAR(pf::Vec3::dot(node.forward(), pf::Vec3(target - node.position()).normalized()), 1, 1e-5f);
    EXPECT_EQ(rig.camera->rect().x, 0.45f);
    EXPECT_EQ(rig.camera->rect().width, 0.4f);
}

TEST(WinsockCam, OneSlowFrameSwitchesTheInsetOffForTheScreen) {
    SockCamRig rig;
    rig.frames(2);
    // Without this check the EXPECT_FALSE after the slow frame would also pass for a camera that
    // had not come on at all.
    ASSERT_TRUE(rig.camera->enabled());
    rig.context().fps = 20;
    rig.frame();
    EXPECT_FALSE(rig.camera->enabled());
    // A good frame rate does not bring the inset back: one frame at 20 is enough to keep it off.
    rig.context().fps = 60;
    rig.frames(3);
    EXPECT_FALSE(rig.camera->enabled());
}

}  // namespace
}  // namespace rcsim::test
