#pragma once
// A 2D texture on the CPU: size, format, mip chain with the raw bytes of each
// level, sampling modes and a dirty flag the GL backend uploads from. Pixel
// (0, 0) is the bottom-left one; row 0 of the data is the bottom row.
// RGBA32 data is r g b a bytes per pixel; DXT data is the block layout in
// DxtDecoder.h. Mip level i is max(1, width >> i) × max(1, height >> i).

#include "platform/math/Color.h"
#include "platform/render/Rgba8.h"
#include "platform/render/TextureFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kMaxSize = 16384;  ///< pixels per side

    /// A texture of transparent black pixels (RGBA32) or zero blocks (DXT); with mipChain, the full chain
    /// down to 1×1. Null with a log line when a side is <= 0 or > kMaxSize.
    static std::shared_ptr<Texture2D> create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false);

    /// For create() only: the key type is private.
    Texture2D(Key, int width, int height, TextureFormat format, int mipCount);

    int width() const { return width_; }    ///< pixels
    int height() const { return height_; }  ///< pixels
    TextureFormat format() const { return format_; }
    int mipmapCount() const { return static_cast<int>(mips_.size()); }
    int mipWidth(int mip) const;   ///< pixels
    int mipHeight(int mip) const;  ///< pixels

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    FilterMode filterMode() const { return filterMode_; }
    void setFilterMode(FilterMode mode) { filterMode_ = mode; }

    /// Bytes of one mip level (mip checked).
    std::span<const std::uint8_t> rawData(int mip = 0) const;
    /// Replaces every level from one buffer, mip 0 first, each level's bytes back to back (extra bytes at the
    /// end are ignored). False with a log line when data is shorter than the whole chain.
    bool loadRawTextureData(std::span<const std::uint8_t> data);

    /// Pixel of mip 0; coordinates outside the texture wrap by wrapMode. DXT blocks are decoded on demand.
    Color getPixel(int x, int y) const;
    /// Sets a pixel of mip 0 (RGBA32 only); false with a log line outside the texture or for DXT.
    bool setPixel(int x, int y, const Color& color);
    /// All pixels of mip 0, row 0 (bottom) first; DXT is decoded.
    std::vector<Rgba8> getPixels32() const;
    /// Replaces mip 0 (RGBA32 only); false with a log line when the count is not width × height.
    bool setPixels32(std::span<const Rgba8> pixels);

    /// Marks the texture for upload; for RGBA32 with updateMipmaps, rebuilds levels 1.. from mip 0 with a
    /// 2×2 box filter.
    void apply(bool updateMipmaps = true);
    bool needsUpload() const { return needsUpload_; }
    /// Called by the backend once it has uploaded the current data.
    void markUploaded() { needsUpload_ = false; }

    /// Turns a DXT texture into RGBA32, every mip level decoded; true when the texture is RGBA32 afterwards.
    bool decodeToRgba32();

private:
    std::size_t pixelOffset(int x, int y) const;
    void rebuildMipmaps();

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<std::vector<std::uint8_t>> mips_;
    std::string name_;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    FilterMode filterMode_ = FilterMode::Bilinear;
    bool needsUpload_ = true;
};

}  // namespace rcsim::platform
