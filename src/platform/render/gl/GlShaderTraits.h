#pragma once
// How the backend draws a shader of the registry: which program, which
// set-up, sidedness and blending. Worked out once per shader record (by
// name, when content is loaded), so drawing compares no strings. A name
// without a program of ours draws as "Standard", logged once by the caller.

#include "platform/render/Shader.h"
#include "platform/render/gl/GlProgramKind.h"
#include "platform/render/gl/GlRenderState.h"

namespace rcsim::platform {

class Material;

struct GlShaderTraits {
    /// Queues above this are sorted back to front and drawn after the sky.
    static constexpr int kLastOpaqueQueue = 2500;

    GlProgramKind program = GlProgramKind::Standard;
    bool specularSetup = false;    ///< Standard: specular colour instead of metallic
    bool twoSided = false;         ///< no face culling; back faces lit from behind
    bool standardModes = false;    ///< blending and cut-out come from the material's "_Mode"
    bool vertexColors = false;     ///< Unlit: multiply by the mesh's vertex colours
    GlBlend blend = GlBlend::Off;  ///< fixed blending (when not standardModes)
    bool known = true;             ///< false: the name has no program here (drawn as Standard)

    static GlShaderTraits of(const Shader& shader);

    /// How a material of this shader blends and whether it cuts out below "_Cutoff".
    struct Mode {
        GlBlend blend = GlBlend::Off;
        bool cutout = false;
    };
    Mode mode(const Material& material) const;

    /// The queue a material draws in: its render queue, moved into the transparent range when it blends and
    /// into the alpha-test range when it cuts out, so that blending never happens among opaque draws.
    int queue(const Material& material, const Mode& mode) const;
};

}  // namespace rcsim::platform
