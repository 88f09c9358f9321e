/*
 * Turns the context's camera mode into movement, aim and zoom for the play camera. Each update
 * first reloads the parameters from a mode table. In mode 8 it then hands the frame to the course
 * follow if there is a tile. Otherwise it arranges the ground and works out the body's world
 * points, and the move, the zoom and the aim follow in that order. The steps share member fields:
 * the distance vector in pos2 feeds the chase, and the aim reads mpos and mposLookAt, so the
 * points must be fresh before either runs. onPreCull later fits the sky dome to the position and
 * far clip that update left.
 */
#include "play/LookAtCamera.h"

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyDome.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "play/TileObject.h"
#include "play/WorldControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace rcsim {

namespace {

constexpr float kNearClip = 1;            ///< m
constexpr float kStartFarClip = 1201;     ///< m
constexpr float kFarClip = 1000;          ///< m
constexpr float kLandscapeScale = 2;      ///< the landscape's scale while no pilot view scales it
constexpr float kCubeMargin = 25;         ///< m inside a floor cube's edge where the second cube appears
constexpr float kCubeParked = -1000;      ///< m, height of the unused floor cube
// Floor of the range in placeFloorCubes, so the far clip plane set there is at least 5 * 40 = 200
// m.
constexpr float kLeastPilotRange = 40;    ///< m
constexpr float kFloorBand = 1000;        ///< m
constexpr float kFloorGrowthStart = 100;  ///< m of model height above which the floor grows
constexpr float kNearZoom = 5;            ///< m, distance of the widest zoom
constexpr float kFarZoom = 150;           ///< m, distance of the narrowest zoom
constexpr float kSkyShare = 0.95f;        ///< sky dome scale per metre of far clip
constexpr float kCourseBehind = 20;       ///< m behind the model on a course tile
constexpr float kCourseHeight = 3;        ///< m above the tile's origin
constexpr float kCourseLookUp = 0.7f;     ///< m above the model
constexpr float kCourseSpeed = 30;        ///< m/s
constexpr float kFrameEdge = 0.49f;       ///< keep-in-frame: beyond this the camera looks straight again
// Strength of the aim correction in keepInFrame; it multiplies the squared screen offset and the
// frame time.
constexpr float kFrameGain = 6;
// Applied once per call and not scaled by the frame time, so how fast the offset fades depends on
// the frame rate.
constexpr float kFrameDecay = 0.8f;
constexpr float kAimEpsilon = 1e-4f;  ///< m, a target closer than this leaves the aim alone

constexpr int kTransformable = -1;  ///< the mode table's row for convertible models

/// One row of the mode table; an empty cell keeps the value.
struct ModeRow {
    int mode;
    int kind;  ///< 0 every model, ModelControl::M_HELI ... for that kind, kTransformable
    std::optional<float> chaseMode, viewMode, chaseSpeed, chaseDist;
    std::optional<pf::Vec3> followPoint, lookAtPoint;
};

using V = pf::Vec3;
// Row order matters: every matching row is applied from top to bottom, so the general row of a
// mode must stand before its special rows. A convertible plane in mode 4 gets chaseDist 15, then
// 20, then 45, and ends with the follow point 8 m up instead of 2.
const std::array<ModeRow, 15> kModeTable{{
    {1, 0, 0.f, 0.f, {}, {}, {}, {}},
    {2, 0, 0.f, 3.f, {}, {}, {}, {}},
    {3, 0, 3.f, 998.f, {}, {}, V{0, 0.5f, 0}, V{-1, 0.5f, 0}},
    {4, 0, 1.f, 0.f, 1.f, 15.f, V{0, 2, 0}, V{0, 0, 0}},
    {4, ModelControl::M_HELI, {}, {}, 3.f, 10.f, V{0, 2, 0}, V{0, 0, 0}},
    {4, ModelControl::M_PLANE, {}, {}, 4.f, 20.f, V{0, 2, 0}, V{0, 0, 0}},
    {4, kTransformable, {}, {}, 4.f, 45.f, V{0, 8, 0}, V{0, 0, 0}},
    {5, 0, 1.f, 4.f, 6.f, 40.f, V{0, 4, 5}, V{-1, 2, 0}},
    {5, ModelControl::M_CAR, {}, {}, 5.f, 40.f, V{0, 3, 0}, V{0, 0, 0}},
    {5, kTransformable, {}, {}, 6.f, 40.f, V{0, 6, 0}, V{-1, 2, 0}},
    {6, 0, 1.f, 4.f, 6.f, 20.f, V{0, 2, 5}, V{-6, 2, 0}},
    {6, ModelControl::M_CAR, {}, {}, 6.f, 20.f, V{0, 2, 0}, V{0, 0, 0}},
    {6, kTransformable, {}, {}, 6.f, 20.f, V{0, 4, 0}, V{-6, 2, 0}},
    {7, 0, 2.f, 998.f, 10.f, 10.f, V{0, 2, 0}, V{-1, 2, 0}},
    {7, ModelControl::M_CAR, {}, {}, 10.f, 0.f, V{0, 0.9f, 0}, V{-1, 0.9f, 0}},
}};

// An empty cell leaves the field alone, so a value from an earlier row, or from the mode used
// before, stays in force. Modes 1 and 2, for example, keep the last chaseSpeed and chaseDist.
template <class T>
void take(T& field, const std::optional<T>& cell) {
    if (cell) field = *cell;
}

float signOf(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Boats are left out of the first two cases, but the last one accepts any model type on a custom
// field once modelTransState is above 0.
bool groundObjectsWanted(const Context& c) {
    const bool boat = c.mType == ModelControl::M_BOAT;
    const bool car = c.mType == ModelControl::M_CAR;
    return (c.lType == Context::L_DEFAULT && !boat) || (c.gType == Context::G_BALPOP2 && !boat) ||
           (c.lType == Context::L_CUSTOM && car) || (c.lType == Context::L_CUSTOM && c.modelTransState > 0);
}

// A filled slot costs no search. A name that is not found leaves the slot empty, so the next call
// searches again.
void findOnce(pf::Engine& engine, pf::Handle<pf::Node>& slot, const char* name) {
    if (slot) return;
    if (pf::Node* found = engine.find(name)) slot = found->handle();
}

}  // namespace

// --- mode table ------------------------------------------------------------------------------

void LookAtCamera::applyMode(int mode, int kind, bool transformable) {
    for (const ModeRow& row : kModeTable) {
        if (row.mode != mode) continue;
        // kind 0 matches all models. The convertible row depends on the flag and not on the kind,
        // so it can apply on top of a heli or plane row.
        const bool applies = row.kind == 0 || row.kind == kind || (row.kind == kTransformable && transformable);
        if (!applies) continue;
        take(chaseMode, row.chaseMode);
        take(viewMode, row.viewMode);
        take(chaseSpeed, row.chaseSpeed);
        take(chaseDist, row.chaseDist);
        take(followPoint, row.followPoint);
        take(lookAtPoint, row.lookAtPoint);
    }
}

void LookAtCamera::resetCamMode() {
    const Context* context = ctx.get();
    if (context == nullptr) return;
    ModelControl* controller = context->getModelControl();
    // Without a controller the handle is emptied, so mc does not go on naming the previous model.
    mc = controller != nullptr ? controller->handle<ModelControl>() : pf::Handle<ModelControl>();
    const bool transformable = controller != nullptr && controller->modelTransCapab > 0;
    applyMode(static_cast<int>(context->camMode), context->mType, transformable);
}

float LookAtCamera::chaseSpeedAt(float d) const {
    // Two ramps that meet at chaseSpeed when d equals chaseDist. With speed 1 and distance 15, d
    // 7.5 gives 0.5, d 20 gives 1 + 5 = 6, and from d 30 on it stays at 16. The test for chaseDist
    // > 0 avoids a division by zero; with chaseDist 0 the second line gives plain chaseSpeed.
    if (chaseDist > 0 && d <= chaseDist) return chaseSpeed * d / chaseDist;
    return chaseSpeed + chaseSpeed * (std::min(d, 2 * chaseDist) - chaseDist);
}

// --- life ------------------------------------------------------------------------------------

void LookAtCamera::start() {
    Context* context = Context::getContext();
    if (context == nullptr) return;
    // Until this is set update and onPreCull return at once, so without a context the component
    // does nothing.
    ctx = context->handle<Context>();
    context->gameCamera = node().handle();
    resetCamMode();
    findOnce(engine(), closeCam, "CloseUpCam");
    findOnce(engine(), light, "DirectionalLight");
    if (pf::Node* lamp = light.get()) lamp->setActive(true);
    if (pf::Camera* camera = node().getComponent<pf::Camera>()) {
        camera->setNearClipPlane(kNearClip);
        // Holds until the first update that gets as far as setting the clip planes, which brings
        // it down to kFarClip.
        camera->setFarClipPlane(kStartFarClip);
    }
}

void LookAtCamera::update() {
    Context* context = ctx.get();
    if (context == nullptr) return;
    const pf::Node* body = context->mobj.get();
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (body == nullptr || camera == nullptr) return;
    // A position that is not finite would spread into the camera, floor and landscape, so the
    // frame is skipped and they stay where they were.
    if (!pf::mathf::isFinite(body->position()) || !pf::mathf::isFinite(node().position())) return;

    if (oldCamMode == -1) oldCamMode = context->camMode;
    if (context->camMode != oldCamMode) {
        resetCamMode();
        oldCamMode = context->camMode;
    }
    // Runs each frame, so a change of model kind or convertibility takes effect without a mode
    // change. It also means that values written into these fields from elsewhere last only until
    // the next frame wherever the table has a cell for them.
    resetCamMode();
    // A result of 0 means the course follow has placed and aimed the camera, so the rest of the
    // frame is skipped. On 1 the normal path runs with chaseSpeed 30 and chaseDist 0, and with the
    // chase and view modes left from before, as the table has no row for mode 8.
    if (context->camMode == 8 && GameModeFollow() == 0) return;

    if (groundObjectsWanted(*context)) findGroundObjects();
    showFloor(*context);
    // The defaults for the clip planes and the landscape scale go in first, because
    // placeFloorCubes may replace the far clip and the scale for the pilot's view.
    camera->setNearClipPlane(kNearClip);
    camera->setFarClipPlane(kFarClip);
    if (pf::Node* land = context->landscape.get()) land->setLocalScale(pf::Vec3::one() * kLandscapeScale);
    placeFloorCubes(*camera, *body, *context);

    mposFollow = body->transformPoint(body->localPosition() + followPoint);
    mposLookAt = body->transformPoint(body->localPosition() + lookAtPoint);
    mpos = body->position();
    placeFloorBand();

    pos2 = mposFollow - node().position();
    const float d = pos2.magnitude();
    // Held between 5 and 150 m so that the zoom fraction in zoomAndAim stays within 0 to 1. The
    // distance runs to the follow point, not to the body.
    const float farD = std::max(std::min(d, kFarZoom), kNearZoom);
    if (pf::Node* grass = floor.get()) {
        // Up to 100 m of height the factor is 1; at 250 m it is 2.5. It is worked out from
        // floorScale each time, so growth does not add up over frames.
        const float s = std::max(mpos.y, kFloorGrowthStart) / kFloorGrowthStart;
        grass->setLocalScale({s * floorScale.x, 1, s * floorScale.z});
    }

    // chaseMode 0 matches neither branch, so the camera and the landscape keep their positions. In
    // the others the landscape is centred after the move because it copies the camera's new
    // position.
    if (chaseMode == 1) {
        chase(*context, d);
        centreLandscape(*context);
    } else if (chaseMode == 2 || chaseMode == 3) {
        rideOnBoard(*body);
        centreLandscape(*context);
    }
    // Comes after the move, since the aim is taken from the camera's position.
    zoomAndAim(*camera, *context, farD);
}

void LookAtCamera::onPreCull() {
    const Context* context = ctx.get();
    if (context == nullptr) return;
    // The first call with an empty handle only looks the dome up; it is scaled and placed from the
    // next call on. Once there is a dome, the scene light that start switched on is switched off.
    if (const pf::SkyDome* dome = sky.get()) {
        if (pf::Node* lamp = light.get()) lamp->setActive(false);
        const pf::Camera* camera = node().getComponent<pf::Camera>();
        const float far = camera != nullptr ? camera->farClipPlane() : kFarClip;
        // Uses the far clip plane that update chose for this frame: 1000 m gives a scale of 950,
        // and a pilot view with 1500 m gives 1425.
        dome->node().setLocalScale(pf::Vec3::one() * (kSkyShare * far));
        dome->node().setPosition(node().position());
        return;
    }
    if (const pf::Node* domeNode = context->skyDome.get())
        if (pf::SkyDome* dome = domeNode->getComponent<pf::SkyDome>()) sky = dome->handle<pf::SkyDome>();
}

// --- ground objects --------------------------------------------------------------------------

void LookAtCamera::findGroundObjects() {
    if (!floor) {
        findOnce(engine(), floor, "GrassFloor");
        if (pf::Node* grass = floor.get()) grass->setLocalScale(floorScale);
    }
    findOnce(engine(), floorCube, "FloorCube");
    findOnce(engine(), floorCube1, "FloorCube1");
}

void LookAtCamera::showFloor(const Context& context) {
    const pf::Node* grass = floor.get();
    if (grass == nullptr) return;
    pf::MeshRenderer* renderer = grass->getComponent<pf::MeshRenderer>();
    if (renderer == nullptr) return;
    const bool carField = context.lType == Context::L_CUSTOM && context.mType == ModelControl::M_CAR;
    // Only the renderer is switched, so the floor's node stays active while it is hidden.
    renderer->setEnabled(chaseMode == 1 || chaseMode == 3 || carField);
}

void LookAtCamera::placeFloorCubes(pf::Camera& camera, const pf::Node& body, const Context& context) {
    pf::Node* cube = floorCube.get();
    pf::Node* cube1 = floorCube1.get();
    if (cube == nullptr || cube1 == nullptr) return;
    const pf::Collider* collider = cube->getComponent<pf::Collider>();
    if (collider == nullptr) return;
    const pf::Vec3 p = body.transformPoint(body.localPosition());
    const pf::Vec3 size = collider->bounds().size();
    const float y = cube->localPosition().y;
    // Near the edge the first cube moves under the model and the second takes its place at the
    // origin, so there is ground in both spots. With a cube 200 m wide the limit is 100 - 25 = 75
    // m: a model at x 80 triggers the swap, one at x 70 does not.
    if (std::fabs(p.x) > size.x / 2 - kCubeMargin || std::fabs(p.z) > size.z / 2 - kCubeMargin) {
        cube->setLocalPosition({p.x, y, p.z});
        cube1->setLocalPosition({0, y, 0});
        cube1->setActive(true);
    } else {
        cube->setLocalPosition({0, y, 0});
        cube1->setLocalPosition({0, kCubeParked, 0});
        cube1->setActive(false);
    }
    // For a camera standing still, the view range grows with the model's distance from the origin.
    // At 300 m the far clip becomes 1500 m and the landscape scale 300; at 10 m the minimum of 40
    // applies. This is reached only when both cubes and the collider exist.
    if (chaseMode == 0 && context.mType != ModelControl::M_CAR) {
        const float range = std::max(p.magnitude(), kLeastPilotRange);
        camera.setFarClipPlane(5 * range);
        if (pf::Node* land = context.landscape.get()) land->setLocalScale(pf::Vec3::one() * range);
    }
}

void LookAtCamera::placeFloorBand() {
    const float distance = node().localPosition().magnitude();
    const int band = static_cast<int>(distance / kFloorBand);
    // The floor is moved to the camera only when the distance from the origin enters another 1000
    // m band. Going from 1900 to 2100 m changes band 1 to 2 and moves it; going from 2100 to 2900
    // m does not.
    if (band == range1) return;
    range1 = band;
    if (pf::Node* grass = floor.get()) {
        const pf::Vec3 at = node().localPosition();
        grass->setLocalPosition({at.x, grass->localPosition().y, at.z});
    }
}

// --- movement --------------------------------------------------------------------------------

void LookAtCamera::chase(const Context& context, float d) {
    if (const pf::Node* inset = closeCam.get())
        if (pf::Camera* insetCamera = inset->getComponent<pf::Camera>()) insetCamera->setEnabled(false);
    const float w = chaseSpeedAt(d);
    pos2 = pos2.normalized() * (w * engine().time().deltaTime());
    // Inside the chase distance only the height is still followed, so the camera does not close in
    // on the model sideways.
    if (d < chaseDist) pos2 = {0, pos2.y, 0};
    pos1 = node().localPosition() + pos2;
    // For boats the follow point's y is used directly as the camera height, so the camera does not
    // bob with the hull.
    if (context.mType == ModelControl::M_BOAT) pos1.y = followPoint.y;
    if (context.mType == ModelControl::M_CAR) {
        // Cars keep the camera at a fixed height over the ground below it, 3 m in mode 5. If the
        // ray hits nothing, the height from the chase step stays.
        if (const std::optional<pf::RaycastHit> hit = pf::Physics::raycast(engine(), pos1, pf::Vec3::down())) {
            pos1.y = hit->point.y + followPoint.y;
            savedY = pos1.y;
        }
    }
    // pos1 is rebuilt from the node's position on the next call, so a bad step is dropped and not
    // carried on.
    if (!pf::mathf::isFinite(pos1)) return;
    node().setLocalPosition(pos1);
    if (pf::Node* lamp = light.get()) lamp->setLocalPosition({mpos.x, lamp->localPosition().y, mpos.z});
}

void LookAtCamera::rideOnBoard(const pf::Node& body) {
    node().setRotation(body.rotation());
    node().setLocalPosition(mposFollow);
    // The model faces along its local -x axis, so a quarter turn is added to the copied rotation.
    // It must come after setRotation, which would overwrite it.
    node().rotate({0, -90, 0});
}

void LookAtCamera::centreLandscape(const Context& context) {
    if (pf::Node* land = context.landscape.get()) land->setLocalPosition(node().localPosition());
}

// --- zoom and aim ----------------------------------------------------------------------------

void LookAtCamera::zoomAndAim(pf::Camera& camera, const Context& context, float farD) {
    // 0 at 5 m and 1 at 150 m. In view mode 1 a distance of 77.5 m gives 0.5 and so 30 - 13.5 =
    // 16.5 degrees. View mode 998 matches no branch and keeps the field of view and the aim as
    // they are.
    const float k = (farD - kNearZoom) / (kFarZoom - kNearZoom);
    if (viewMode == 1) {
        // Set before keepInFrame, whose conversions between world and screen depend on the field
        // of view.
        setFieldOfView(camera, 30 - 27 * k);
        keepInFrame(camera);
    } else if (viewMode == 0) {
        setFieldOfView(camera, 25 - 14 * k);
        aimAt(mposLookAt);
    } else if (viewMode == 2) {
        setFieldOfView(camera, 25 - 20 * k);
        aimAt(mpos);
    } else if (viewMode == 3) {
        setFieldOfView(camera, 25);
        aimAt(mpos);
    } else if (viewMode == 4) {
        setFieldOfView(camera, 25 - 14 * k);
        if (context.mType == ModelControl::M_CAR) mposLookAt = mpos;
        aimAt(mposLookAt);
    }
}

void LookAtCamera::keepInFrame(pf::Camera& camera) {
    if (seeOnce == 0) {
        aimAt(mpos);
        seeOnce = 1;
    }
    const auto width = static_cast<float>(camera.pixelWidth());
    const auto height = static_cast<float>(camera.pixelHeight());
    if (!(width > 0) || !(height > 0)) return;
    const pf::Vec3 p = camera.worldToScreenPoint(mpos);
    float nx = p.x / width - 0.5f;
    float ny = p.y / height - 0.5f;
    // Offsets run from -0.5 to 0.5 across the picture, so this catches a model at the border or
    // outside it; the aim snaps back to the model and the stored offset starts from zero.
    if (ny > kFrameEdge || nx < -kFrameEdge || nx > kFrameEdge || ny < -kFrameEdge) {
        aimAt(mpos);
        cx = cy = 0;
        nx = ny = 0;
    }
    const float dt = engine().time().deltaTime();
    // Squaring keeps small offsets nearly without effect, and signOf restores the side that
    // squaring loses. From cx 0, with nx 0.3 and a frame of 0.02 s, the new value is 6 * 0.09 *
    // 0.02 * 0.8 = 0.00864 of the width.
    cx = (cx + kFrameGain * nx * nx * signOf(nx) * dt) * kFrameDecay;
    cy = (cy + kFrameGain * ny * ny * signOf(ny) * dt) * kFrameDecay;
    // The screen point is turned back into a world point at the model's own depth p.z.
    aimAt(camera.screenToWorldPoint({(cx + 0.5f) * width, (cy + 0.5f) * height, p.z}));
}

void LookAtCamera::setFieldOfView(pf::Camera& camera, float degrees) {
    // clamp would let a NaN through, so values that are not finite are turned away first.
    if (!std::isfinite(degrees)) return;
    camera.setFieldOfView(std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView));
}

