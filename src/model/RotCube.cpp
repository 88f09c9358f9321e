/*
 * Reapplies the picture, the turn and the start-up checks from a single update() every frame; the
 * angle itself is kept only in the node.
 */
#include "model/RotCube.h"

#include "core/Context.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rcsim {

void RotCube::update() {
    if (auto* renderer = node().getComponent<pf::MeshRenderer>())
        if (const std::shared_ptr<pf::Material> material = renderer->material()) material->setMainTexture(tex);
    node().rotate({0, engine().time().deltaTime() * rotSpeed, 0});
    const Context* context = Context::getContext();
    if (context != nullptr && context->initState.load(std::memory_order_acquire) == 3)
        node().setPosition({0, kHiddenHeight, 0});
    // Stands outside the context check, so it works even when no context exists.
    if (Context::noStart) engine().requestQuit();
}

}  // namespace rcsim
