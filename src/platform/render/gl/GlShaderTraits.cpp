#include "platform/render/gl/GlShaderTraits.h"

#include "platform/render/Material.h"

#include <array>
#include <cmath>
#include <string_view>

namespace rcsim::platform {

namespace {

constexpr PropertyId kMode = PropertyId::of("_Mode");

struct Named {
    std::string_view name;
    GlShaderTraits traits;
};

constexpr GlShaderTraits traits(GlProgramKind program, GlBlend blend = GlBlend::Off) {
    GlShaderTraits result;
    result.program = program;
    result.blend = blend;
    return result;
}

constexpr GlShaderTraits standard(bool specularSetup, bool twoSided) {
    GlShaderTraits result = traits(GlProgramKind::Standard);
    result.specularSetup = specularSetup;
    result.twoSided = twoSided;
    result.standardModes = true;
    return result;
}

constexpr GlShaderTraits spriteLike() {
    GlShaderTraits result = traits(GlProgramKind::Unlit, GlBlend::Alpha);
    result.twoSided = true;
    result.vertexColors = true;
    return result;
}

constexpr std::array<Named, 18> kTable = {{
    {"Standard", standard(false, false)},
    {"Standard (Specular setup)", standard(true, false)},
    {"Custom/Standard2Sided", standard(false, true)},
    {"Custom/Standard2SidedSpec", standard(true, true)},
    {"Custom/TransparentVertexLit", traits(GlProgramKind::VertexLit, GlBlend::Alpha)},
    {"Legacy Shaders/Transparent/VertexLit", traits(GlProgramKind::VertexLit, GlBlend::Alpha)},
    {"Unlit/Texture", traits(GlProgramKind::Unlit)},
    {"Unlit/Color", traits(GlProgramKind::Unlit)},
    {"Unlit/Transparent", traits(GlProgramKind::Unlit, GlBlend::Alpha)},
    {"Skybox/6 Sided", traits(GlProgramKind::Skybox6)},
    {"Skybox/Cubemap", traits(GlProgramKind::SkyboxCube)},
    {"Legacy Shaders/Reflective/Specular", traits(GlProgramKind::Reflective)},
    {"Custom/ReflectiveSpecular", traits(GlProgramKind::Reflective)},
    {"FX/Water", traits(GlProgramKind::Water)},
    {"Particles/Alpha Blended", traits(GlProgramKind::Particle, GlBlend::Alpha)},
    {"Particles/Additive", traits(GlProgramKind::Particle, GlBlend::Additive)},
    {"UI/Default", spriteLike()},
    {"Sprites/Default", spriteLike()},
}};

}  // namespace

GlShaderTraits GlShaderTraits::of(const Shader& shader) {
    for (const Named& entry : kTable)
        if (entry.name == shader.name) return entry.traits;
    GlShaderTraits fallback = standard(false, false);
    fallback.known = false;
    return fallback;
}

GlShaderTraits::Mode GlShaderTraits::mode(const Material& material) const {
    if (!standardModes) return {blend, false};
    // 0 opaque, 1 cut-out, 2 fade, 3 transparent.
    const float value = material.getFloat(kMode);
    const long mode = std::isfinite(value) ? std::lround(value) : 0;
    if (mode == 1) return {GlBlend::Off, true};
    if (mode >= 2) return {GlBlend::Alpha, false};
    return {GlBlend::Off, false};
}

int GlShaderTraits::queue(const Material& material, const Mode& mode) const {
    const int queue = material.renderQueue();
    if (mode.blend != GlBlend::Off && queue <= kLastOpaqueQueue) return renderqueue::kTransparent;
    if (mode.cutout && queue < renderqueue::kAlphaTest) return renderqueue::kAlphaTest;
    return queue;
}

}  // namespace rcsim::platform
