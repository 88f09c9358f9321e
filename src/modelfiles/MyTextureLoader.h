#pragma once
// Reads the texture files an MTL library names: PNG and JPG through the
// platform's decoder, DDS and TGA directly.
//
// TGA (little-endian), uncompressed true colour only:
//   12  int16  width    (1..kMaxSide)
//   14  int16  height   (1..kMaxSide)
//   16  uint8  depth    24 (B G R) or 32 (B G R A)
//   18  pixels, width x height, the first one bottom-left
// Image-ID, colour-map and run-length fields are not read. The header is checked
// before anything is allocated; a bad depth ("TGA texture had non 32/24 bit
// depth."), size or a file shorter than its pixels raises std::runtime_error.
//
// DDS:
//   4   uint8  124 (low byte of the header size)
//   12  uint16 height (low 16 bits), 16 uint16 width (low 16 bits)
//   87  uint8  '1' for DXT1 blocks, anything else DXT5
//   128 block data of the first level
// Any fault (header, a side of 0 or above the texture limit, data shorter than
// the declared image) logs "Error: Could not load DDS" and gives an 8x8
// placeholder texture.
//
// Normal maps are used as loaded: the renderer reads their RGB directly.

#include "platform/render/Texture2D.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace pf = rcsim::platform;

namespace rcsim {

class MyTextureLoader {
public:
    static constexpr int kMaxSide = 8192;  ///< pixels, largest TGA side accepted

    /// None when the file does not exist or its extension (any case) is not .png, .jpg, .dds or .tga (the
    /// latter logged as "texture not supported : " + path). A PNG or JPG that does not decode gives a 1x1
    /// texture. TGA errors are raised.
    static std::shared_ptr<pf::Texture2D> LoadTexture(const std::filesystem::path& path);
    static std::shared_ptr<pf::Texture2D> LoadTGA(const std::filesystem::path& file);
    static std::shared_ptr<pf::Texture2D> LoadTGA(std::span<const std::uint8_t> bytes);
    static std::shared_ptr<pf::Texture2D> LoadDDSManual(const std::filesystem::path& file);
    static std::shared_ptr<pf::Texture2D> LoadDDSManual(std::span<const std::uint8_t> bytes, std::string name);
};

}  // namespace rcsim
