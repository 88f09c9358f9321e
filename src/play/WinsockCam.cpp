/*
 * Aims the Camera on its own node at the windsock and decides on each update whether it is
 * enabled. start looks the nodes up once and keeps handles, which update tests again before use.
 */
#include "play/WinsockCam.h"

#include "core/Context.h"
#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

namespace rcsim {

void WinsockCam::start() {
    if (pf::Node* sock = engine().find("winsock")) {
        windSock = sock->handle();
        if (pf::Node* arm = sock->find("ver_mov/ver_rot/arm")) target = arm->handle();
    }
    if (pf::Node* camera = engine().find("GameCamera")) gameCam_ = camera->handle();
    if (Context* context = Context::getContext()) {
        ctx = context->handle<Context>();
        // Starts above kLowFrameRate, so a low value stored earlier does not clear useNewStick at
        // the first update.
        context->fps = 100;
        context->timeleft = 0;
    }
    useNewStick = true;
}

void WinsockCam::update() {
    const Context* context = ctx.get();
    pf::Camera* camera = node().getComponent<pf::Camera>();
    if (context == nullptr || camera == nullptr) return;
    // A latch: update never sets useNewStick again, so one reading of 23 keeps the camera disabled
    // until start runs.
    if (context->fps <= kLowFrameRate) useNewStick = false;
    camera->setEnabled(useNewStick && context->showWindsock && context->curWind != 0);
    if (!camera->enabled()) return;
    camera->setRect({0.45f, 0, 0.4f, 0.4f});
    const pf::Node* sock = windSock.get();
    if (sock == nullptr) {
        if (Context::debugFlag) pf::Log::debug("windSock is NULL-------------------y");
        return;
    }
    // Without the arm node the camera falls back to the sock's own position.
    if (const pf::Node* arm = target.get())
        node().lookAt(arm->transformPoint(arm->localPosition()));
    else
        node().lookAt(sock->localPosition());
}

void WinsockCam::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, windSock, target, gameCam_);
}

}  // namespace rcsim
