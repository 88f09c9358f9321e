/*
 * Turns a shader's name into drawing traits, and the traits plus a material into blending, depth
 * and queue choices. GlShaderTraits::of searches a constant table, mode() then resolves what the
 * material may override, and queue() takes the result of mode(), so it has to run last. Nothing is
 * cached here: each call to mode() reads the material's properties and keywords again.
 */
#include "platform/render/gl/GlShaderTraits.h"

#include "platform/render/Material.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace rcsim::platform {

namespace {

constexpr PropertyId kMode = PropertyId::of("_Mode");
constexpr PropertyId kSrcBlend = PropertyId::of("_SrcBlend");
constexpr PropertyId kDstBlend = PropertyId::of("_DstBlend");
constexpr PropertyId kZWrite = PropertyId::of("_ZWrite");
// Upper limit for numbers cast to GlBlendFactor in factorOr; it must name the last enumerator.
constexpr int kLastBlendFactor = static_cast<int>(GlBlendFactor::OneMinusSrcAlpha);

struct Named {
    std::string_view name;
    GlShaderTraits traits;
};

// Fields not set here keep the struct's defaults, so standardModes stays false and mode() uses the
// fixed blend.
constexpr GlShaderTraits traits(GlProgramKind program, GlBlend blend = GlBlend::off()) {
    GlShaderTraits result;
    result.program = program;
    result.blend = blend;
    return result;
}

// The blend stays off here because standardModes makes mode() derive it from the material.
constexpr GlShaderTraits standard(bool specularSetup, bool twoSided) {
    GlShaderTraits result = traits(GlProgramKind::Standard);
    result.specularSetup = specularSetup;
    result.twoSided = twoSided;
    result.standardModes = true;
    return result;
}

// Because it blends with a fixed mode, mode() also turns depth writes off for these shaders.
constexpr GlShaderTraits spriteLike() {
    GlShaderTraits result = traits(GlProgramKind::Unlit, GlBlend::alpha());
    result.twoSided = true;
    result.vertexColors = true;
    return result;
}

// Names are compared exactly, including case and spaces, and the first match wins. Adding a row
// means raising the array size as well.
constexpr std::array<Named, 18> kTable = {{
    {"Standard", standard(false, false)},
    {"Standard (Specular setup)", standard(true, false)},
    {"Custom/Standard2Sided", standard(false, true)},
    {"Custom/Standard2SidedSpec", standard(true, true)},
    {"Custom/TransparentVertexLit", traits(GlProgramKind::VertexLit, GlBlend::alpha())},
    {"Legacy Shaders/Transparent/VertexLit", traits(GlProgramKind::VertexLit, GlBlend::alpha())},
    {"Unlit/Texture", traits(GlProgramKind::Unlit)},
    {"Unlit/Color", traits(GlProgramKind::Unlit)},
    {"Unlit/Transparent", traits(GlProgramKind::Unlit, GlBlend::alpha())},
    {"Skybox/6 Sided", traits(GlProgramKind::Skybox6)},
    {"Skybox/Cubemap", traits(GlProgramKind::SkyboxCube)},
    {"Legacy Shaders/Reflective/Specular", traits(GlProgramKind::Reflective)},
    {"Custom/ReflectiveSpecular", traits(GlProgramKind::Reflective)},
    {"FX/Water", traits(GlProgramKind::Water)},
    {"Particles/Alpha Blended", traits(GlProgramKind::Particle, GlBlend::alpha())},
    {"Particles/Additive", traits(GlProgramKind::Particle, GlBlend::additive())},
    {"UI/Default", spriteLike()},
    {"Sprites/Default", spriteLike()},
}};

}  // namespace

GlShaderTraits GlShaderTraits::of(const Shader& shader) {
    for (const Named& entry : kTable)
        if (entry.name == shader.name) return entry.traits;
    // An unknown shader still gets standardModes, so its material's "_Mode" and keywords are
    // honoured.
    GlShaderTraits fallback = standard(false, false);
    fallback.known = false;
    return fallback;
}

