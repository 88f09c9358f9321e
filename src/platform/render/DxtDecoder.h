#pragma once
// CPU decoders for the S3TC block formats DXT1 (BC1) and DXT5 (BC3), for GL
// drivers without S3TC and for reading pixels of compressed textures.
//
// Layout: the image is cut into 4×4 blocks, stored row of blocks by row of
// blocks; inside a block the 2-bit colour indices are one byte per pixel row,
// the lowest bits for the leftmost pixel. Block rows, and the rows inside a
// block, follow the texture's own row order (row 0 = the bottom row here),
// i.e. the data is exactly what GL receives. Edge blocks of sizes that are
// not multiples of 4 are stored whole; their outside pixels are dropped.
//
// DXT1 block (8 bytes): colours c0, c1 (RGB565, little-endian), then 4 index
// bytes. c0 > c1: indices 2, 3 are 2/3 c0 + 1/3 c1 and 1/3 c0 + 2/3 c1.
// c0 <= c1: index 2 is (c0 + c1) / 2 and index 3 is transparent black.
// DXT5 block (16 bytes): alphas a0, a1, 16 × 3-bit alpha indices (48 bits,
// little-endian), then a DXT1 colour block that always uses the 4-colour rule.
// a0 > a1: 6 interpolated alphas between them; a0 <= a1: 4 interpolated,
// then 0 and 255. Interpolations round to the nearest 8-bit value.

#include "platform/render/Rgba8.h"
#include "platform/render/TextureFormat.h"

#include <array>
#include <cstdint>
#include <span>

namespace rcsim::platform {

class DxtDecoder {
public:
    static constexpr int kBlockSize = 4;                ///< pixels per block side
    static constexpr std::size_t kDxt1BlockBytes = 8;   ///< bytes
    static constexpr std::size_t kDxt5BlockBytes = 16;  ///< bytes

    /// 16 pixels of one block, row-major, block row 0 first.
    using Block = std::array<Rgba8, 16>;

    static Block decodeDxt1Block(std::span<const std::uint8_t, kDxt1BlockBytes> block);
    static Block decodeDxt5Block(std::span<const std::uint8_t, kDxt5BlockBytes> block);

    /// The block of a DXT1 or DXT5 image that holds pixel (x, y); the caller checks that x, y lie inside
    /// the image and that data holds the whole image.
    static Block decodeBlockAt(TextureFormat format, int width, std::span<const std::uint8_t> data, int x, int y);

    /// Decodes a whole DXT1 or DXT5 image into out (width × height pixels, row 0 first). False with a log
    /// line when data is shorter than the image or the sizes do not match.
    static bool decodeImage(TextureFormat format, int width, int height, std::span<const std::uint8_t> data,
                            std::span<Rgba8> out);
};

}  // namespace rcsim::platform
