#pragma once
// What the current GL context offers, queried once after it was made current.

namespace rcsim::platform {

struct GlCapabilities {
    static constexpr int kRequiredVersion = 33;  ///< OpenGL 3.3, as major × 10 + minor

    int version = 0;    ///< major × 10 + minor
    bool s3tc = false;  ///< GL_EXT_texture_compression_s3tc: DXT1/DXT5 upload as they are

    /// Of the current context.
    static GlCapabilities query();
};

}  // namespace rcsim::platform
