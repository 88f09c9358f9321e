/*
 * Stores a texture as one byte buffer per mip level, either RGBA32 or block-compressed, and gives
 * pixel access to level 0. Pixel writes work on RGBA32 alone and touch neither the smaller levels
 * nor the upload flag, so a caller finishes a batch of them with apply(). Loading raw data fills
 * all levels at once and sets the flag itself. Compressed textures can be read through the
 * decoder, or converted for good with decodeToRgba32(), after which they can be written too.
 */
#include "platform/render/Texture2D.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"
#include "platform/render/DxtDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rcsim::platform {

namespace {

// Maps any coordinate into 0..size-1. With size 4, coordinate -1 gives 0 for Clamp, 3 for Repeat
// and 0 for Mirror; coordinate 4 gives 3, 0 and 3.
int wrapCoordinate(int value, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp:
            return std::clamp(value, 0, size - 1);
        case TextureWrapMode::Repeat:
            // The remainder of a negative number is negative or zero in C++ (-1 % 4 is -1), so
            // size is added and the remainder taken again.
            return ((value % size) + size) % size;
        case TextureWrapMode::Mirror: {
            const int period = 2 * size;
            const int m = ((value % period) + period) % period;
            // The second half of the period runs backwards, and the edge pixel appears twice: for
            // size 4, m = 3 and m = 4 both give 3.
            return m < size ? m : period - 1 - m;
        }
    }
    return 0;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

/// Each target pixel is the rounded mean of its 2×2 source pixels; a source side of 1 pixel has no
/// neighbour, so that pixel counts twice.
void boxDownsample(const std::vector<std::uint8_t>& source, int sourceWidth, int sourceHeight,
                   std::vector<std::uint8_t>& target, int targetWidth, int targetHeight) {
    auto at = [&](int x, int y, int channel) {
        return static_cast<int>(source[(static_cast<std::size_t>(y) * sourceWidth + x) * 4 + channel]);
    };
    for (int y = 0; y < targetHeight; ++y) {
        // The limit matters for a side of 1, where both samples fall on row 0. With a longer odd
        // side the last row or column is not sampled: 5 pixels shrink to 2, made from 0..3.
        const int y0 = std::min(2 * y, sourceHeight - 1);
        const int y1 = std::min(2 * y + 1, sourceHeight - 1);
        for (int x = 0; x < targetWidth; ++x) {
            const int x0 = std::min(2 * x, sourceWidth - 1);
            const int x1 = std::min(2 * x + 1, sourceWidth - 1);
            for (int channel = 0; channel < 4; ++channel) {
                const int sum = at(x0, y0, channel) + at(x1, y0, channel) + at(x0, y1, channel) + at(x1, y1, channel);
                // Adding 2 rounds to nearest, halves upwards: a sum of 41 gives 10 and 42 gives
                // 11. Four times 255 still gives 255, so the cast cannot overflow.
                target[(static_cast<std::size_t>(y) * targetWidth + x) * 4 + channel] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::create(int width, int height, TextureFormat format, bool mipChain) {
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize) {
        Log::error("Texture2D: refused size " + sizeText(width, height) + " (each side 1.." + std::to_string(kMaxSize) +
                   ")");
        return nullptr;
    }
    // A full chain goes down to 1×1, and the longer side sets its length: 256×64 has
    // bit_width(256) = 9 levels, 0 to 8.
    const int mipCount = mipChain ? std::bit_width(static_cast<unsigned>(std::max(width, height))) : 1;
    return std::make_shared<Texture2D>(Key{}, width, height, format, mipCount);
}

// Buffers get their size here, filled with zeros; loading and pixel writes copy into them without
// resizing.
Texture2D::Texture2D(Key, int width, int height, TextureFormat format, int mipCount)
    : width_(width), height_(height), format_(format), mips_(static_cast<std::size_t>(mipCount)) {
    for (int mip = 0; mip < mipCount; ++mip) {
        mips_[mip].assign(imageByteSize(format, mipWidth(mip), mipHeight(mip)), 0);
    }
}

// Each level halves the side, rounding down, but never below 1: at 256×64, level 7 is 2×1 because
// 64 >> 7 is 0.
int Texture2D::mipWidth(int mip) const {
    RCSIM_ASSERT(mip >= 0 && mip < mipmapCount());
    return std::max(1, width_ >> mip);
}

int Texture2D::mipHeight(int mip) const {
    RCSIM_ASSERT(mip >= 0 && mip < mipmapCount());
    return std::max(1, height_ >> mip);
}

std::span<const std::uint8_t> Texture2D::rawData(int mip) const {
    RCSIM_ASSERT(mip >= 0 && mip < mipmapCount());
    return mips_[mip];
}

// Expects all levels back to back, largest first, without padding. The total is checked before
// anything is copied, so data that is too short leaves the texture unchanged; surplus bytes at the
// end are ignored.
bool Texture2D::loadRawTextureData(std::span<const std::uint8_t> data) {
    std::size_t needed = 0;
    for (const auto& level : mips_) needed += level.size();
    if (data.size() < needed) {
        Log::error("Texture2D '" + name_ + "': " + std::to_string(data.size()) + " bytes of data, " +
                   sizeText(width_, height_) + " with " + std::to_string(mipmapCount()) + " mips needs " +
                   std::to_string(needed));
        return false;
    }
    std::size_t offset = 0;
    for (auto& level : mips_) {
        std::memcpy(level.data(), data.data() + offset, level.size());
        offset += level.size();
    }
    needsUpload_ = true;
    return true;
}

// Valid for level 0 of an RGBA32 texture only, at four bytes per pixel; callers must have checked
// the format and brought x and y into range.
std::size_t Texture2D::pixelOffset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
}

Color Texture2D::getPixel(int x, int y) const {
    x = wrapCoordinate(x, width_, wrapMode_);
    y = wrapCoordinate(y, height_, wrapMode_);
    if (isBlockCompressed(format_)) {
        // Every call decodes a whole block for one pixel, so getPixels32() suits reading many.
        // Within a 4×4 block, x = 6 and y = 5 pick entry 1 * 4 + 2 = 6.
        const DxtDecoder::Block block = DxtDecoder::decodeBlockAt(format_, width_, mips_[0], x, y);
        return block[(y % DxtDecoder::kBlockSize) * 4 + x % DxtDecoder::kBlockSize].toColor();
    }
    const std::uint8_t* p = mips_[0].data() + pixelOffset(x, y);
    return Color::fromRgba8(p[0], p[1], p[2], p[3]);
}

// Unlike getPixel(), a coordinate outside the texture is refused and not wrapped. The change waits
// for apply() to mark the texture for upload.
bool Texture2D::setPixel(int x, int y, const Color& color) {
    if (isBlockCompressed(format_)) {
        Log::error("Texture2D '" + name_ + "': setPixel needs RGBA32, not a compressed format");
        return false;
    }
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        Log::warning("Texture2D '" + name_ + "': setPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                     ") outside " + sizeText(width_, height_));
        return false;
    }
    const auto bytes = color.toRgba8();
    std::memcpy(mips_[0].data() + pixelOffset(x, y), bytes.data(), 4);
    return true;
}

std::vector<Rgba8> Texture2D::getPixels32() const {
    std::vector<Rgba8> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    if (isBlockCompressed(format_)) {
        DxtDecoder::decodeImage(format_, width_, height_, mips_[0], pixels);
    } else {
        std::memcpy(pixels.data(), mips_[0].data(), mips_[0].size());
    }
    return pixels;
}

bool Texture2D::setPixels32(std::span<const Rgba8> pixels) {
    if (isBlockCompressed(format_)) {
        Log::error("Texture2D '" + name_ + "': setPixels32 needs RGBA32, not a compressed format");
        return false;
    }
    // The count must match exactly, because the copy below takes its length from level 0 and not
    // from the span.
    if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        Log::error("Texture2D '" + name_ + "': setPixels32 got " + std::to_string(pixels.size()) + " pixels for " +
                   sizeText(width_, height_));
        return false;
    }
    std::memcpy(mips_[0].data(), pixels.data(), mips_[0].size());
    return true;
}

// Compressed textures keep the smaller levels they have, even when an update is asked for, but are
// still marked for upload.
void Texture2D::apply(bool updateMipmaps) {
    if (updateMipmaps && format_ == TextureFormat::RGBA32) rebuildMipmaps();
    needsUpload_ = true;
}

// Goes from large to small, since each level is averaged from the one rebuilt just before it.
void Texture2D::rebuildMipmaps() {
    for (int mip = 1; mip < mipmapCount(); ++mip) {
        boxDownsample(mips_[mip - 1], mipWidth(mip - 1), mipHeight(mip - 1), mips_[mip], mipWidth(mip), mipHeight(mip));
    }
}

// Levels are decoded into separate buffers, so a failure at any level returns with the texture
// still whole in its old format.
bool Texture2D::decodeToRgba32() {
    if (!isBlockCompressed(format_)) return true;
    std::vector<std::vector<std::uint8_t>> decoded(mips_.size());
    for (int mip = 0; mip < mipmapCount(); ++mip) {
        const int w = mipWidth(mip);
        const int h = mipHeight(mip);
        std::vector<Rgba8> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (!DxtDecoder::decodeImage(format_, w, h, mips_[mip], pixels)) return false;
        decoded[mip].resize(pixels.size() * 4);
        std::memcpy(decoded[mip].data(), pixels.data(), decoded[mip].size());
    }
    // Buffers and format change together, because the format decides how the other methods read
    // the bytes.
    mips_ = std::move(decoded);
    format_ = TextureFormat::RGBA32;
    needsUpload_ = true;
    return true;
}

}  // namespace rcsim::platform
