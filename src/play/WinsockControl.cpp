/*
 * Moves the windsock with the model and turns two of its nodes by the wind at the model's
 * position. Placement comes before the wind is read, so the sock still follows the model when the
 * context has no wind object.
 */
#include "play/WinsockControl.h"

#include "aero/Wind.h"
#include "core/Context.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"
#include "platform/scene/Node.h"

namespace rcsim {

namespace {

pf::Handle<pf::Node> found(pf::Engine& engine, const char* name) {
    pf::Node* node = engine.find(name);
    return node != nullptr ? node->handle() : pf::Handle<pf::Node>();
}

void findBelow(const pf::Node& sock, pf::Handle<pf::Node>& slot, const char* path) {
    // A slot that tests true skips the search, while a path not found is tried again at the next
    // update.
    if (slot) return;
    if (pf::Node* node = sock.find(path)) slot = node->handle();
}

}  // namespace

void WinsockControl::start() {
    pf::Engine& scene = engine();
    sockCam_ = found(scene, "SockCam");
    windSock = found(scene, "winsock");
    gameCam_ = found(scene, "GameCamera");
    if (Context* context = Context::getContext()) {
        ctx = context->handle<Context>();
        context->fps = 100;
        context->timeleft = 0;
    }
}

void WinsockControl::update() {
    Context* context = ctx.get();
    pf::Node* sock = windSock.get();
    if (context == nullptr || sock == nullptr) return;
    const pf::Node* model = context->model.get();
    if (model == nullptr) return;
    const pf::Vec3 at = model->localPosition();
    // Dropping y keeps the sock's distance independent of the model's height: a model at (3, 5, 4)
    // gives side (0.6, 0, 0.8) and the sock stands at (7.2, -4, 9.6).
    const pf::Vec3 side = pf::Vec3(at.x, 0, at.z).normalized();
    sock->setLocalPosition({kDistance * side.x, kDrop, kDistance * side.z});
    sock->setLocalScale(pf::Vec3::one() * kScale);
    if (!context->wind) return;
    pf::Vec3 w = context->wind->getWindVect(model->position());
    // A non-finite wind leaves both rotations as they were.
    if (!pf::mathf::isFinite(w)) return;
    // Near-zero wind has no usable direction. The small x part matters: once y is cleared below,
    // it still gives the mast the direction (1, 0, 0).
    if (w.magnitude() < kLeastWind) w = {0.01f, 1, 0};
    w = w.normalized();
    findBelow(*sock, rot2, "ver_mov/ver_rot/hor_mov/hor_rot");
    findBelow(*sock, rot1, "ver_mov/ver_rot");
    if (pf::Node* sockNode = rot2.get())
        sockNode->setRotation(pf::Quat::lookRotation(-w, pf::Vec3::up(), sockNode->rotation()));
    w.y = 0;
    w = w.normalized();
    if (pf::Node* mast = rot1.get()) mast->setRotation(pf::Quat::lookRotation(-w, pf::Vec3::up(), mast->rotation()));
}

void WinsockControl::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, windSock, rot1, rot2, sockCam_, gameCam_);
}

}  // namespace rcsim
