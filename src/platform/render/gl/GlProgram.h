#pragma once
// One linked GLSL program with the locations of the uniforms our shaders
// share (looked up once at link time, -1 where a program lacks one, which GL
// ignores). Sampler uniforms are bound to fixed texture units at link time.
// GL objects are freed by release() while the context is current, never by
// the destructor (the context may be gone by then).

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace rcsim::platform {

enum class GlUniform {
    // Transforms.
    Model,
    NormalMatrix,
    ViewProjection,
    SkyMatrix,
    // Camera and scene.
    CameraPosition,
    LightDirection,
    LightColor,
    Ambient,
    FogColor,
    FogDensity,
    HasEnv,
    EnvMaxLod,
    Time,
    HasSkyGradient,
    SkyTop,
    SkyHorizon,
    SkyGround,
    // Material.
    MainTexST,
    Color,
    Cutoff,
    Blended,
    Premultiply,
    UseVertexColor,
    TwoSided,
    BumpScale,
    HasBumpMap,
    EmissionColor,
    HasGlossMap,
    SpecularSetup,
    Metallic,
    Glossiness,
    SpecColor,
    Shininess,
    Emission,
    ReflectColor,
    HasCube,
    TintColor,
    Exposure,
    WaveScale,
    HorizonColor,
    RefrColor,
    HasReflectiveColor,
    Count
};

/// Texture units of the samplers.
namespace gltexunit {
inline constexpr int kMain = 0;
inline constexpr int kBump = 1;
inline constexpr int kEmission = 2;
inline constexpr int kGloss = 3;
inline constexpr int kEnvironment = 4;  ///< the scene's reflection cube map
inline constexpr int kSky = 5;
inline constexpr int kReflectiveColor = 6;
inline constexpr int kCube = 7;     ///< a material's own cube map
inline constexpr int kUpload = 15;  ///< where textures are bound while uploading (no sampler reads it)
}  // namespace gltexunit

class GlProgram {
public:
    /// Compiles and links; nullopt with the compiler or linker log (and the program's name) on failure.
    static std::optional<GlProgram> build(std::string_view name, std::string_view vertexSource,
                                          std::string_view fragmentSource);

    GlProgram() = default;
    GlProgram(GlProgram&& other) noexcept;
    /// Into an empty program only (GL objects are not freed here).
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram() = default;

    unsigned id() const { return id_; }
    int location(GlUniform uniform) const { return locations_[static_cast<std::size_t>(uniform)]; }
    void release();

private:
    unsigned id_ = 0;
    std::array<int, static_cast<std::size_t>(GlUniform::Count)> locations_{};
};

}  // namespace rcsim::platform
