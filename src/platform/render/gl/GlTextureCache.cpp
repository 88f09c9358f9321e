/*
 * Mirrors CPU textures and cube maps as GL textures, with a record for each that holds the GL
 * name, the sampling state or level count, and a lazily computed mean colour. A lookup finds the
 * record, uploads if it is new or the CPU side asks for it, marks the source uploaded and returns
 * the name. Each upload drops the cached mean, and DXT decoding and face flipping share one
 * scratch buffer. Uploads bind on a unit of their own and leave it active, so code that binds for
 * drawing has to select its unit afterwards.
 */
#include "platform/render/gl/GlTextureCache.h"

#include "platform/render/DxtDecoder.h"
#include "platform/render/gl/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

GLint glWrap(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror:
            return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat:
            break;
    }
    return GL_REPEAT;
}

// Point picks the nearest mip level, Bilinear filters inside one level and Trilinear blends two.
// Without mipmaps the last two both come out as GL_LINEAR.
GLint glMinFilter(FilterMode mode, bool mipmapped) {
    switch (mode) {
        case FilterMode::Point:
            return mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        case FilterMode::Bilinear:
            return mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        case FilterMode::Trilinear:
            break;
    }
    return mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

GLenum compressedFormat(TextureFormat format) {
    return format == TextureFormat::DXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

/// Running mean of 8-bit RGBA pixels.
class PixelMean {
public:
    void add(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        sum_[0] += r;
        sum_[1] += g;
        sum_[2] += b;
        sum_[3] += a;
        ++count_;
    }
    Color mean() const {
        if (count_ == 0) return Color::black();
        // Folds the division by the count and the scaling from bytes to 0..1 into one factor: reds
        // of 255 and 0 sum to 255, and 255 / (255 * 2) gives 0.5.
        const double scale = 1.0 / (255.0 * static_cast<double>(count_));
        return {static_cast<float>(sum_[0] * scale), static_cast<float>(sum_[1] * scale),
                static_cast<float>(sum_[2] * scale), static_cast<float>(sum_[3] * scale)};
    }

private:
    double sum_[4] = {0, 0, 0, 0};
    std::size_t count_ = 0;
};

Color meanOf(std::span<const std::uint8_t> rgba) {
    PixelMean mean;
    // The i + 3 bound ignores a trailing partial pixel: 10 bytes count as two pixels.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) mean.add(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    return mean.mean();
}

Color meanOf(const std::vector<Rgba8>& pixels) {
    PixelMean mean;
    for (const Rgba8& p : pixels) mean.add(p.r, p.g, p.b, p.a);
    return mean.mean();
}

/// Binds name for uploading, away from the units the programs sample.
void bindForUpload(GLenum target, unsigned name) {
    glActiveTexture(GL_TEXTURE0 + gltexunit::kUpload);
    glBindTexture(target, name);
}

unsigned onePixelTexture(const Rgba8& pixel) {
    GLuint name = 0;
    glGenTextures(1, &name);
    bindForUpload(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return name;
}

void deleteTexture(unsigned& name) {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
}

}  // namespace

void GlTextureCache::createDefaults() {
    white_ = onePixelTexture({255, 255, 255, 255});
    // Under the usual c * 2 - 1 decoding, 128 becomes about 0.004 and 255 becomes 1, a normal
    // pointing straight out of the surface.
    flatNormal_ = onePixelTexture({128, 128, 255, 255});
    glGenTextures(1, &blackCube_);
    bindForUpload(GL_TEXTURE_CUBE_MAP, blackCube_);
    const Rgba8 black{0, 0, 0, 255};
    for (int face = 0; face < Cubemap::kFaceCount; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &black);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
}

void GlTextureCache::releaseAll() {
    textures_.clear([](Texture& entry) { deleteTexture(entry.name); });
    cubemaps_.clear([](Cube& entry) { deleteTexture(entry.name); });
    deleteTexture(white_);
    deleteTexture(flatNormal_);
    deleteTexture(blackCube_);
}

void GlTextureCache::sweep() {
    textures_.sweep([](Texture& entry) { deleteTexture(entry.name); });
    cubemaps_.sweep([](Cube& entry) { deleteTexture(entry.name); });
}

unsigned GlTextureCache::texture(const std::shared_ptr<Texture2D>& texture, unsigned fallback) {
    if (!texture) return fallback;
    bool created = false;
    Texture& entry = textures_.find(texture, created);
    // A record taken over from a dead texture may still carry a GL name; upload() refills that
    // name instead of generating another.
    if (created || texture->needsUpload()) {
        upload(*texture, entry);
        texture->markUploaded();
    } else if (entry.wrap != texture->wrapMode() || entry.filter != texture->filterMode()) {
        // Only the sampling differs from what was last applied, so the pixels stay and the
        // parameters alone are set again.
        bindForUpload(GL_TEXTURE_2D, entry.name);
        applySampling(*texture, entry);
    }
    return entry.name;
}

void GlTextureCache::upload(const Texture2D& source, Texture& entry) {
    if (entry.name == 0) glGenTextures(1, &entry.name);
    bindForUpload(GL_TEXTURE_2D, entry.name);
    const int levels = source.mipmapCount();
    for (int mip = 0; mip < levels; ++mip) uploadLevel(source, mip);
    // True only when the blocks themselves go to GL. DXT that was decoded on the CPU counts as
    // uncompressed here and so can have its mip chain generated.
    const bool compressed = isBlockCompressed(source.format()) && useS3tc_;
    if (levels > 1) {
        // GL expects a chain down to 1x1 unless told where it ends. With 5 levels uploaded the
        // last is level 4; without this limit a shorter chain would leave the texture incomplete
        // for mipmap filters.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        entry.mipmapped = true;
    } else if (!compressed) {
        // Puts back GL's default limit, since a reused name may carry a lower one from an earlier
        // upload, which would cut the generated chain short.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        entry.mipmapped = true;
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        entry.mipmapped = false;
    }
    // Has to follow the branches above, because the minifying filter depends on entry.mipmapped.
    applySampling(source, entry);
    entry.average.reset();
}

void GlTextureCache::uploadLevel(const Texture2D& source, int mip) {
    const int width = source.mipWidth(mip);
    const int height = source.mipHeight(mip);
    const std::span<const std::uint8_t> data = source.rawData(mip);
    if (!isBlockCompressed(source.format())) {
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        return;
    }
    if (useS3tc_) {
        glCompressedTexImage2D(GL_TEXTURE_2D, mip, compressedFormat(source.format()), width, height, 0,
                               static_cast<GLsizei>(data.size()), data.data());
        return;
    }
    scratch_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // When decoding fails the level is filled with default pixels, so that leftovers from an
    // earlier use of the shared buffer are not uploaded.
    if (!DxtDecoder::decodeImage(source.format(), width, height, data, scratch_))
        std::fill(scratch_.begin(), scratch_.end(), Rgba8{});
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
}

// Acts on whatever is bound to GL_TEXTURE_2D on the active unit, so the caller binds the entry's
// texture first. The modes stored at the end are what texture() compares against to notice a
// change.
void GlTextureCache::applySampling(const Texture2D& source, Texture& entry) {
    const GLint wrap = glWrap(source.wrapMode());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glMinFilter(source.filterMode(), entry.mipmapped));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    source.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    entry.wrap = source.wrapMode();
    entry.filter = source.filterMode();
}

unsigned GlTextureCache::cubemap(const std::shared_ptr<Cubemap>& cubemap, unsigned fallback) {
    if (!cubemap) return fallback;
    bool created = false;
    Cube& entry = cubemaps_.find(cubemap, created);
    if (created || cubemap->needsUpload()) {
        upload(*cubemap, entry);
        cubemap->markUploaded();
    }
    return entry.name;
}

void GlTextureCache::upload(const Cubemap& source, Cube& entry) {
    if (entry.name == 0) glGenTextures(1, &entry.name);
    bindForUpload(GL_TEXTURE_CUBE_MAP, entry.name);
    const int size = source.size();
    const auto side = static_cast<std::size_t>(size);
    scratch_.resize(side * side);
    for (int face = 0; face < Cubemap::kFaceCount; ++face) {
        const std::vector<Rgba8>& pixels = source.getPixels32(static_cast<CubemapFace>(face));
        // Writes the rows in reverse order: with side 4, source row 0 lands at offset (4 - 1 - 0)
        // * 4 = 12, the last row of scratch_.
        for (std::size_t row = 0; row < side; ++row)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * side), side,
                        scratch_.begin() + static_cast<std::ptrdiff_t>((side - 1 - row) * side));
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     scratch_.data());
    }
    // Runs after the loop because GL can generate the levels only once all six faces have matching
    // base images.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Counts the levels from the full size down to 1x1: size 128 gives 7 + 1 = 8, and size 100
    // gives floor(6.64) + 1 = 7 (100, 50, 25, 12, 6, 3, 1).
    entry.mipLevels = static_cast<int>(std::floor(std::log2(static_cast<float>(size)))) + 1;
    entry.average.reset();
}

