#pragma once
// Scene-wide lighting and sky settings, owned by RenderWorld.

#include "platform/math/Color.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"

#include <memory>

namespace rcsim::platform {

enum class AmbientMode {
    Skybox,  ///< ambient light taken from the sky-box material
    Flat,    ///< ambientLight everywhere
};

struct RenderSettings {
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};  ///< linear RGB, used by Flat
    float ambientIntensity = 1.0f;                     ///< multiplier, >= 0
    std::shared_ptr<Material> skybox;                  ///< a "Skybox/..." material, or none
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;             ///< 1/m, exponential-squared fog
    std::shared_ptr<Cubemap> reflection;  ///< reflection cube map, or none (then the sky is reflected)
};

}  // namespace rcsim::platform
