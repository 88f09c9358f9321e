/*
 * Turns S3TC blocks into RGBA pixels on the CPU, keeping no state between calls. decodeImage
 * checks the sizes and the data length, then walks the image one block at a time through
 * decodeBlockAt, which locates the block's bytes and passes them to the decoder of its format.
 * Both formats share one colour path; DXT5 runs it on the second half of its block and then
 * overwrites the alpha it produced.
 */
#include "platform/render/DxtDecoder.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <string>

namespace rcsim::platform {

namespace {

std::uint16_t readLe16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The top bits of each channel are repeated in the freed low bits so that the full range is
// reached: 31 becomes 248 | 7 = 255, where a plain shift would stop at 248, and 0 stays 0.
Rgba8 expand565(std::uint16_t packed) {
    const int r = (packed >> 11) & 0x1f;
    const int g = (packed >> 5) & 0x3f;
    const int b = packed & 0x1f;
    return {static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
            static_cast<std::uint8_t>((b << 3) | (b >> 2)), 255};
}

/// (wa·a + wb·b) / (wa + wb), rounded to nearest.
std::uint8_t mix(int a, int wa, int b, int wb) {
    // Adding half the divisor turns the truncating division into rounding: 0 and 2 with weights 2
    // and 1 give (2 + 1) / 3 = 1 instead of 0.
    const int total = wa + wb;
    return static_cast<std::uint8_t>((wa * a + wb * b + total / 2) / total);
}

Rgba8 mix(const Rgba8& a, int wa, const Rgba8& b, int wb) {
    return {mix(a.r, wa, b.r, wb), mix(a.g, wa, b.g, wb), mix(a.b, wa, b.b, wb), 255};
}

/// Colour half of a block; allowAlphaMode is false inside DXT5, which always uses four colours.
DxtDecoder::Block decodeColorBlock(const std::uint8_t* block, bool allowAlphaMode) {
    const std::uint16_t packed0 = readLe16(block);
    const std::uint16_t packed1 = readLe16(block + 2);
    std::array<Rgba8, 4> palette{expand565(packed0), expand565(packed1), {}, {}};
    // The order of the two raw 16-bit values selects the mode, so they are compared before
    // expansion. Equal values take the else branch when allowAlphaMode is set.
    if (packed0 > packed1 || !allowAlphaMode) {
        palette[2] = mix(palette[0], 2, palette[1], 1);
        palette[3] = mix(palette[0], 1, palette[1], 2);
    } else {
        palette[2] = mix(palette[0], 1, palette[1], 1);
        palette[3] = Rgba8{0, 0, 0, 0};
    }
    DxtDecoder::Block pixels;
    for (int row = 0; row < 4; ++row) {
        const std::uint8_t indices = block[4 + row];
        for (int column = 0; column < 4; ++column) {
            // Index byte 0xE4 (binary 11 10 01 00) picks palette entries 0, 1, 2, 3 from left to
            // right.
            pixels[row * 4 + column] = palette[(indices >> (2 * column)) & 0x3];
        }
    }
    return pixels;
}

// Entries 0 and 1 are the end points, the rest depend on their order. 255 and 0 give six steps
// starting at (6 · 255 + 3) / 7 = 219; 0 and 255 give 51, 102, 153, 204 and then the fixed 0 and
// 255.
std::array<std::uint8_t, 8> alphaPalette(int a0, int a1) {
    std::array<std::uint8_t, 8> alphas{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) alphas[1 + i] = mix(a0, 7 - i, a1, i);
    } else {
        for (int i = 1; i <= 4; ++i) alphas[1 + i] = mix(a0, 5 - i, a1, i);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    return alphas;
}

std::size_t blockBytes(TextureFormat format) {
    return format == TextureFormat::DXT1 ? DxtDecoder::kDxt1BlockBytes : DxtDecoder::kDxt5BlockBytes;
}

}  // namespace

DxtDecoder::Block DxtDecoder::decodeDxt1Block(std::span<const std::uint8_t, kDxt1BlockBytes> block) {
    return decodeColorBlock(block.data(), true);
}

DxtDecoder::Block DxtDecoder::decodeDxt5Block(std::span<const std::uint8_t, kDxt5BlockBytes> block) {
    Block pixels = decodeColorBlock(block.data() + 8, false);
    const auto alphas = alphaPalette(block[0], block[1]);
    std::uint64_t indexBits = 0;
    // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so all 48 bits are gathered
    // first. The cast comes before the shift because shifts of up to 40 do not fit an int.
    for (int i = 0; i < 6; ++i) indexBits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) pixels[i].a = alphas[(indexBits >> (3 * i)) & 0x7];
    return pixels;
}

DxtDecoder::Block DxtDecoder::decodeBlockAt(TextureFormat format, int width, std::span<const std::uint8_t> data, int x,
                                            int y) {
    RCSIM_ASSERT(isBlockCompressed(format));
    // Rounded up so that a partly covered edge block counts: a width of 5 has 2 blocks per row,
    // which puts pixel (4, 4) in block 1 · 2 + 1 = 3.
    const std::size_t blocksPerRow = (static_cast<std::size_t>(width) + 3) / 4;
    const std::size_t index = static_cast<std::size_t>(y / kBlockSize) * blocksPerRow + x / kBlockSize;
    const std::size_t bytes = blockBytes(format);
    RCSIM_ASSERT((index + 1) * bytes <= data.size());
    const std::uint8_t* block = data.data() + index * bytes;
    if (format == TextureFormat::DXT1) return decodeDxt1Block(std::span<const std::uint8_t, kDxt1BlockBytes>(block, 8));
    return decodeDxt5Block(std::span<const std::uint8_t, kDxt5BlockBytes>(block, 16));
}

bool DxtDecoder::decodeImage(TextureFormat format, int width, int height, std::span<const std::uint8_t> data,
                             std::span<Rgba8> out) {
    if (!isBlockCompressed(format) || width <= 0 || height <= 0 ||
        out.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        Log::error("DxtDecoder: bad image arguments");
        return false;
    }
    const std::size_t needed = imageByteSize(format, width, height);
    if (data.size() < needed) {
        Log::error("DxtDecoder: " + std::to_string(data.size()) + " bytes of data, a " + std::to_string(width) + "x" +
                   std::to_string(height) + " image needs " + std::to_string(needed));
        return false;
    }
    for (int blockY = 0; blockY < height; blockY += kBlockSize) {
        for (int blockX = 0; blockX < width; blockX += kBlockSize) {
            const Block pixels = decodeBlockAt(format, width, data, blockX, blockY);
            // The bounds on row and column drop the pixels of an edge block that lie outside the
            // image; with a width of 6 the second block supplies only its columns 0 and 1.
            for (int row = 0; row < kBlockSize && blockY + row < height; ++row) {
                for (int column = 0; column < kBlockSize && blockX + column < width; ++column) {
                    out[static_cast<std::size_t>(blockY + row) * width + blockX + column] = pixels[row * 4 + column];
                }
            }
        }
    }
    return true;
}

}  // namespace rcsim::platform
