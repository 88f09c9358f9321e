/*
 * Aims an inset camera at a followed node and narrows its view as the node gets farther away.
 * start() sets the draw depth and clip planes once, and update() then works from the node's
 * position each frame, doing nothing while no node is set. The distance is measured from the world
 * origin, so the zoom is right only while the camera sits there.
 */
#include "play/CloseUpCam.h"

#include "core/Context.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "radio/Controller.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

constexpr float kStartNearClip = 1;    ///< m
constexpr float kStartFarClip = 1201;  ///< m
constexpr float kFarClip = 1000;       ///< m
constexpr float kInsetDepth = 2;       ///< drawn over the main camera
constexpr float kMinDistance = 0.1f;   ///< m
constexpr float kDegreeMetres = 60;    ///< degrees of view at 1 m

}  // namespace

float CloseUpCam::fieldOfViewFor(float distance) {
    // A NaN would pass through max and clamp unchanged and reach the camera.
    if (!std::isfinite(distance)) return kMinFieldOfView;
    const float fov = kDegreeMetres / std::max(distance, kMinDistance);
    // At 1 m the result is 60 degrees and at 100 m 0.6; from 600 m on it stays at 0.1, and within
    // 0.5 m at 120.
    return std::clamp(fov, kMinFieldOfView, kMaxFieldOfView);
}

void CloseUpCam::start() {
    if (!ctl)
        if (const Context* context = Context::getContext()) ctl = context->ctl;
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (camera == nullptr) return;
    camera->setDepth(kInsetDepth);
    camera->setNearClipPlane(kStartNearClip);
    camera->setFarClipPlane(kStartFarClip);
}

void CloseUpCam::update() {
    const pf::Node* followed = model.get();
    if (followed == nullptr) return;
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (camera == nullptr) return;
    if (const Controller* hub = ctl.get(); hub != nullptr && hub->demoMode >= 2) camera->setEnabled(false);
    camera->setFarClipPlane(kFarClip);
    mpos = followed->position();
    // Keeps the last zoom and aim when the position is not finite.
    if (!pf::mathf::isFinite(mpos)) return;
    camera->setFieldOfView(fieldOfViewFor(mpos.magnitude()));
    node().setLocalPosition(pf::Vec3::zero());
    node().lookAt(mpos);
}

void CloseUpCam::remapHandles(pf::HandleRemap& remap) {
    remap(ctl, model);
}

}  // namespace rcsim
