/*
 * Checks how the camera turns its pose, lens and viewport settings into points, rays, matrices and
 * pixel sizes. GoogleTest builds the fixture afresh for each test, so settings carry over between
 * the rows of one test but not between tests. Poses go in through the node, settings through the
 * camera, and the results come back in three forms: viewport fractions, screen pixels counted from
 * the bottom left, and world points. In screen and viewport points z is the depth along the view
 * direction. Several tests compare two routes to the same answer, such as the projection matrix
 * against the viewport point.
 */
#include "platform/render/Camera.h"

#include "platform/io/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pf = rcsim::platform;

namespace {

// Each axis may be off by the tolerance on its own, and a failure names the axis that missed.
void expectNear(const pf::Vec3& actual, const pf::Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// An engine with its default 800 × 600 screen and one camera.
class CameraTest : public testing::Test {
protected:
    // Members are initialised in declaration order and the references below are obtained through
    // the engine, so it has to stay first.
    pf::Engine engine;
    pf::RenderWorld& world = engine.addModule<pf::RenderWorld>();
    pf::Node& node = engine.createNode("Main Camera");
    pf::Camera& camera = node.addComponent<pf::Camera>();

    // The camera has no pose of its own here: it follows the node, so moving the node is enough.
    void place(const pf::Vec3& position, const pf::Quat& rotation) {
        node.setPosition(position);
        node.setRotation(rotation);
    }
};

TEST_F(CameraTest, RenderingNowNeedsATargetAndARenderer) {
    // Created before the first render call, so that the messages of both refusals are captured.
    pf::LogCapture log;
    // No target: nothing to draw into.
    EXPECT_FALSE(camera.render());
    EXPECT_TRUE(log.contains("needs a target texture"));
    // A target, but no renderer (headless).
    camera.setTargetTexture(pf::RenderTarget::create(8, 8));
    EXPECT_FALSE(camera.render());
    EXPECT_TRUE(log.contains("no renderer"));
    // A refused render leaves the new target as it was created, with its first pixel transparent
    // black.
    EXPECT_EQ(camera.targetTexture()->pixels().front(), (pf::Rgba8{0, 0, 0, 0}));
}

}  // namespace

TEST_F(CameraTest, FieldOfViewIsClamped) {
    struct Row {
        float degrees;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {60.0f, 60.0f},   {0.0f, 0.01f},    {-30.0f, 0.01f}, {0.005f, 0.01f},
        {179.0f, 179.0f}, {180.0f, 179.0f}, {1e9f, 179.0f},  {nan, 179.0f},  // ignored: the previous value stays
    };
    // The rows share one camera and their order matters: NaN expects 179 only because the row
    // before it left 179 behind.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        camera.setFieldOfView(row.degrees);
        EXPECT_FLOAT_EQ(camera.fieldOfView(), row.expected);
    }
}

