#pragma once
// PNG/JPG decoding into RGBA32 textures and PNG encoding (stb_image and
// stb_image_write). Textures keep row 0 at the bottom while image files
// store the top row first, so both directions flip the rows: an image
// written and read back keeps its orientation.

#include "platform/render/Rgba8.h"
#include "platform/render/Texture2D.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

class ImageCodec {
public:
    /// Largest decoded side accepted by default, pixels (an 8192² image is 256 MiB of RGBA).
    static constexpr int kDefaultMaxSide = 8192;

    /// Decodes PNG or JPG bytes (any channel count, 8 or 16 bits) into an RGBA32 texture of one mip level
    /// named `name`. Null with a log line for a corrupt or truncated image and, before anything is
    /// decoded, for one whose declared size exceeds maxSide pixels on a side.
    static std::shared_ptr<Texture2D> decode(std::span<const std::uint8_t> bytes, const std::string& name = {},
                                             int maxSide = kDefaultMaxSide);

    /// PNG bytes of mip 0 of an RGBA32 texture (a DXT one is decoded first). Nullopt with a log line when
    /// encoding fails.
    static std::optional<std::vector<std::uint8_t>> encodePng(const Texture2D& texture);
    /// PNG bytes of width × height pixels given row 0 (bottom) first. Nullopt with a log line when the
    /// pixel count does not match or encoding fails.
    static std::optional<std::vector<std::uint8_t>> encodePng(std::span<const Rgba8> pixels, int width, int height);

    /// Encodes and replaces the file atomically; false with a log line on failure (the old file stays).
    static bool writePng(const std::filesystem::path& file, const Texture2D& texture);
    static bool writePng(const std::filesystem::path& file, std::span<const Rgba8> pixels, int width, int height);
};

}  // namespace rcsim::platform
