#pragma once
// The scene-wide lighting of one frame: the directional light (or the sky
// dome's sun), ambient, fog, the reflection cube map and the sky dome's
// gradient, as the programs receive them.

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace rcsim::platform {

struct GlSceneLighting {
    Vec3 lightDirection = Vec3::up();  ///< unit, towards the light
    Color lightColor;                  ///< colour × intensity; black without a light
    Color ambient;                     ///< linear RGB
    Color fogColor;
    float fogDensity = 0.0f;         ///< 1/m; 0 = no fog
    unsigned environment = 0;        ///< GL cube map reflected by lit materials, 0 for none
    float environmentMaxLod = 0.0f;  ///< its highest mip level
    float time = 0.0f;               ///< s, scene time for animated materials (wraps hourly)
    bool skyGradient = false;        ///< a sky dome is on: its colours below
    Color skyTop;
    Color skyHorizon;
    Color skyGround;
};

}  // namespace rcsim::platform
