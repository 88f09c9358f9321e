/*
 * Checks a camera component at two levels: bare objects for the mode table and speed curve, and
 * small scenes for placement, aim, zoom, ground and sky. A scene test builds its own rig, writes
 * the camera mode and model pose into it, advances it by frames, then reads back the camera node,
 * field of view and scenery. Expected positions come from the component's own follow and look
 * points, carried into the world through the model's body. Because a frame moves the camera,
 * quantities that depend on its earlier position are sampled before the frame runs. The course
 * test differs: after one frame it calls the follow step directly, with a tile built by hand.
 */
#include "play/LookAtCamera.h"

#include "model/ModelControl.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyDome.h"
#include "play/PlayRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim::test {
namespace {

using V = pf::Vec3;

// --- the mode table ----------------------------------------------------------------------------

TEST(LookAtCamera, ModeTableGivesEachModeAndKindItsParameters) {
    struct Row {
        int mode;
        int kind;
        bool transformable;
        // The rows below fill these members by position, so reordering the declarations would
        // silently swap expected values of the same type.
        float chaseMode, viewMode, chaseSpeed, chaseDist;
        V followPoint, lookAtPoint;
    };
    constexpr int heli = ModelControl::M_HELI, plane = ModelControl::M_PLANE, car = ModelControl::M_CAR;
    constexpr int boat = ModelControl::M_BOAT;
    const Row rows[] = {
        // pilot views keep the constructor's chase values and points
        {1, plane, false, 0, 0, 10, 10, {0, 0, 0}, {0, 0, 0}},
        {2, plane, false, 0, 3, 10, 10, {0, 0, 0}, {0, 0, 0}},
        {3, heli, false, 3, 998, 10, 10, {0, 0.5f, 0}, {-1, 0.5f, 0}},
        {4, boat, false, 1, 0, 1, 15, {0, 2, 0}, {0, 0, 0}},
        {4, heli, false, 1, 0, 3, 10, {0, 2, 0}, {0, 0, 0}},
        {4, plane, false, 1, 0, 4, 20, {0, 2, 0}, {0, 0, 0}},
        {4, plane, true, 1, 0, 4, 45, {0, 8, 0}, {0, 0, 0}},  // the convertible row comes last
        {5, plane, false, 1, 4, 6, 40, {0, 4, 5}, {-1, 2, 0}},
        {5, car, false, 1, 4, 5, 40, {0, 3, 0}, {0, 0, 0}},
        {5, car, true, 1, 4, 6, 40, {0, 6, 0}, {-1, 2, 0}},
        {6, heli, false, 1, 4, 6, 20, {0, 2, 5}, {-6, 2, 0}},
        {6, car, false, 1, 4, 6, 20, {0, 2, 0}, {0, 0, 0}},
        {6, heli, true, 1, 4, 6, 20, {0, 4, 0}, {-6, 2, 0}},
        {7, plane, false, 2, 998, 10, 10, {0, 2, 0}, {-1, 2, 0}},
        {7, car, false, 2, 998, 10, 0, {0, 0.9f, 0}, {-1, 0.9f, 0}},
        {9, plane, false, 1, 0, 10, 10, {0, 0, 0}, {0, 0, 0}},  // no such mode: nothing changes
    };
    for (const Row& row : rows) {
        // A fresh object per row matters: modes 1 and 2 leave the speed, distance and points
        // untouched, so a reused camera would show the previous row's values instead of the
        // constructor's 10, 10 and zero points.
        LookAtCamera camera;
        camera.applyMode(row.mode, row.kind, row.transformable);
        const std::string where = "mode " + std::to_string(row.mode) + " kind " + std::to_string(row.kind);
        EXPECT_EQ(camera.chaseMode, row.chaseMode) << where;
        EXPECT_EQ(camera.viewMode, row.viewMode) << where;
        EXPECT_EQ(camera.chaseSpeed, row.chaseSpeed) << where;
        EXPECT_EQ(camera.chaseDist, row.chaseDist) << where;
        EXPECT_EQ(camera.followPoint, row.followPoint) << where;
        EXPECT_EQ(camera.lookAtPoint, row.lookAtPoint) << where;
    }
}

// Only the chase mode is reset on the way from mode 5 to mode 1. The speed of 6 and the look point
// (-1, 2, 0) are mode 5's plane values, which the pilot view inherits.
TEST(LookAtCamera, PilotViewsKeepThePointsOfTheModeBefore) {
    LookAtCamera camera;
    camera.applyMode(5, ModelControl::M_PLANE, false);
    camera.applyMode(1, ModelControl::M_PLANE, false);
    EXPECT_EQ(camera.lookAtPoint, V(-1, 2, 0));
    EXPECT_EQ(camera.chaseSpeed, 6);
    EXPECT_EQ(camera.chaseMode, 0);
}

// The curve has three parts. With speed 4 and distance 20, 10 m gives 4 * 10 / 20 = 2, 30 m gives
// 4 + 4 * (30 - 20) = 44, and from 40 m on the result stays at 4 + 4 * 20 = 84.
TEST(LookAtCamera, ChaseSpeedGrowsWithDistance) {
    struct Row {
        float d;      ///< m
        float speed;  ///< m/s with chaseSpeed 4 and chaseDist 20
    };
    const Row rows[] = {
        {0, 0},   {10, 2},   {20, 4},  // in proportion up to the chase distance
        {30, 44},                      // then one chaseSpeed more per metre
        {40, 84}, {400, 84},           // no faster than at twice the distance
    };
    LookAtCamera camera;
    camera.chaseSpeed = 4;
    camera.chaseDist = 20;
    for (const Row& row : rows) EXPECT_NEAR(camera.chaseSpeedAt(row.d), row.speed, 1e-4f) << row.d;
    // With a zero distance the proportional part would divide by zero, and at d = 0 it would be 0
    // / 0. The expected result is the plain chase speed at each of these ranges, with neither the
    // ramp nor the cap applied.
    camera.chaseDist = 0;  // the course follow's distance
    for (const float d : {0.0f, 1.0f, 50.0f}) EXPECT_EQ(camera.chaseSpeedAt(d), 4) << d;
}

// --- placement and aim on a model path --------------------------------------------------------

const V kPilot{0, 0, -10};  ///< m, where the scene puts the camera

// Adds a camera node to the play rig. The node and its components are created through the engine,
// and the rig keeps plain pointers to the two components, so it must not be used to reach them
// once the node is gone.
struct CameraRig : PlayRig {
    CameraRig() {
        pf::Node& node = engine().createNode("GameCamera");
        node.setPosition(kPilot);
        camera = &node.addComponent<pf::Camera>();
        look = &node.addComponent<LookAtCamera>();
        // The kind selects the table row, so tests on this rig that name a table mode get the
        // plane's numbers, such as speed 4 and distance 20 in mode 4.
        context().mType = ModelControl::M_PLANE;
        // The yaw makes body-frame offsets differ from world offsets. A point such as (-1, 2, 0)
        // added without rotation would land in the wrong place and fail the aim checks.
        model().setRotation(pf::Quat::euler(0, 30, 0));
    }
    pf::Node& node() { return look->node(); }
    /// The body-frame point p in the world.
    V world(const V& p) { return body().transformPoint(body().localPosition() + p); }
    /// Zoom of the view modes: 0 at 5 m from the follow point, 1 at 150 m.
    float zoom(const V& cameraAt) {
        const float d = pf::Vec3(world(look->followPoint) - cameraAt).magnitude();
        // The range is clamped before scaling, so the result stays within 0 to 1. For example,
        // 77.5 m gives 72.5 / 145 = 0.5, and a 14 degree span then takes the field of view from 25
        // to 18.
        return (std::clamp(d, 5.0f, 150.0f) - 5) / 145;
    }
    // One minus the cosine of the angle between the view direction and the target: 0 when aimed
    // exactly, 2 when facing away. A limit of 1e-5 allows about a quarter of a degree. The target
    // must not coincide with the camera, since there would be no direction to normalise.
    float aimError(const V& target) {
        return 1 - V::dot(node().forward(), pf::Vec3(target - node().position()).normalized());
    }
    pf::Camera* camera = nullptr;
    LookAtCamera* look = nullptr;
};

/// The model's path: a climbing turn out in front of the pilot.
V pathAt(int step) {
    const float t = static_cast<float>(step) * 0.25f;
    return {30 * std::sin(t), 5 + 2 * t, 40 + 30 * std::cos(t)};
}

TEST(LookAtCamera, PilotViewsStayAndAimAtTheModel) {
    struct Row {
        float mode;
        float zoomSpan;  ///< degrees of field of view lost from 5 m to 150 m
    };
    for (const Row row : {Row{1, 14}, Row{2, 0}}) {  // the real view does not zoom
        CameraRig rig;
        rig.context().camMode = row.mode;
        for (int step = 0; step < 8; ++step) {
            rig.model().setPosition(pathAt(step));
            rig.frame();
            EXPECT_EQ(rig.node().position(), kPilot) << row.mode;
            EXPECT_LT(rig.aimError(rig.body().position()), 1e-5f) << row.mode << " step " << step;
            // At step 0 in mode 1 the model is about 80.2 m away, so the zoom is about 0.52 and
            // the expected angle about 17.7 degrees. A span of 0 keeps the real view at 25
            // throughout.
            EXPECT_NEAR(rig.camera->fieldOfView(), 25 - row.zoomSpan * rig.zoom(kPilot), 1e-3f) << row.mode;
        }
        EXPECT_EQ(rig.context().gameCamera.get(), &rig.node());
    }
}

TEST(LookAtCamera, ZoomedViewAimsAtTheLookPointLeftByTheModeBefore) {
    CameraRig rig;
    rig.model().setPosition(pathAt(2));
    rig.context().camMode = 5;
    rig.frame();
    // The mode 5 frame was needed to load its look point, but it also moves the camera. Putting
    // the camera back lets the later check show that the pilot view itself does not move it.
    rig.node().setPosition(kPilot);
    rig.context().camMode = 1;
    rig.frames(2);
    EXPECT_EQ(rig.node().position(), kPilot);
    EXPECT_LT(rig.aimError(rig.world({-1, 2, 0})), 1e-5f);
}

TEST(LookAtCamera, OnBoardViewsRideAtTheFollowPointLookingAhead) {
    for (const float mode : {3.0f, 7.0f}) {
        CameraRig rig;
        rig.context().camMode = mode;
        for (int step = 0; step < 6; ++step) {
            rig.model().setPosition(pathAt(step));
            // Pitch changes with the step while yaw and roll stay non-zero, so a camera that
            // copied just the heading would fail the forward and up comparisons.
            rig.model().setRotation(pf::Quat::euler(10.0f * static_cast<float>(step), 20, 5));
            // Sampled before the frame so that the exact comparison afterwards detects a change
            // made by this frame, whatever the starting angle is.
            const float fov = rig.camera->fieldOfView();
            rig.frame();
            const V ahead = rig.body().transformDirection(V::left());  // the model's forward is its -x
            EXPECT_LT(pf::Vec3(rig.node().position() - rig.world(rig.look->followPoint)).magnitude(), 1e-4f) << mode;
            EXPECT_NEAR(V::dot(rig.node().forward(), ahead), 1, 1e-4f) << mode << " step " << step;
            EXPECT_NEAR(V::dot(rig.node().up(), rig.body().up()), 1, 1e-4f) << mode;
            EXPECT_EQ(rig.camera->fieldOfView(), fov);  // no zoom on board
        }
    }
}

TEST(LookAtCamera, ChaseViewsStepTowardsTheFollowPointAndAim) {
    struct Row {
        float mode;
        float zoomSpan;  ///< degrees of field of view lost from 5 m to 150 m
    };
    for (const Row row : {Row{4, 14}, Row{5, 14}, Row{6, 14}}) {
        CameraRig rig;
        rig.context().camMode = row.mode;
        // Far behind the path, so the first steps fall on the fast part of the speed curve: beyond
        // twice the chase distance the plane in mode 4 moves at 84 m/s.
        rig.node().setPosition({0, 0, -200});
        // Runs once before the loop so that the mode's follow point and chase distance are loaded.
        // The loop reads both before its own frame, and would otherwise predict from the
        // constructor's values.
        rig.frame();
        for (int step = 0; step < 8; ++step) {
            rig.model().setPosition(pathAt(step));
            const V before = rig.node().position();
            const V follow = rig.world(rig.look->followPoint);
            const float d = pf::Vec3(follow - before).magnitude();
            // Taken from the position before the move, because the expected field of view is the
            // one for the distance at the start of the frame.
            const float zoom = rig.zoom(before);
            rig.frame();
            const V moved = rig.node().position() - before;
            const float expected = rig.look->chaseSpeedAt(d) * PlayRig::kFrame;
            if (d >= rig.look->chaseDist) {
                EXPECT_NEAR(moved.magnitude(), expected, 1e-3f) << row.mode << " step " << step;
                // The step must point straight at the follow point, height included; checking its
                // length alone would accept a move in a wrong direction.
                EXPECT_NEAR(V::dot(moved.normalized(), pf::Vec3(follow - before).normalized()), 1, 1e-4f) << row.mode;
            } else {
                EXPECT_NEAR(moved.x, 0, 1e-6f);  // inside the chase distance only the height is corrected
                EXPECT_NEAR(moved.z, 0, 1e-6f);
            }
            EXPECT_LT(rig.aimError(rig.world(rig.look->lookAtPoint)), 1e-5f) << row.mode;
            EXPECT_NEAR(rig.camera->fieldOfView(), 25 - row.zoomSpan * zoom, 1e-3f) << row.mode;
        }
    }
}

TEST(LookAtCamera, FollowSettlesAtTheChaseDistance) {
    CameraRig rig;
    rig.context().camMode = 4;  // plane: speed 4, distance 20, 2 m above the model
    rig.model().setPosition({0, 10, 100});
    // Starts 200 m away at the follow point's own height, 10 + 2 = 12. Covering 160 m at 84 m/s
    // takes about 1.9 s, and closing from 40 m to 20 m at the falling speed about 0.8 s more,
    // after which the horizontal approach stops. The half metre tolerance covers the last step.
    rig.node().setPosition({0, 12, -100});
    rig.frames(60 * 10);
    const V follow = rig.world({0, 2, 0});
    EXPECT_NEAR(pf::Vec3(follow - rig.node().position()).magnitude(), 20, 0.5f);
    EXPECT_NEAR(rig.node().position().y, follow.y, 0.5f);
}

TEST(LookAtCamera, CloseUpInsetIsOffWhileChasing) {
    CameraRig rig;
    pf::Node& insetNode = rig.engine().createNode("CloseUpCam");
    pf::Camera& inset = insetNode.addComponent<pf::Camera>();
    rig.context().camMode = 5;
    rig.model().setPosition(pathAt(1));
    rig.frames(2);
    EXPECT_FALSE(inset.enabled());
}

// --- edge cases: no NaN, a sane field of view -----------------------------------------------

bool finite(const pf::Node& node) {
    return pf::mathf::isFinite(node.position()) && pf::mathf::isFinite(node.rotation());
}

TEST(LookAtCamera, ZeroChaseDistanceAtTheFollowPointStaysFinite) {
    CameraRig rig;
    rig.model().setPosition({5, 3, 20});
    rig.context().camMode = 4;
    rig.frame();
    rig.context().camMode = 8;  // no course: the chase goes on with speed 30 and distance 0
    // Puts the camera exactly on its target, so the direction to it has zero length while the
    // chase distance is zero too. Normalising or dividing without a guard would produce NaN here.
    rig.node().setPosition(rig.world(rig.look->followPoint));
    for (int i = 0; i < 30; ++i) {
        rig.frame();
        ASSERT_TRUE(finite(rig.node())) << "frame " << i;
        ASSERT_TRUE(std::isfinite(rig.camera->fieldOfView()));
    }
    EXPECT_EQ(rig.look->chaseSpeed, 30);
    EXPECT_EQ(rig.look->chaseDist, 0);
    // The limit is one step of overshoot: 30 m/s for 1/60 s is 0.5 m, plus a small rounding
    // margin.
    EXPECT_LT(pf::Vec3(rig.node().position() - rig.world(rig.look->followPoint)).magnitude(), 0.5f + 1e-3f);
}

TEST(LookAtCamera, ModelAtTheCameraLeavesTheAimAlone) {
    for (const float mode : {1.0f, 2.0f, 4.0f, 5.0f}) {
        CameraRig rig;
        rig.context().camMode = mode;
        // Modes 1 and 2 take no points from the table, so their target falls on the camera itself
        // and gives no direction to aim along. Modes 4 and 5 bring their own follow points, which
        // puts the model at the camera in a chase as well.
        rig.look->followPoint = V::zero();
        rig.model().setPosition(kPilot);
        rig.model().setRotation(pf::Quat::identity());
        rig.node().setRotation(pf::Quat::euler(0, 45, 0));
        rig.frames(3);
        EXPECT_TRUE(finite(rig.node())) << mode;
        const float fov = rig.camera->fieldOfView();
        // Checks the limits instead of one exact angle, because at near zero range the requirement
        // is just a finite pose and a usable field of view.
        EXPECT_TRUE(fov >= LookAtCamera::kMinFieldOfView && fov <= LookAtCamera::kMaxFieldOfView) << mode;
    }
}

TEST(LookAtCamera, KeepInFrameAimHoldsTheModelNearTheCentre) {
    CameraRig rig;
    rig.context().camMode = 0;  // no table mode: the scene's view mode stays
    // Set by hand because mode 0 selects no table row. A mode with a row would overwrite both
    // values when applied.
    rig.look->chaseMode = 0;
    rig.look->viewMode = 1;
    for (int step = 0; step < 40; ++step) {
        // Half the usual circle, moved 30 m out: radius 15 m around z = 50. The 40 steps cover
        // more than one and a half turns, so the model crosses the view in both directions.
        rig.model().setPosition(pathAt(step) * 0.5f + V(0, 0, 30));
        rig.frame();
        ASSERT_TRUE(finite(rig.node()));
        if (step < 10) continue;  // the first frames turn away from the start offsets, then it settles
        const V screen = rig.camera->worldToScreenPoint(rig.body().position());
        EXPECT_GT(screen.z, 0) << step;  // in front of the camera
        // Dividing by the pixel size puts the centre at 0.5, so a deviation below 0.5 means the
        // model is within the picture, though it may be close to an edge.
        EXPECT_LT(std::fabs(screen.x / static_cast<float>(rig.camera->pixelWidth()) - 0.5f), 0.5f) << step;
        EXPECT_LT(std::fabs(screen.y / static_cast<float>(rig.camera->pixelHeight()) - 0.5f), 0.5f) << step;
    }
    EXPECT_EQ(rig.look->seeOnce, 1);
}

// --- ground objects, landscape and sky -------------------------------------------------------

struct FieldRig : CameraRig {
    FieldRig() {
        context().lType = Context::L_DEFAULT;
        landscape = &engine().createNode("Landscape");
        context().landscape = landscape->handle();
    }
    void floorCubes() {
        cube = &ground("FloorCube", -1.7f);
        cube1 = &ground("FloorCube1", -1.7f);
        // The pointer is used unchecked, so the ground helper has to supply a box collider along
        // with the node.
        cube->getComponent<pf::BoxCollider>()->setSize({400, 1, 400});
    }
    pf::Node* landscape = nullptr;
    pf::Node* cube = nullptr;
    pf::Node* cube1 = nullptr;
};

TEST(LookAtCamera, PilotViewScalesTheFarClipAndLandscapeWithTheModelsRange) {
    struct Row {
        V model;        ///< m
        bool cubes;     ///< the field has both floor cubes
        float farClip;  ///< m
        float landscapeScale;
        bool secondCube;  ///< the second cube is out beside the first
    };
    const Row rows[] = {
        {{0, 0, 200}, true, 1000, 200, true},  // 5 x 200; past 175 m the first cube follows the model
        {{20, 0, 10}, true, 200, 40, false},   // closer than 40 m counts as 40
        {{0, 0, 200}, false, 1000, 2, false},  // without the cubes nothing scales with range
    };
    for (const Row& row : rows) {
        FieldRig rig;
        if (row.cubes) rig.floorCubes();
        rig.context().camMode = 1;
        rig.model().setPosition(row.model);
        rig.frame();
        // The camera stands 210 m from the model in the first row, yet the expected figures are
        // 1000 and 200. In the second row the 40 m floor gives 5 * 40 = 200 and a scale of 40.
        EXPECT_NEAR(rig.camera->farClipPlane(), row.farClip, 1e-2f) << row.model.z;
        EXPECT_NEAR(rig.landscape->localScale().x, row.landscapeScale, 1e-3f) << row.model.z;
        if (!row.cubes) continue;
        EXPECT_EQ(rig.cube1->activeSelf(), row.secondCube);
        // When the second cube is shown, the first one moves to the model's x and z but keeps its
        // own height of -1.7. Otherwise it stays at the origin.
        const V expectedCube = row.secondCube ? V(row.model.x, -1.7f, row.model.z) : V(0, -1.7f, 0);
        EXPECT_LT(pf::Vec3(rig.cube->localPosition() - expectedCube).magnitude(), 1e-3f);
    }
}

TEST(LookAtCamera, ChaseKeepsTheLandscapeOnTheCamera) {
    FieldRig rig;
    rig.context().camMode = 4;
    rig.model().setPosition(pathAt(3));
    rig.frames(3);
    // Exact equality after several moving frames requires the landscape to be placed after the
    // camera's step; a landscape placed before it would trail by one step.
    EXPECT_EQ(rig.landscape->localPosition(), rig.node().localPosition());
    EXPECT_EQ(rig.landscape->localScale(), V(2, 2, 2));
    EXPECT_EQ(rig.camera->farClipPlane(), 1000);
}

TEST(LookAtCamera, GrassFloorJumpsByBandsAndGrowsAboveAHundredMetres) {
    FieldRig rig;
    pf::Node& grass = rig.ground("GrassFloor", -1.7f);
    pf::MeshRenderer& renderer = grass.addComponent<pf::MeshRenderer>();
    rig.context().camMode = 1;
    rig.model().setPosition({0, 50, 30});
    // Pilot views do not move the camera, so the position written here still holds when the ground
    // is updated.
    rig.node().setPosition({600, 0, 0});
    rig.frame();
    EXPECT_EQ(grass.localPosition(), V(0, -1.7f, 0));  // still in the first 1000 m band
    EXPECT_EQ(grass.localScale(), V(1, 1, 1));
    EXPECT_FALSE(renderer.enabled());  // hidden in the pilot views

    rig.node().setPosition({1500, 0, 0});
    rig.model().setPosition({1500, 300, 30});
    rig.frame();
    EXPECT_EQ(grass.localPosition(), V(1500, -1.7f, 0));
    // A model height of 300 m gives 300 / 100 = 3. At 50 m the scale stayed at 1, so the ratio is
    // not allowed to shrink the floor. The vertical scale is left alone to keep the surface level
    // unchanged.
    EXPECT_NEAR(grass.localScale().x, 3, 1e-5f);
    EXPECT_EQ(grass.localScale().y, 1);

    rig.context().camMode = 4;
    rig.frame();
    EXPECT_TRUE(renderer.enabled());
}

TEST(LookAtCamera, SkyDomeAndLightFollowTheCameraBeforeItCulls) {
    FieldRig rig;
    pf::Node& light = rig.engine().createNode("DirectionalLight");
    pf::Node& dome = rig.engine().createNode("Sky Dome");
    dome.addComponent<pf::SkyDome>();
    rig.context().skyDome = dome.handle();
    rig.context().camMode = 4;
    rig.model().setPosition(pathAt(0));
    rig.frames(3);
    EXPECT_FALSE(light.activeSelf());  // the sky lights the scene
    // The chase moves the camera during these frames, so an exact match shows the dome was placed
    // after the last move.
    EXPECT_EQ(dome.position(), rig.node().position());
    // Five percent inside the far plane, which keeps the dome from being clipped away: a far clip
    // of 1000 gives a scale of 950.
    EXPECT_NEAR(dome.localScale().x, 0.95f * rig.camera->farClipPlane(), 1e-3f);
}

// --- course follow ---------------------------------------------------------------------------

TEST(LookAtCamera, CourseFollowSitsBehindTheModelOnItsTile) {
    struct Row {
        V tileAt;
        V entryAxis;
        float direction;
        float camMode;
        V model;
        V target;  ///< where the camera goes
        V look;    ///< where it looks
    };
    // In the first row the target is the model's z of 30 minus 20, at the model's own x. In the
    // second, travel towards -x puts "behind" at 15 + 20 = 35, and z is the tile's 0 instead of
    // the model's 4. Both look 0.7 m above the model.
    const Row rows[] = {
        // the course runs along z: 20 m behind, 3 m above the tile
        {{0, 0, 0}, {1, 0, 0}, 1, 0, {2, 1, 30}, {2, 3, 10}, {2, 1.7f, 30}},
        // along x, travelling towards -x, on the tile's centre line
        {{10, 0, 0}, {0, 0, 1}, -1, 1, {15, 1, 4}, {35, 3, 0}, {15, 1.7f, 4}},
    };
    for (const Row& row : rows) {
        CameraRig rig;
        pf::Node& tile = rig.engine().createNode("Tile");
        tile.setPosition(row.tileAt);
        rig.model().setPosition(row.model);
        rig.frame();
        // Holds a bare pointer to the tile node, so the node has to outlive both follow calls.
        const LookAtCamera::CourseTile course{&tile, row.entryAxis, row.direction, row.camMode};

        rig.look->chaseSpeed = 30;                           // as the course follow sets it
        rig.node().setPosition(row.target + V(0, 0, 0.2f));  // closer than one step: snaps
        rig.look->followCourse(course);
        EXPECT_LT(pf::Vec3(rig.node().position() - row.target).magnitude(), 1e-4f);
        EXPECT_LT(rig.aimError(row.look), 1e-5f);

        const V start = row.target + V(0, 10, 0);  // far: one step of 30 m/s over the fixed step
        rig.node().setPosition(start);
        rig.look->followCourse(course);
        // This step is measured with the fixed time step, unlike the chase views above, which move
        // by the frame time. The 10 m gap is far longer than one step, so the camera must not
        // snap.
        EXPECT_NEAR(pf::Vec3(rig.node().position() - start).magnitude(), 30 * rig.engine().time().fixedDeltaTime(),
                    1e-4f);
        // The length check alone would also accept a step away from the target, which lies
        // straight below the start.
        EXPECT_LT(rig.node().position().y, start.y);
    }
}

}  // namespace
}  // namespace rcsim::test