// Uses peek(), so asking neither creates a record nor uploads; a cube map without a record gives
// 0, just like null.
float GlTextureCache::cubemapMaxLod(const std::shared_ptr<Cubemap>& cubemap) {
    const Cube* entry = cubemap ? cubemaps_.peek(cubemap) : nullptr;
    return entry != nullptr ? static_cast<float>(entry->mipLevels - 1) : 0.0f;
}

Color GlTextureCache::averageColor(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return Color::black();
    bool created = false;
    Texture& entry = textures_.find(texture, created);
    // find() reports a record as created only once. Skipping the upload here could leave a later
    // texture() call with a known record whose GL name is still 0.
    if (created) {
        upload(*texture, entry);
        texture->markUploaded();
    }
    if (!entry.average) {
        const int top = texture->mipmapCount() - 1;
        // Raw data can be averaged directly only when it is plain RGBA bytes. The smallest level
        // kept then stands for the whole image, so a 16x16 texture with 5 levels needs just one
        // pixel read; other cases go through getPixels32().
        if (top > 0 && texture->format() == TextureFormat::RGBA32) {
            entry.average = meanOf(texture->rawData(top));
        } else {
            entry.average = meanOf(texture->getPixels32());
        }
    }
    return *entry.average;
}

Color GlTextureCache::averageColor(const std::shared_ptr<Cubemap>& cubemap) {
    if (!cubemap) return Color::black();
    bool created = false;
    Cube& entry = cubemaps_.find(cubemap, created);
    if (created) {
        upload(*cubemap, entry);
        cubemap->markUploaded();
    }
    if (!entry.average) {
        // The faces share one size, so the mean of the six face means equals the mean over all
        // their pixels.
        Color sum;
        for (int face = 0; face < Cubemap::kFaceCount; ++face)
            sum = sum + meanOf(cubemap->getPixels32(static_cast<CubemapFace>(face)));
        entry.average = sum * (1.0f / Cubemap::kFaceCount);
    }
    return *entry.average;
}

}  // namespace rcsim::platform
