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
    bool specularSetup = false;  ///< Standard: specular colour instead of metallic
    bool twoSided = false;       ///< no face culling; back faces lit from behind
    bool standardModes = false;  ///< blending, depth write and cut-out come from the material (see mode())
    bool vertexColors = false;   ///< Unlit: multiply by the mesh's vertex colours
    GlBlend blend;               ///< fixed blending (when not standardModes)
    bool known = true;           ///< false: the name has no program here (drawn as Standard)

    static GlShaderTraits of(const Shader& shader);

    /// How a material of this shader blends, whether it writes depth, cuts out below "_Cutoff", and how its
    /// shader hands out alpha.
    struct Mode {
        GlBlend blend;
        bool depthWrite = true;
        bool cutout = false;
        bool alphaOut = false;       ///< the fragment's alpha is the material's (else 1)
        bool premultiplied = false;  ///< diffuse colour multiplied by alpha in the shader

        bool operator==(const Mode&) const = default;
    };
    /// For the standard shaders: "_Mode" (0 opaque, 1 cut-out, 2 fade: straight alpha, 3 transparent:
    /// premultiplied) gives the defaults; "_SrcBlend" / "_DstBlend" (factor numbers 0..10), "_ZWrite" (0 or 1)
    /// and the keywords "_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON" (when any is on, they decide
    /// cut-out and alpha output) override them where set. Other shaders blend as their traits say and write
    /// depth only when not blending.
    Mode mode(const Material& material) const;

    /// The queue a material draws in: its render queue, moved into the transparent range when it blends and
    /// into the alpha-test range when it cuts out, so that blending never happens among opaque draws.
    int queue(const Material& material, const Mode& mode) const;
};

}  // namespace rcsim::platform
