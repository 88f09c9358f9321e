/*
 * Swaps the material's shader once at scene start; when the renderer, its material, the render
 * world or a usable shader is absent, it returns quietly and the material keeps the shader it had.
 */
#include "contact/WaterRendererFix.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace rcsim {

void WaterRendererFix::start() {
    auto* renderer = node().getComponent<pf::MeshRenderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    auto* world = engine().module<pf::RenderWorld>();
    if (!world) return;
    if (auto water = world->shaders().findOrDefault("FX/Water")) renderer->material()->setShader(std::move(water));
}

}  // namespace rcsim