void LookAtCamera::aimAt(const pf::Vec3& target) {
    // A target at the camera's own position gives no direction to look in, so the last orientation
    // is kept.
    if (!pf::mathf::isFinite(target) || pf::Vec3(target - node().position()).magnitude() < kAimEpsilon) return;
    node().lookAt(target);
}

// --- course follow ---------------------------------------------------------------------------

std::optional<LookAtCamera::CourseTile> LookAtCamera::courseTile() const {
    // The tile-course world registers itself in the game context while a course runs.
    Context* context = ctx.get();
    const WorldControl* world = context != nullptr ? context->getGX().getWorldControl().get() : nullptr;
    const TileObject* last = world != nullptr ? world->lastTile.get() : nullptr;
    // Any missing link in the chain from context to tile ends as no tile, which GameModeFollow
    // reports as 1.
    if (last == nullptr || !last->tile) return std::nullopt;
    return CourseTile{last->tile.get(), last->getEntryAxis(), last->direction, last->getCamMode()};
}

float LookAtCamera::GameModeFollow() {
    chaseSpeed = kCourseSpeed;
    chaseDist = 0;
    const std::optional<CourseTile> tile = courseTile();
    if (!tile || tile->tile == nullptr) return 1;
    followCourse(*tile);
    return 0;
}