namespace {

/// The material's number rounded to an integer, or none when it lacks the property or it is not finite.
std::optional<long> wholeNumber(const Material& material, PropertyId id) {
    if (!material.hasProperty(id)) return std::nullopt;
    const float value = material.getFloat(id);
    // std::lround has no defined result for NaN or infinity, so those count as unset.
    if (!std::isfinite(value)) return std::nullopt;
    // Halves round away from zero: 1.5 becomes 2, and 0.4 becomes 0.
    return std::lround(value);
}

/// The blend factor the material sets under id, or fallback when it sets none or a number out of range.
GlBlendFactor factorOr(const Material& material, PropertyId id, GlBlendFactor fallback) {
    const std::optional<long> number = wholeNumber(material, id);
    // The range check comes before the cast, so no value outside the enumeration reaches the blend
    // state.
    if (!number || *number < 0 || *number > kLastBlendFactor) return fallback;
    return static_cast<GlBlendFactor>(*number);
}

/// What "_Mode" alone gives: 0 opaque, 1 cut-out, 2 fade (straight alpha), 3 transparent (premultiplied).
GlShaderTraits::Mode standardMode(long mode) {
    GlShaderTraits::Mode result;
    if (mode == 1) {
        result.cutout = true;
    } else if (mode == 2) {
        result.blend = GlBlend::alpha();
        result.alphaOut = true;
    } else if (mode >= 3) {
        // Numbers above 3 are treated like 3, while 0 and negative ones match no branch and stay
        // opaque.
        result.blend = GlBlend::premultiplied();
        result.alphaOut = true;
        result.premultiplied = true;
    }
    // Must follow the branches, since it depends on the blend they chose.
    result.depthWrite = !result.blend.on();
    return result;
}

}  // namespace

GlShaderTraits::Mode GlShaderTraits::mode(const Material& material) const {
    if (!standardModes) {
        Mode fixed;
        fixed.blend = blend;
        fixed.depthWrite = !blend.on();
        fixed.alphaOut = blend.on();
        return fixed;
    }
    Mode result = standardMode(wholeNumber(material, kMode).value_or(0));
    // Each factor is replaced on its own; a missing or out-of-range one keeps what "_Mode" gave.
    result.blend.src = factorOr(material, kSrcBlend, result.blend.src);
    result.blend.dst = factorOr(material, kDstBlend, result.blend.dst);
    // The default was settled from "_Mode" before the factors changed, so only "_ZWrite" alters it
    // here.
    if (const std::optional<long> zWrite = wholeNumber(material, kZWrite)) result.depthWrite = *zWrite != 0;
    const bool alphaTest = material.isKeywordEnabled("_ALPHATEST_ON");
    const bool alphaBlend = material.isKeywordEnabled("_ALPHABLEND_ON");
    const bool premultiply = material.isKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    // One enabled keyword replaces all three flags: "_Mode" 1 with just "_ALPHABLEND_ON" loses its
    // cut-out and outputs alpha. The blend factors stay as they are.
    if (alphaTest || alphaBlend || premultiply) {
        result.cutout = alphaTest;
        result.alphaOut = alphaBlend || premultiply;
        result.premultiplied = premultiply;
    }
    return result;
}

int GlShaderTraits::queue(const Material& material, const Mode& mode) const {
    const int queue = material.renderQueue();
    // Tested before the cut-out, so a material that does both sorts as transparent. A blending
    // material at 2000 moves, one at 2600 keeps its own place.
    if (mode.blend.on() && queue <= kLastOpaqueQueue) return renderqueue::kTransparent;
    if (mode.cutout && queue < renderqueue::kAlphaTest) return renderqueue::kAlphaTest;
    return queue;
}

}  // namespace rcsim::platform
