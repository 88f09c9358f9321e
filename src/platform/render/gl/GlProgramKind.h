#pragma once
// Our GLSL programs; each shader name content uses maps to one of them.

#include <cstddef>

namespace rcsim::platform {

enum class GlProgramKind {
    Standard,     ///< lit, metallic or specular set-up, normal map, emission, cut-out or blended
    VertexLit,    ///< lit per vertex, blended
    Unlit,        ///< texture × colour (× vertex colour)
    Reflective,   ///< lit with a reflected cube map weighted by the texture's alpha
    Water,        ///< scrolling normal maps, horizon colour by viewing angle, sun glint
    Particle,     ///< billboards: 2 × vertex colour × tint × texture
    Ui,           ///< screen-space UI batches
    SkyboxCube,   ///< sky from a cube map
    Skybox6,      ///< sky from six face textures
    SkyGradient,  ///< the sky dome's colour gradient
    Lines,        ///< debug lines in their own colours
    Count
};

inline constexpr std::size_t kGlProgramKindCount = static_cast<std::size_t>(GlProgramKind::Count);

}  // namespace rcsim::platform
