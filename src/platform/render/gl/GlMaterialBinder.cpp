/*
 * Loads a material's values into the uniforms and texture units of the program that is about to
 * draw. bind() picks one routine by program kind, and most of these start with the shared main
 * texture step. The program must already be in use, because the glUniform calls write to the
 * current program. Uniforms and texture bindings outlast a draw, so each routine also writes its
 * defaults and binds fallback textures; a skipped value would leave the previous material's
 * setting in force.
 */
#include "platform/render/gl/GlMaterialBinder.h"

#include "platform/render/Material.h"
#include "platform/render/gl/GlTextureCache.h"

#include <epoxy/gl.h>

namespace rcsim::platform {

namespace {

// Being constexpr, the ids are worked out at compile time, so a bind doesn't derive them from the
// names again.
constexpr PropertyId kCutoff = PropertyId::of("_Cutoff");
constexpr PropertyId kBumpMap = PropertyId::of("_BumpMap");
constexpr PropertyId kBumpScale = PropertyId::of("_BumpScale");
constexpr PropertyId kEmissionColor = PropertyId::of("_EmissionColor");
constexpr PropertyId kEmissionMap = PropertyId::of("_EmissionMap");
constexpr PropertyId kMetallic = PropertyId::of("_Metallic");
constexpr PropertyId kMetallicGlossMap = PropertyId::of("_MetallicGlossMap");
constexpr PropertyId kGlossiness = PropertyId::of("_Glossiness");
constexpr PropertyId kSpecColor = PropertyId::of("_SpecColor");
constexpr PropertyId kSpecGlossMap = PropertyId::of("_SpecGlossMap");
constexpr PropertyId kShininess = PropertyId::of("_Shininess");
constexpr PropertyId kEmission = PropertyId::of("_Emission");
constexpr PropertyId kReflectColor = PropertyId::of("_ReflectColor");
constexpr PropertyId kCube = PropertyId::of("_Cube");
constexpr PropertyId kWaveScale = PropertyId::of("_WaveScale");
constexpr PropertyId kHorizonColor = PropertyId::of("_HorizonColor");
constexpr PropertyId kRefrColor = PropertyId::of("_RefrColor");
constexpr PropertyId kReflectiveColor = PropertyId::of("_ReflectiveColor");
constexpr PropertyId kTintColor = PropertyId::of("_TintColor");
constexpr PropertyId kTint = PropertyId::of("_Tint");
constexpr PropertyId kExposure = PropertyId::of("_Exposure");

// The program argument only supplies the location; the value goes to whichever program is in use.
// GL ignores a location of -1, the value it gives for a uniform the linked program doesn't have.
void setColor(const GlProgram& program, GlUniform uniform, const Color& c) {
    glUniform4f(program.location(uniform), c.r, c.g, c.b, c.a);
}
void setColor3(const GlProgram& program, GlUniform uniform, const Color& c) {
    glUniform3f(program.location(uniform), c.r, c.g, c.b);
}
void setFloat(const GlProgram& program, GlUniform uniform, float value) {
    glUniform1f(program.location(uniform), value);
}
void setFlag(const GlProgram& program, GlUniform uniform, bool value) {
    glUniform1i(program.location(uniform), value ? 1 : 0);
}

/// The material's colour, or fallback when it has no such property.
Color colorOr(const Material& material, PropertyId id, const Color& fallback) {
    return material.hasProperty(id) ? material.getColor(id) : fallback;
}
// The fallback depends on the property being absent, not on its value: a property set to 0 is
// passed on as 0.
float floatOr(const Material& material, PropertyId id, float fallback) {
    return material.hasProperty(id) ? material.getFloat(id) : fallback;
}

// glBindTexture acts on the active unit, so the unit is selected first. It stays active
// afterwards, and later texture calls elsewhere must select their own.
void bindUnit(int unit, GLenum target, unsigned name) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, name);
}

}  // namespace

