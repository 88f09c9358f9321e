#include "play/CloseUpCam.h"

#include "platform/render/Camera.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rcsim::test {
namespace {

TEST(CloseUpCam, FieldOfViewShrinksWithDistanceWithinItsRange) {
    struct Row {
        float distance;  ///< m
        float degrees;
    };
    const Row rows[] = {
        {6, 10},      // 60 / 6
        {60, 1},      // 60 / 60
        {600, 0.1f},  // the narrowest view
        {6000, 0.1f},
        {0.5f, 120},  // 120 degrees is as wide as the inset gets
        {0, 120},     // a model at the camera: no division by zero
        {std::numeric_limits<float>::quiet_NaN(), CloseUpCam::kMinFieldOfView},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(CloseUpCam::fieldOfViewFor(row.distance), row.degrees, 1e-4f) << row.distance;
}

/// The inset node at the origin with its camera and component, linked to the hub the way the hub finds it.
struct InsetRig : PlayRig {
    InsetRig() {
        pf::Node& node = engine().createNode("CloseUpCam");
        camera = &node.addComponent<pf::Camera>();
        inset = &node.addComponent<CloseUpCam>();
        hub().closeUpCam = inset->handle<CloseUpCam>();
    }
    pf::Camera* camera = nullptr;
    CloseUpCam* inset = nullptr;
};

TEST(CloseUpCam, FollowsTheContextsModelAndKeepsItsSize) {
    InsetRig rig;
    rig.frame();
    EXPECT_EQ(rig.camera->depth(), 2);  // drawn over the main camera
    const pf::Vec3 path[] = {{6, 0, 0}, {0, 30, 40}, {-120, 5, 160}};
    for (const pf::Vec3& at : path) {
        rig.model().setPosition(at);
        rig.frame();
        ASSERT_TRUE(rig.inset->model.get() == &rig.body());  // the context names the model each frame
        const pf::Node& node = rig.inset->node();
        EXPECT_NEAR(pf::Vec3::dot(node.forward(), at.normalized()), 1, 1e-4f) << at.x;
        EXPECT_NEAR(rig.camera->fieldOfView(), 60 / at.magnitude(), 1e-3f);
        EXPECT_EQ(node.localPosition(), pf::Vec3::zero());
        EXPECT_EQ(rig.camera->farClipPlane(), 1000);
    }
}

TEST(CloseUpCam, AModelAtTheInsetGivesAFiniteWideView) {
    InsetRig rig;
    rig.model().setPosition(pf::Vec3::zero());
    rig.frames(2);
    EXPECT_EQ(rig.camera->fieldOfView(), CloseUpCam::kMaxFieldOfView);
    const pf::Quat turn = rig.inset->node().rotation();
    EXPECT_TRUE(std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z) && std::isfinite(turn.w));
}

TEST(CloseUpCam, DemonstrationLayoutSwitchesTheInsetOff) {
    InsetRig rig;
    rig.model().setPosition({10, 0, 0});
    rig.frame();
    EXPECT_TRUE(rig.camera->enabled());
    rig.context().demoMode = 2;
    rig.frames(2);
    EXPECT_FALSE(rig.camera->enabled());
}

TEST(CloseUpCam, WithoutAModelNothingMoves) {
    InsetRig rig;
    rig.context().mobj.reset();
    rig.inset->node().setPosition({1, 2, 3});
    rig.frames(2);
    EXPECT_EQ(rig.inset->node().position(), pf::Vec3(1, 2, 3));
}

}  // namespace
}  // namespace rcsim::test
