#pragma once
// Hands a material to a program: its colours and numbers as uniforms, its
// textures bound to the program's units (stand-ins for missing ones). A
// property the material lacks takes the value the shader would show without
// it (white colour and texture, flat normal map, no emission).

#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlProgramKind.h"
#include "platform/render/gl/GlShaderTraits.h"

namespace rcsim::platform {

class GlTextureCache;
class Material;

class GlMaterialBinder {
public:
    explicit GlMaterialBinder(GlTextureCache& textures) : textures_(textures) {}

    /// program must be in use and of the given kind.
    void bind(const GlProgram& program, GlProgramKind kind, const GlShaderTraits& traits,
              const GlShaderTraits::Mode& mode, const Material& material);

private:
    void bindStandard(const GlProgram& program, const GlShaderTraits& traits, const GlShaderTraits::Mode& mode,
                      const Material& material);
    void bindVertexLit(const GlProgram& program, const Material& material);
    void bindUnlit(const GlProgram& program, const GlShaderTraits& traits, const GlShaderTraits::Mode& mode,
                   const Material& material);
    void bindReflective(const GlProgram& program, const Material& material);
    void bindWater(const GlProgram& program, const Material& material);
    void bindParticle(const GlProgram& program, const Material& material);
    void bindSky(const GlProgram& program, const Material& material);
    void bindMainTexture(const GlProgram& program, const Material& material);

    GlTextureCache& textures_;
};

}  // namespace rcsim::platform