void GlMaterialBinder::bind(const GlProgram& program, GlProgramKind kind, const GlShaderTraits& traits,
                            const GlShaderTraits::Mode& mode, const Material& material) {
    switch (kind) {
        case GlProgramKind::Standard:
            bindStandard(program, traits, mode, material);
            break;
        case GlProgramKind::VertexLit:
            bindVertexLit(program, material);
            break;
        case GlProgramKind::Unlit:
            bindUnlit(program, traits, mode, material);
            break;
        case GlProgramKind::Reflective:
            bindReflective(program, material);
            break;
        case GlProgramKind::Water:
            bindWater(program, material);
            break;
        case GlProgramKind::Particle:
            bindParticle(program, material);
            break;
        case GlProgramKind::SkyboxCube:
        case GlProgramKind::Skybox6:
            bindSky(program, material);
            break;
        // Nothing is read from the material for these kinds, so their uniforms and textures have
        // to be set by whoever draws them.
        case GlProgramKind::Ui:
        case GlProgramKind::SkyGradient:
        case GlProgramKind::Lines:
        case GlProgramKind::Count:
            break;
    }
}

// The scale goes into x and y and the offset into z and w of one vector. White is handed over as
// the fallback texture because multiplying by it changes nothing.
void GlMaterialBinder::bindMainTexture(const GlProgram& program, const Material& material) {
    const Vec2 scale = material.getTextureScale(Material::kMainTex);
    const Vec2 offset = material.getTextureOffset(Material::kMainTex);
    glUniform4f(program.location(GlUniform::MainTexST), scale.x, scale.y, offset.x, offset.y);
    bindUnit(gltexunit::kMain, GL_TEXTURE_2D,
             textures_.texture(material.getTexture(Material::kMainTex), textures_.white()));
}

void GlMaterialBinder::bindStandard(const GlProgram& program, const GlShaderTraits& traits,
                                    const GlShaderTraits::Mode& mode, const Material& material) {
    bindMainTexture(program, material);
    setColor(program, GlUniform::Color, colorOr(material, Material::kColor, Color::white()));
    // Alpha runs from 0 to 1, so a threshold of -1 lies below every pixel and cuts none away. With
    // a _Cutoff of 0.5 in cutout mode, the program receives 0.5 instead.
    setFloat(program, GlUniform::Cutoff, mode.cutout ? material.getFloat(kCutoff) : -1.0f);
    setFlag(program, GlUniform::Blended, mode.alphaOut);
    setFlag(program, GlUniform::Premultiply, mode.premultiplied);
    setFlag(program, GlUniform::TwoSided, traits.twoSided);

    // The flag tells the program whether the material has a normal map of its own. A texture is
    // bound in either case, so the unit doesn't keep the one from an earlier material.
    const auto bump = material.getTexture(kBumpMap);
    setFlag(program, GlUniform::HasBumpMap, bump != nullptr);
    setFloat(program, GlUniform::BumpScale, floatOr(material, kBumpScale, 1.0f));
    bindUnit(gltexunit::kBump, GL_TEXTURE_2D, textures_.texture(bump, textures_.flatNormal()));

    // A material without an emission colour gets black, even though the map's fallback is white.
    // Alpha is dropped here: the uniform takes three components.
    setColor3(program, GlUniform::EmissionColor, colorOr(material, kEmissionColor, Color::black()));
    bindUnit(gltexunit::kEmission, GL_TEXTURE_2D,
             textures_.texture(material.getTexture(kEmissionMap), textures_.white()));

    // The two workflows share one texture unit and one flag, and traits decides which property
    // fills them. SpecularSetup must therefore come from the same traits, or the program would
    // read the map's channels by the wrong rule.
    const auto gloss = material.getTexture(traits.specularSetup ? kSpecGlossMap : kMetallicGlossMap);
    setFlag(program, GlUniform::HasGlossMap, gloss != nullptr);
    bindUnit(gltexunit::kGloss, GL_TEXTURE_2D, textures_.texture(gloss, textures_.white()));
    setFlag(program, GlUniform::SpecularSetup, traits.specularSetup);
    setFloat(program, GlUniform::Metallic, material.getFloat(kMetallic));
    setFloat(program, GlUniform::Glossiness, floatOr(material, kGlossiness, 0.5f));
    setColor(program, GlUniform::SpecColor, colorOr(material, kSpecColor, Color(0.2f, 0.2f, 0.2f, 1.0f)));
}

// Neither traits nor mode is passed in, so no cutoff or blending uniform is set on this path.
void GlMaterialBinder::bindVertexLit(const GlProgram& program, const Material& material) {
    bindMainTexture(program, material);
    setColor(program, GlUniform::Color, colorOr(material, Material::kColor, Color::white()));
    setColor(program, GlUniform::SpecColor, colorOr(material, kSpecColor, Color::white()));
    setFloat(program, GlUniform::Shininess, floatOr(material, kShininess, 0.7f));
    setColor(program, GlUniform::Emission, colorOr(material, kEmission, Color::black()));
}

