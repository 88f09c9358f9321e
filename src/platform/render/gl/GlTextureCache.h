#pragma once
// GL textures of the CPU textures and cube maps in use, uploaded on first use
// and again whenever the CPU side asks for it (needsUpload), dropped once the
// CPU object is gone.
//
// 2D textures: every mip level the CPU keeps is uploaded; an RGBA32 texture
// with a single level gets its chain generated on the GPU. DXT1/DXT5 go up
// compressed when the GL has S3TC (and compressed upload is allowed), else
// they are decoded on the CPU first. Rows go up in the CPU order (row 0 =
// bottom = texture coordinate v 0).
// Cube maps: faces are flipped on upload, because GL reads a face's first row
// as its top while Cubemap keeps the bottom row first; sampled with world
// directions they then show each face as seen from inside the cube.

#include "platform/math/Color.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/WeakKeyCache.h"

#include <memory>
#include <optional>
#include <vector>

namespace rcsim::platform {

class GlTextureCache {
public:
    /// useS3tc: upload DXT data compressed (the caller checked the extension).
    explicit GlTextureCache(bool useS3tc) : useS3tc_(useS3tc) {}

    /// Creates the 1×1 stand-ins: white, flat normal, black cube map.
    void createDefaults();
    /// Frees every GL texture (context current).
    void releaseAll();
    /// Frees the textures of CPU objects that are gone.
    void sweep();

    /// GL name of texture, uploaded as needed; fallback (a default) for null.
    unsigned texture(const std::shared_ptr<Texture2D>& texture, unsigned fallback);
    unsigned cubemap(const std::shared_ptr<Cubemap>& cubemap, unsigned fallback);
    /// Highest mip level of a cube map's GL texture (0 for null).
    float cubemapMaxLod(const std::shared_ptr<Cubemap>& cubemap);
    /// Mean colour of the top mip level of texture (or of all six faces), from the CPU pixels; cached.
    Color averageColor(const std::shared_ptr<Texture2D>& texture);
    Color averageColor(const std::shared_ptr<Cubemap>& cubemap);

    unsigned white() const { return white_; }
    unsigned flatNormal() const { return flatNormal_; }
    unsigned blackCube() const { return blackCube_; }
    bool usesS3tc() const { return useS3tc_; }
    std::size_t textureCount() const { return textures_.size(); }
    std::size_t cubemapCount() const { return cubemaps_.size(); }

private:
    struct Texture {
        unsigned name = 0;
        TextureWrapMode wrap = TextureWrapMode::Repeat;
        FilterMode filter = FilterMode::Bilinear;
        bool mipmapped = false;
        std::optional<Color> average;
    };
    struct Cube {
        unsigned name = 0;
        int mipLevels = 1;
        std::optional<Color> average;
    };

    void upload(const Texture2D& source, Texture& entry);
    void uploadLevel(const Texture2D& source, int mip);
    void applySampling(const Texture2D& source, Texture& entry);
    void upload(const Cubemap& source, Cube& entry);

    bool useS3tc_;
    WeakKeyCache<Texture2D, Texture> textures_;
    WeakKeyCache<Cubemap, Cube> cubemaps_;
    std::vector<Rgba8> scratch_;  ///< decoded DXT levels and flipped cube faces
    unsigned white_ = 0;
    unsigned flatNormal_ = 0;
    unsigned blackCube_ = 0;
};

}  // namespace rcsim::platform
