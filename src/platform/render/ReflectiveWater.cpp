/*
 * Gives a mesh renderer that wakes with no material slots one new "FX/Water" material, provided
 * the engine has a RenderWorld to supply the shader.
 */
#include "platform/render/ReflectiveWater.h"

#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

#include <memory>

namespace rcsim::platform {

void ReflectiveWater::awake() {
    MeshRenderer::awake();
    if (!sharedMaterials().empty()) return;
    if (auto* world = engine().module<RenderWorld>())
        setSharedMaterial(std::make_shared<Material>(world->shaders().findOrDefault("FX/Water"), "Reflective water"));
}

}  // namespace rcsim::platform