void GlMaterialBinder::bindUnlit(const GlProgram& program, const GlShaderTraits& traits,
                                 const GlShaderTraits::Mode& mode, const Material& material) {
    bindMainTexture(program, material);
    setColor(program, GlUniform::Color, colorOr(material, Material::kColor, Color::white()));
    setFloat(program, GlUniform::Cutoff, -1.0f);
    // Blending comes from the mode of this draw, while the use of vertex colours comes from the
    // shader's traits.
    setFlag(program, GlUniform::Blended, mode.alphaOut);
    setFlag(program, GlUniform::UseVertexColor, traits.vertexColors);
}

void GlMaterialBinder::bindReflective(const GlProgram& program, const Material& material) {
    bindMainTexture(program, material);
    setColor(program, GlUniform::Color, colorOr(material, Material::kColor, Color::white()));
    setColor(program, GlUniform::SpecColor, colorOr(material, kSpecColor, Color::grey()));
    setFloat(program, GlUniform::Shininess, floatOr(material, kShininess, 0.078125f));
    setColor(program, GlUniform::ReflectColor, colorOr(material, kReflectColor, Color(1.0f, 1.0f, 1.0f, 0.5f)));
    // The cube map has its own GL target, so its fallback must be a cube map as well; a 2D texture
    // can't be bound there.
    const auto cube = material.getCubemap(kCube);
    setFlag(program, GlUniform::HasCube, cube != nullptr);
    bindUnit(gltexunit::kCube, GL_TEXTURE_CUBE_MAP, textures_.cubemap(cube, textures_.blackCube()));
}

void GlMaterialBinder::bindWater(const GlProgram& program, const Material& material) {
    // Water skips the main texture step, so it writes a scale of 1 and an offset of 0 itself,
    // which leave texture coordinates as they are: 0.3 × 1 + 0 = 0.3.
    glUniform4f(program.location(GlUniform::MainTexST), 1.0f, 1.0f, 0.0f, 0.0f);
    setFloat(program, GlUniform::WaveScale, floatOr(material, kWaveScale, 0.063f));
    setColor(program, GlUniform::HorizonColor, colorOr(material, kHorizonColor, Color(0.172f, 0.463f, 0.435f, 1.0f)));
    setColor(program, GlUniform::RefrColor, colorOr(material, kRefrColor, Color(0.34f, 0.85f, 0.92f, 1.0f)));
    const auto bump = material.getTexture(kBumpMap);
    setFlag(program, GlUniform::HasBumpMap, bump != nullptr);
    bindUnit(gltexunit::kBump, GL_TEXTURE_2D, textures_.texture(bump, textures_.flatNormal()));
    // The flag separates a real colour ramp from the white fallback, which the program couldn't
    // tell apart by sampling.
    const auto ramp = material.getTexture(kReflectiveColor);
    setFlag(program, GlUniform::HasReflectiveColor, ramp != nullptr);
    bindUnit(gltexunit::kReflectiveColor, GL_TEXTURE_2D, textures_.texture(ramp, textures_.white()));
}

// A _TintColor is passed as it is and takes precedence over the main colour. Without one, a red of
// 0.8 goes in as 0.4 and the program's doubling brings it back to 0.8; with neither property,
// white goes in as 0.5.
void GlMaterialBinder::bindParticle(const GlProgram& program, const Material& material) {
    bindMainTexture(program, material);
    // Other shaders used for particles: their colour, halved for the program's doubling.
    const Color tint = material.hasProperty(kTintColor) ? material.getColor(kTintColor)
                                                        : colorOr(material, Material::kColor, Color::white()) * 0.5f;
    setColor(program, GlUniform::TintColor, tint);
}

// Serves both skybox kinds, because tint and exposure are set alike for them. No texture is bound
// here, so the sky's images must be bound separately before drawing.
void GlMaterialBinder::bindSky(const GlProgram& program, const Material& material) {
    setColor(program, GlUniform::TintColor, colorOr(material, kTint, Color(0.5f, 0.5f, 0.5f, 0.5f)));
    setFloat(program, GlUniform::Exposure, floatOr(material, kExposure, 1.0f));
}

}  // namespace rcsim::platform
