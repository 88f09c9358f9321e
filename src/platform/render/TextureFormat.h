#pragma once
// Pixel formats of 2D textures and the byte sizes of their images.

#include <cstddef>

namespace rcsim::platform {

enum class TextureFormat {
    RGBA32,  ///< 4 bytes per pixel, r g b a
    DXT1,    ///< S3TC BC1: 8 bytes per 4×4 block, 1-bit alpha
    DXT5,    ///< S3TC BC3: 16 bytes per 4×4 block, interpolated alpha
};

inline bool isBlockCompressed(TextureFormat format) {
    return format != TextureFormat::RGBA32;
}

/// Bytes of one image of the given size (pixels, each > 0); block formats round up to whole 4×4 blocks.
inline std::size_t imageByteSize(TextureFormat format, int width, int height) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    switch (format) {
        case TextureFormat::RGBA32:
            return w * h * 4;
        case TextureFormat::DXT1:
            return ((w + 3) / 4) * ((h + 3) / 4) * 8;
        case TextureFormat::DXT5:
            return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    return 0;
}

}  // namespace rcsim::platform
