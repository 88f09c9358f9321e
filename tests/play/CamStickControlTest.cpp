/*
 * Tests the small views that show the transmitter's sticks: which axis each stick stands for,
 * where the views lie on the screen, how the gimbals tilt and when the cameras are on. The mapping
 * test writes its modes straight into the hub and calls trans without running a frame. The gimbal
 * and display tests put settings into the context and run frames, so that the component picks them
 * up itself.
 */
#include "play/CamStickControl.h"

#include "model/ModelControl.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

namespace rcsim::test {
namespace {

TEST(CamStickControl, TransUndoesTheStickModes) {
    // One combination of modes and the axis expected for each index. An expected 0 for an index
    // above 0 means that there is no mapping.
    struct Row {
        int controlMode;
        int kind;  ///< model kind
        int boatMode;
        int demoMode;
        bool transModel;
        int axes[5];  ///< trans(0) .. trans(4)
    };
    constexpr int plane = ModelControl::M_PLANE, boat = ModelControl::M_BOAT, car = ModelControl::M_CAR;
    // The aircraft modes swap two independent pairs: mode 2 neither, mode 1 the pair 2 and 3, mode
    // 4 the pair 1 and 4, and mode 3 both. Boats and cars take one pair from the boat mode
    // instead. A car in mode 1 with boat mode 6 therefore swaps 2 and 3 for the first and 1 and 4
    // for the second, giving 0, 4, 3, 2, 1.
    const Row rows[] = {
        {1, plane, 6, 0, false, {0, 1, 3, 2, 4}},  // mode 1 swaps 2 and 3
        {2, plane, 6, 0, false, {0, 1, 2, 3, 4}}, {3, plane, 6, 0, false, {0, 4, 3, 2, 1}},
        {4, plane, 6, 0, false, {0, 4, 2, 3, 1}}, {7, plane, 6, 0, false, {0, 0, 0, 0, 0}},  // no such mode
        {2, boat, 5, 0, false, {0, 1, 3, 2, 4}},  // boat mode 5 swaps 2 and 3
        {1, boat, 5, 0, false, {0, 1, 3, 2, 4}},  // in place of the aircraft mapping
        {2, car, 6, 0, false, {0, 4, 2, 3, 1}},   // boat mode 6 swaps 1 and 4
        {1, car, 6, 0, false, {0, 4, 3, 2, 1}},   // keeping the aircraft mapping of 2 and 3
        {2, car, 6, 0, true, {0, 1, 2, 3, 4}},    // a converting model keeps the aircraft mapping
        {2, car, 6, 1, false, {0, 1, 2, 3, 4}},   // so does the demonstration
    };
    // Each row gets a new rig, so no mode carries over from the row before.
    for (const Row& row : rows) {
        PlayRig rig;
        CamStickControl& view = rig.engine().createNode("CamLJS").addComponent<CamStickControl>();
        // The handle is set by hand because no frame runs before trans needs it.
        view.ctl = rig.hub().handle<Controller>();
        rig.hub().controlMode = row.controlMode;
        rig.hub().mType = row.kind;
        rig.hub().controlModeBoat = row.boatMode;
        rig.hub().demoMode = row.demoMode;
        rig.hub().transModel = row.transModel;
        for (int ind = 0; ind <= 4; ++ind)
            EXPECT_EQ(view.trans(ind), row.axes[ind])
                << "mode " << row.controlMode << " kind " << row.kind << " ind " << ind;
        // Index 5 is outside the axes and maps to 0 in every mode.
        EXPECT_EQ(view.trans(5), 0);
    }
}

TEST(CamStickControl, ViewRectanglesAreSquareInTheLowerCorners) {
    // A rectangle is x, y, width and height as fractions of the screen. On 1600 × 900 the width
    // 0.16875 is 270 pixels, which is 0.3 of the height. The right view starts at 0.73125 and so
    // ends at 0.9.
    const auto wide = CamStickControl::viewRect(true, 1600.0f / 900.0f);
    const auto wideRight = CamStickControl::viewRect(false, 1600.0f / 900.0f);
    EXPECT_NEAR(wide[2], 0.16875f, 1e-6f);
    EXPECT_NEAR(wideRight[0], 0.73125f, 1e-6f);
    EXPECT_NEAR(wide[0], 0.05625f, 1e-6f);
    EXPECT_NEAR(wide[3] * 900, wide[2] * 1600, 1e-3f);  // square in pixels
    // On a screen twice as tall as wide, a square of height 0.15 has the width 0.3. The right
    // view, starting at 0.6, ends at 0.9 here too.
    const auto tall = CamStickControl::viewRect(true, 0.5f);
    const auto tallRight = CamStickControl::viewRect(false, 0.5f);
    EXPECT_NEAR(tall[0], 0.1f, 1e-6f);
    EXPECT_NEAR(tall[1], 0.05f, 1e-6f);
    EXPECT_NEAR(tallRight[0], 0.6f, 1e-6f);
    EXPECT_NEAR(tall[3], 0.15f, 1e-6f);
}

/// The left view with its gimbal model, the touch-stick pictures and the inset.
struct StickRig : PlayRig {
    // The view is handed no pointers to these nodes, so their names and nesting have to stay as
    // the component expects. The horizontal gimbal sits below the vertical one and tilts along
    // with it. The component is added last, when everything it works on exists.
    StickRig() {
        pf::Node& viewNode = engine().createNode("CamLJS");
        camera = &viewNode.addComponent<pf::Camera>();
        pf::Node& stick = engine().createNode("stick8", &viewNode);
        pf::Node& yMov = engine().createNode("YGimbal_mov", &stick);
        vertical = &engine().createNode("YGimbal_rot", &yMov);
        pf::Node& xMov = engine().createNode("XGimbal_mov", vertical);
        horizontal = &engine().createNode("XGimbal_rot", &xMov);
        for (const char* name : {"LStick", "RStick", "LStickBase", "RStickBase"})
            pictures.push_back(&engine().createNode(name).addComponent<pf::Image>());
        inset = &engine().createNode("CloseUpCam").addComponent<pf::Camera>();
        view = &viewNode.addComponent<CamStickControl>();
        view->ch1 = 4;  // the left stick's horizontal and vertical axes
        view->ch2 = 3;
        context().showControlSticks = 1;
    }
    // The nodes and components are owned by the engine; these pointers are valid as long as the
    // rig.
    pf::Camera* camera = nullptr;
    pf::Camera* inset = nullptr;
    pf::Node* vertical = nullptr;
    pf::Node* horizontal = nullptr;
    std::vector<pf::Image*> pictures;
    CamStickControl* view = nullptr;
};

TEST(CamStickControl, GimbalsTiltWithTheSticksTheViewShows) {
    StickRig rig;
    rig.context().controlMode = 1;
    // The mode is in place before the first frame, and the stick values are set after it. The
    // second frame turns them into gimbal angles.
    rig.frame();
    rig.hub().setAxis(3, 0.5f);   // left stick vertical: the elevator in mode 1
    rig.hub().setAxis(4, -0.4f);  // left stick horizontal: the rudder
    rig.frame();
    EXPECT_EQ(rig.view->trans(3), 2);
    // Full deflection is 30 degrees, so 0.5 gives 15 about x. The horizontal axis turns the other
    // way: -0.4 gives +12 about z. The angle between expected and actual rotation is compared, so
    // all three axes are checked at once.
    EXPECT_NEAR(pf::Quat::angle(rig.vertical->localRotation(), pf::Quat::euler(15, 0, 0)), 0, 1e-2f);
    EXPECT_NEAR(pf::Quat::angle(rig.horizontal->localRotation(), pf::Quat::euler(0, 0, 12)), 0, 1e-2f);
    for (const pf::Image* picture : rig.pictures) EXPECT_FALSE(picture->enabled());  // only the views show them
    EXPECT_TRUE(rig.camera->enabled());
}

TEST(CamStickControl, ViewsAndInsetFollowTheDisplaySettings) {
    struct Row {
        float showSticks;
        bool showCloseCam;
        int kind;
        float camMode;
        bool view;
        bool inset;
    };
    // The first three rows switch one display setting at a time for a plane. The others leave both
    // settings on and vary the model kind and camera mode, which affect only the inset.
    const Row rows[] = {
        {1, true, ModelControl::M_PLANE, 1, true, true},
        {0, true, ModelControl::M_PLANE, 1, false, true},
        {1, false, ModelControl::M_PLANE, 1, true, false},
        {1, true, ModelControl::M_BOAT, 1, true, false},  // no inset for boats and cars
        {1, true, ModelControl::M_CAR, 2, true, false},
        {1, true, ModelControl::M_HELI, 3, true, false},  // nor in the on-board pilot view and the follow
        {1, true, ModelControl::M_HELI, 4, true, false},
    };
    for (const Row& row : rows) {
        // A new rig for each row, so the cameras start from the same state and cannot keep what an
        // earlier row switched off.
        StickRig rig;
        rig.context().showControlSticks = row.showSticks;
        rig.context().showCloseCam = row.showCloseCam;
        rig.context().mType = row.kind;
        rig.context().camMode = row.camMode;
        rig.frames(2);
        EXPECT_EQ(rig.camera->enabled(), row.view) << row.kind << " " << row.camMode;
        EXPECT_EQ(rig.inset->enabled(), row.inset) << row.kind << " " << row.camMode;
    }
}

}  // namespace
}  // namespace rcsim::test
