/*
 * Drives one inset camera that shows a stick gimbal. Each frame update() hides the flat stick
 * pictures and switches two cameras from the hub's settings; while its own camera is enabled it
 * also places the viewport and tilts the gimbals. The tilt asks trans() which hub axis belongs to
 * a stick index, so the picture follows the chosen stick mode. Nodes are looked up by name, the
 * gimbals on first use and the others once in start().
 */
#include "play/CamStickControl.h"

#include "core/Context.h"
#include "model/ModelControl.h"
#include "platform/math/Quat.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"
#include "platform/ui/Graphic.h"
#include "radio/Controller.h"

#include <utility>

namespace rcsim {

namespace {

constexpr const char* kVerticalGimbal = "stick8/YGimbal_mov/YGimbal_rot";
constexpr const char* kHorizontalGimbal = "stick8/YGimbal_mov/YGimbal_rot/XGimbal_mov/XGimbal_rot";
constexpr float kMargin = 0.1f;  ///< screen fraction
constexpr float kSize = 0.3f;    ///< screen fraction

pf::Handle<pf::Node> found(pf::Engine& engine, const char* name) {
    pf::Node* node = engine.find(name);
    return node != nullptr ? node->handle() : pf::Handle<pf::Node>();
}

/// The aircraft stick-mode remap, its own inverse for these modes.
int aircraftRemap(int mode, int ind) {
    if (ind < 1 || ind > 4) return 0;
    switch (mode) {
        case 1:
            return ind == 2 ? 3 : (ind == 3 ? 2 : ind);
        case 2:
            return ind;
        case 3:
            // Swaps both pairs, 1 with 4 and 2 with 3, so index 1 reads axis 4.
            return 5 - ind;
        case 4:
            return ind == 1 ? 4 : (ind == 4 ? 1 : ind);
        default:
            return 0;
    }
}

}  // namespace

int CamStickControl::trans(int ind) const {
    const Controller* hub = ctl.get();
    if (hub == nullptr) return 0;
    int axis = aircraftRemap(hub->controlMode, ind);
    // With transModel set or a demo mode running, the aircraft remap stands even for boats and
    // cars.
    if (hub->transModel || hub->demoMode != 0) return axis;
    const bool ground = hub->mType == ModelControl::M_BOAT || hub->mType == ModelControl::M_CAR;
    if (!ground || ind < 1 || ind > 4) return axis;
    // Mode 5 starts again from ind and replaces the aircraft remap altogether, while mode 6
    // replaces it for 1 and 4 only. With controlMode 1 and mode 6, index 1 gives 4 and index 2
    // keeps the aircraft result 3.
    if (hub->controlModeBoat == 5) axis = ind == 2 ? 3 : (ind == 3 ? 2 : ind);
    if (hub->controlModeBoat == 6) axis = ind == 1 ? 4 : (ind == 4 ? 1 : axis);
    return axis;
}

std::array<float, 4> CamStickControl::viewRect(bool left, float aspect) {
    // The negated test also catches NaN, which a plain aspect <= 0 would let through.
    if (!(aspect > 0)) aspect = 1;
    // Heights are scaled by aspect to keep the view square in pixels: at aspect 0.5 the left view
    // is {0.1, 0.05, 0.3, 0.15}.
    if (aspect < 1) return {left ? kMargin : 1 - kMargin - kSize, kMargin * aspect, kSize, kSize * aspect};
    // On a wide screen the width shrinks instead: at aspect 2 the left view is {0.05, 0.1, 0.15,
    // 0.3}.
    const float w = kSize / aspect;
    return {left ? kMargin / aspect : 1 - kMargin - w, kMargin, w, aspect * w};
}

void CamStickControl::start() {
    if (!ctl)
        if (const Context* context = Context::getContext()) ctl = context->ctl;
    pf::Engine& scene = engine();
    sticks_ = {found(scene, "LStick"), found(scene, "RStick"), found(scene, "LStickBase"), found(scene, "RStickBase")};
    cls = found(scene, "CloseUpCam");
    useNewStick = true;
}

void CamStickControl::hideStickPictures() {
    for (const pf::Handle<pf::Node>& stick : sticks_)
        if (const pf::Node* picture = stick.get())
            for (pf::Graphic* graphic : picture->getComponents<pf::Graphic>()) graphic->setEnabled(false);
}

void CamStickControl::update() {
    const Controller* hub = ctl.get();
    if (hub == nullptr) return;
    hideStickPictures();
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (camera != nullptr) camera->setEnabled(hub->showControlSticks == 1);
    if (const pf::Node* inset = cls.get()) {
        if (pf::Camera* insetCamera = inset->getComponent<pf::Camera>()) {
            const bool ground = hub->mType == ModelControl::M_BOAT || hub->mType == ModelControl::M_CAR;
            const bool chaseView = hub->camMode == 3 || hub->camMode == 4;
            insetCamera->setEnabled(hub->showCloseCam && !ground && !chaseView);
        }
    }
    // Covers a missing camera as well as one just switched off; the gimbals keep their last pose
    // meanwhile.
    if (camera == nullptr || !camera->enabled()) return;
    const pf::ScreenMetrics& screen = engine().screen();
    const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
    const bool left = node().name() != "CamRJS";
    const std::array<float, 4> r = viewRect(left, aspect);
    camera->setRect({r[0], r[1], r[2], r[3]});
    tiltGimbals(*hub);
}

void CamStickControl::tiltGimbals(const Controller& hub) {
    // Tried again each frame until found, so a gimbal model that appears after start() is still
    // picked up.
    if (!rot1)
        if (pf::Node* gimbal = node().find(kVerticalGimbal)) rot1 = gimbal->handle();
    if (!rot2)
        if (pf::Node* gimbal = node().find(kHorizontalGimbal)) rot2 = gimbal->handle();
    const float v = hub.getAxis(trans(ch2));
    const float h = hub.getAxis(trans(ch1));
    if (pf::Node* vertical = rot1.get())
        vertical->setLocalRotation(pf::Quat::euler(v * static_cast<float>(deg1), 0, 0));
    // The sign is turned for this axis: a value of 0.5 with the default deg2 of 30 gives -15
    // degrees about z.
    if (pf::Node* horizontal = rot2.get())
        horizontal->setLocalRotation(pf::Quat::euler(0, 0, -(h * static_cast<float>(deg2))));
}

void CamStickControl::remapHandles(pf::HandleRemap& remap) {
    remap(ctl, rot1, rot2, cls, sticks_);
}

}  // namespace rcsim