void LookAtCamera::followCourse(const CourseTile& course) {
    const pf::Node& tile = *course.tile;
    const Context* context = ctx.get();
    const pf::Node* body = context != nullptr ? context->mobj.get() : nullptr;
    if (body == nullptr) return;
    // Working in the tile's frame makes one formula serve tiles at any place and rotation.
    const pf::Vec3 l = tile.inverseTransformPoint(body->position());
    const bool centred = course.camMode == 1;
    pf::Vec3 local;
    // The camera trails against the travel direction. On a course along z with the model at l.z
    // 35, direction +1 puts it at 15 and direction -1 at 55. The height is taken from the tile, so
    // the camera does not rise with the model.
    if (course.entryAxis.x == 1)
        local = {centred ? 0 : l.x, kCourseHeight, l.z - kCourseBehind * course.direction};
    else
        local = {l.x - kCourseBehind * course.direction, kCourseHeight, centred ? 0 : l.z};
    const pf::Vec3 target = tile.transformPoint(local);
    const pf::Vec3 look = tile.transformPoint({l.x, l.y + kCourseLookUp, l.z});
    pos1 = node().position();
    pos2 = target;
    pos3 = target - pos1;
    const float step = chaseSpeed * engine().time().fixedDeltaTime();
    // The last step lands exactly on the target instead of passing it. With a fixed step of 0.02 s
    // the camera moves at most 0.6 m per call.
    if (pos3.magnitude() > step)
        pos1 += pos3.normalized() * step;
    else
        pos1 = target;
    if (!pf::mathf::isFinite(pos1)) return;
    node().setLocalPosition(pos1);
    aimAt(look);
    // context is not null here, because body could only be found through it.
    centreLandscape(*context);
    if (pf::Node* lamp = light.get()) lamp->setLocalPosition({pos1.x, lamp->localPosition().y, pos1.z});
}

void LookAtCamera::remapHandles(pf::HandleRemap& remap) {
    // Lists all handle fields of the class; a handle added to the class belongs here too.
    remap(ctx, floor, floorCube, floorCube1, closeCam, light, sky, mc);
}

}  // namespace rcsim
