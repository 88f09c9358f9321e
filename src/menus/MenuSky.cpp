/*
 * Places the sky around a menu screen's camera, with lookup and placement in separate calls of
 * step.
 */
#include "menus/MenuSky.h"

#include "core/Context.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace rcsim {

void MenuSky::step(pf::Engine& engine, const Context& ctx, const pf::Node* cameraNode) {
    if (!sky) {
        // This branch repeats until the context has a sky dome, so one created late is still
        // found.
        if (ctx.skyDome) sky = ctx.skyDome;
        if (pf::Node* found = engine.find("DirectionalLight")) light = found->handle();
        return;
    }
    if (pf::Node* l = light.get()) l->setActive(false);
    const pf::Camera* camera = cameraNode != nullptr ? cameraNode->getComponent<pf::Camera>() : nullptr;
    pf::Node* dome = sky.get();
    if (camera == nullptr || dome == nullptr) return;
    // With a far clip distance of 1000 the scale becomes 950.
    const float side = kFarShare * camera->farClipPlane();
    dome->setLocalScale(pf::Vec3(side, side, side));
    dome->setPosition(cameraNode->position());
}

}  // namespace rcsim