TEST_F(CameraTest, ClipPlanesStayOrdered) {
    struct Row {
        const char* what;
        float nearPlane, farPlane;  // set in this order
        float expectedNear, expectedFar;
    };
    const std::vector<Row> rows = {
        {"ordinary", 0.1f, 5000.0f, 0.1f, 5000.0f},
        {"zero near", 0.0f, 100.0f, pf::Camera::kMinNearClip, 100.0f},
        {"negative near", -1.0f, 100.0f, pf::Camera::kMinNearClip, 100.0f},
        {"far before near", 10.0f, 5.0f, 10.0f, 10.0f + pf::Camera::kMinClipRange},
        {"near beyond far pushes far", 2000.0f, 0.0f, 2000.0f, 2000.0f + pf::Camera::kMinClipRange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from 0.3 and 1000. Near goes back first, because a near plane still
        // above 1000 would push the far plane up. In the last row, near 2000 passes the old far of
        // 1000, and the far value 0 set afterwards still ends just above 2000.
        camera.setNearClipPlane(0.3f);
        camera.setFarClipPlane(1000.0f);
        camera.setNearClipPlane(row.nearPlane);
        camera.setFarClipPlane(row.farPlane);
        EXPECT_FLOAT_EQ(camera.nearClipPlane(), row.expectedNear);
        EXPECT_FLOAT_EQ(camera.farClipPlane(), row.expectedFar);
    }
}

TEST_F(CameraTest, PointStraightAheadIsTheScreenCentre) {
    place({3, 4, 5}, pf::Quat::euler(20, 130, 10));
    // A point on the view axis projects to the centre for any pose. On the 800 × 600 screen that
    // is (400, 300), with the distance 42 as z.
    const pf::Vec3 ahead = node.position() + node.forward() * 42.0f;
    // Perspective and orthographic projection must agree here, because the point has no sideways
    // offset to scale.
    for (bool orthographic : {false, true}) {
        camera.setOrthographic(orthographic);
        expectNear(camera.worldToScreenPoint(ahead), {400, 300, 42}, 1e-3f);
        expectNear(camera.worldToViewportPoint(ahead), {0.5f, 0.5f, 42}, 1e-5f);
    }
}

TEST_F(CameraTest, ViewportRectPlacesTheCentre) {
    struct Row {
        pf::Rect rect;
        pf::Vec3 centre;  // screen point of a point straight ahead at 10 m
        int width, height;
    };
    // Rects are x, y, width and height as fractions of the screen. In the last row x runs from
    // 0.75 to 2.75 and is cut at 1, giving pixels 600 to 800: width 200, centre 700. Its y runs
    // from −1 to 1 and is cut at 0, which leaves the full height of 600.
    const std::vector<Row> rows = {
        {{0.5f, 0, 0.5f, 1}, {600, 300, 10}, 400, 600},  // right half
        {{0, 0, 0.5f, 1}, {200, 300, 10}, 400, 600},     // left half
        {{0, 0.5f, 1, 0.5f}, {400, 450, 10}, 800, 300},  // top half
        {{0.75f, -1, 2, 2}, {700, 300, 10}, 200, 600},   // clamped into the screen
    };
    for (const Row& row : rows) {
        camera.setRect(row.rect);
        EXPECT_EQ(camera.pixelWidth(), row.width);
        EXPECT_EQ(camera.pixelHeight(), row.height);
        EXPECT_FLOAT_EQ(camera.aspect(), static_cast<float>(row.width) / static_cast<float>(row.height));
        expectNear(camera.worldToScreenPoint({0, 0, 10}), row.centre, 1e-3f);
    }
}

TEST_F(CameraTest, ScreenPointsOfKnownGeometry) {
    // fov 90°: at distance d the screen's half height is d; the half width is d · 4/3.
    camera.setFieldOfView(90.0f);
    struct Row {
        const char* what;
        pf::Vec3 world;
        pf::Vec3 screen;
    };
    // For the last row the half height at depth 3 is 3 and the half width is 4. So x = −2 is half
    // of the way left, 400 − 200 = 200, and y = −1.5 is half of the way down, 300 − 150 = 150.
    const std::vector<Row> rows = {
        {"top edge", {0, 2, 2}, {400, 600, 2}},
        {"right edge", {4, 0, 3}, {800, 300, 3}},
        {"halfway to the bottom-left", {-2, -1.5f, 3}, {200, 150, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        expectNear(camera.worldToScreenPoint(row.world), row.screen, 1e-3f);
    }
    // Left-handed: a camera turned 90° about up looks along +x, and its right is −z.
    place({0, 0, 0}, pf::Quat::angleAxis(90, pf::Vec3::up()));
    expectNear(camera.worldToScreenPoint({5, 0, 0}), {400, 300, 5}, 1e-3f);
    // Only the side is checked: a step towards −z must move the point right of centre, and a step
    // up must raise y.
    EXPECT_GT(camera.worldToScreenPoint({5, 0, -1}).x, 400.0f);
    EXPECT_GT(camera.worldToScreenPoint({5, 1, 0}).y, 300.0f);
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    struct Pose {
        const char* what;
        pf::Vec3 position;
        pf::Quat rotation;
        bool orthographic;
    };
    const std::vector<Pose> poses = {
        {"origin", {0, 0, 0}, pf::Quat(), false},
        {"moved and turned", {-20, 7, 300}, pf::Quat::euler(35, -60, 15), false},
        {"orthographic, turned", {1, 2, 3}, pf::Quat::euler(-10, 200, 0), true},
    };
    const std::vector<pf::Vec3> offsets = {{0, 0, 10}, {3, -2, 7}, {-40, 25, 90}, {0.1f, 0.2f, 0.5f}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.what);
        place(pose.position, pose.rotation);
        camera.setOrthographic(pose.orthographic);
        // A rect smaller than the screen and away from its corner makes both directions handle an
        // offset as well as a scale: the pixels run from 200 to 600 across and from 60 to 540 up.
        camera.setRect({0.25f, 0.1f, 0.5f, 0.8f});
        for (const pf::Vec3& offset : offsets) {
            // Offsets in camera space, so every point lies in front of the camera.
            const pf::Vec3 world = node.transformPoint(offset);
            const pf::Vec3 screen = camera.worldToScreenPoint(world);
            expectNear(camera.screenToWorldPoint(screen), world, 2e-3f);
            expectNear(camera.viewportToWorldPoint(camera.worldToViewportPoint(world)), world, 2e-3f);
            // Depth is the camera-space z and not the straight distance: the offset (3, −2, 7)
            // gives 7, although the point is about 7.87 away.
            EXPECT_NEAR(screen.z, offset.z, 1e-3f);
        }
    }
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithViewportPoints) {
    place({5, -3, 2}, pf::Quat::euler(15, 40, 0));
    camera.setNearClipPlane(0.5f);
    camera.setFarClipPlane(200.0f);
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        camera.setOrthographic(orthographic);
        // Applied right to left: world to camera space first, then camera to clip space.
        const pf::Mat4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
        struct Row {
            pf::Vec3 offset;  // camera space
            float ndcZ;       // expected, or NaN for "between"
        };
        // The first two offsets lie exactly on the near plane (0.5) and the far plane (200), which
        // must map to −1 and 1. The third lies between them, so only its x and y are compared.
        const std::vector<Row> rows = {{{1, 2, 0.5f}, -1.0f}, {{-30, 10, 200}, 1.0f}, {{2, -1, 20}, NAN}};
        for (const Row& row : rows) {
            const pf::Vec3 world = node.transformPoint(row.offset);
            const pf::Vec4 clip = viewProjection * pf::Vec4(world, 1.0f);
            const pf::Vec3 viewport = camera.worldToViewportPoint(world);
            // Dividing by w gives coordinates from −1 to 1 across the view, while viewport points
            // run from 0 to 1, hence (n + 1) / 2.
            EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, viewport.x, 1e-4f);
            EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, viewport.y, 1e-4f);
            if (!std::isnan(row.ndcZ)) {
                EXPECT_NEAR(clip.z / clip.w, row.ndcZ, 1e-4f);
            }
        }
    }
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlane) {
    place({0, 10, 0}, pf::Quat::euler(90, 0, 0));  // looking straight down
    camera.setNearClipPlane(1.0f);
    // The camera is at height 10 and the near plane 1 below it, so the centre ray starts at height
    // 9.
    const pf::Ray centre = camera.screenPointToRay({400, 300, 0});
    expectNear(centre.origin(), {0, 9, 0}, 1e-4f);
    expectNear(centre.direction(), pf::Vec3::down(), 1e-5f);
    const pf::Ray corner = camera.screenPointToRay({0, 0, 0});
    // In perspective every ray runs through the camera position, so a point at any depth under the
    // same pixel gives the direction. The depth 10 is arbitrary.
    const pf::Vec3 expected = pf::Vec3(camera.screenToWorldPoint({0, 0, 10}) - node.position()).normalized();
    expectNear(corner.direction(), expected, 1e-4f);
}

TEST_F(CameraTest, TargetTextureSetsThePixelSize) {
    camera.setTargetTexture(pf::RenderTarget::create(256, 128));
    // Half of the 256 pixel width gives a 128 × 128 area, so the aspect is 1 and the centre is
    // (64, 64).
    camera.setRect({0, 0, 0.5f, 1});
    EXPECT_EQ(camera.pixelWidth(), 128);
    EXPECT_EQ(camera.pixelHeight(), 128);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
    expectNear(camera.worldToScreenPoint({0, 0, 4}), {64, 64, 4}, 1e-3f);
    camera.setTargetTexture(nullptr);
    // Without a target the size comes from the 800 pixel wide screen again, and the rect is still
    // in force: 800 · 0.5 = 400.
    EXPECT_EQ(camera.pixelWidth(), 400);
}
