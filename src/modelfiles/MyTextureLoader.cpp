/*
 * Picks a reader by file extension and turns the file into a texture. For TGA and DDS, the path
 * overload reads the bytes and the span overload parses them, so parsing needs no file. The
 * formats fail differently: a TGA fault throws up to the caller, while a DDS fault ends in a
 * logged placeholder. Both parsers check the header length, then the declared sides, then the
 * amount of pixel data before creating a texture, and no state is kept between calls.
 */
#include "modelfiles/MyTextureLoader.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Rgba8.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace rcsim {

namespace {

constexpr std::size_t kTgaHeaderBytes = 18;
constexpr std::size_t kDdsHeaderBytes = 128;
constexpr int kPlaceholderSide = 8;

// Low byte first. The cast to int16 makes values from 0x8000 up negative: bytes 00 80 give -32768,
// which LoadTGA turns away with its width <= 0 test. The caller must have checked that offset + 1
// lies inside the span.
int readInt16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::string lowerExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::shared_ptr<pf::Texture2D> ddsPlaceholder() {
    pf::Log::error("Error: Could not load DDS");
    return pf::Texture2D::create(kPlaceholderSide, kPlaceholderSide);
}

}  // namespace

std::shared_ptr<pf::Texture2D> MyTextureLoader::LoadTexture(const std::filesystem::path& path) {
    // Tested before the extension, so a missing .tga gives null instead of the exception LoadTGA
    // raises for an unreadable file.
    if (!pf::FileIO::isFile(path)) return nullptr;
    const std::string extension = lowerExtension(path);
    if (extension == ".png" || extension == ".jpg") {
        const auto bytes = pf::FileIO::readBytes(path);
        auto texture = bytes ? pf::ImageCodec::decode(*bytes, path.filename().string()) : nullptr;
        return texture != nullptr ? texture : pf::Texture2D::create(1, 1);
    }
    if (extension == ".dds") return LoadDDSManual(path);
    if (extension == ".tga") return LoadTGA(path);
    pf::Log::warning("texture not supported : " + path.string());
    return nullptr;
}

std::shared_ptr<pf::Texture2D> MyTextureLoader::LoadTGA(const std::filesystem::path& file) {
    const auto bytes = pf::FileIO::readBytes(file);
    if (!bytes) throw std::runtime_error("cannot read TGA texture " + file.string());
    auto texture = LoadTGA(*bytes);
    // Set here because the span overload has no file name to give.
    texture->setName(file.filename().string());
    return texture;
}

std::shared_ptr<pf::Texture2D> MyTextureLoader::LoadTGA(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kTgaHeaderBytes) throw std::runtime_error("TGA texture is shorter than its header");
    const int width = readInt16(bytes, 12);
    const int height = readInt16(bytes, 14);
    const int depth = bytes[16];
    if (depth != 32 && depth != 24) throw std::runtime_error("TGA texture had non 32/24 bit depth.");
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        throw std::runtime_error("TGA texture has a bad size " + pf::TextNumbers::format(width) + "x" +
                                 pf::TextNumbers::format(height));
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(depth / 8);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The subtraction cannot wrap, since the header length was checked first. A 2 x 2 image at 24
    // bits needs 4 * 3 = 12 bytes, so 30 bytes is the shortest file accepted; extra bytes are
    // ignored.
    if (bytes.size() - kTgaHeaderBytes < count * pixelBytes) throw std::runtime_error("TGA texture is cut short");

    std::vector<pf::Rgba8> pixels(count);
    const std::uint8_t* in = bytes.data() + kTgaHeaderBytes;
    for (pf::Rgba8& pixel : pixels) {
        // Blue comes first in the file, so in[2] is red. in[3] is read only for four-byte pixels;
        // otherwise the last 24-bit pixel could read past the end.
        pixel = {in[2], in[1], in[0], pixelBytes == 4 ? in[3] : std::uint8_t{255}};
        in += pixelBytes;
    }
    auto texture = pf::Texture2D::create(width, height, pf::TextureFormat::RGBA32, true);
    if (texture == nullptr || !texture->setPixels32(pixels)) throw std::runtime_error("TGA texture refused");
    texture->apply(true);
    return texture;
}

std::shared_ptr<pf::Texture2D> MyTextureLoader::LoadDDSManual(const std::filesystem::path& file) {
    const auto bytes = pf::FileIO::readBytes(file);
    if (!bytes) return ddsPlaceholder();
    return LoadDDSManual(*bytes, file.filename().string());
}

std::shared_ptr<pf::Texture2D> MyTextureLoader::LoadDDSManual(std::span<const std::uint8_t> bytes, std::string name) {
    // The length test must come first: it covers every fixed header offset read below, up to 87.
    if (bytes.size() < kDdsHeaderBytes || bytes[4] != 124) return ddsPlaceholder();
    // Bytes 00 02 give 512. A side of 65536 has zero in both low bytes and so ends as a
    // placeholder.
    const int height = bytes[12] + 256 * bytes[13];
    const int width = bytes[16] + 256 * bytes[17];
    const pf::TextureFormat format = bytes[87] == '1' ? pf::TextureFormat::DXT1 : pf::TextureFormat::DXT5;
    if (width <= 0 || height <= 0 || width > pf::Texture2D::kMaxSize || height > pf::Texture2D::kMaxSize) {
        return ddsPlaceholder();
    }
    const auto data = bytes.subspan(kDdsHeaderBytes);
    // Only a shortfall is refused here; longer data is passed on whole.
    if (data.size() < pf::imageByteSize(format, width, height)) return ddsPlaceholder();
    auto texture = pf::Texture2D::create(width, height, format, false);
    if (texture == nullptr || !texture->loadRawTextureData(data)) return ddsPlaceholder();
    texture->setName(std::move(name));
    texture->apply(false);
    return texture;
}

}  // namespace rcsim
