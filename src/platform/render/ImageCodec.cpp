/*
 * Converts between PNG/JPG bytes and RGBA pixels through stb, reversing the row order each way.
 * Decoding goes from cheap to costly: byte count, header, declared size, then the pixels, whose
 * flipped copy is loaded into a new texture. The encoding overloads all end in the one that takes
 * a pixel span, and writing a file starts only once the whole PNG is in memory. Failures come back
 * as null, nullopt or false.
 */
#include "platform/render/ImageCodec.h"

#include "platform/io/FileIO.h"
#include "platform/io/Log.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>

namespace rcsim::platform {

namespace {

constexpr int kRgbaChannels = 4;

// Pixels allocated by stb must be released with stbi_image_free; as a unique_ptr deleter this
// happens on each return path of decode, also when no texture could be created.
struct StbImageDeleter {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::string describe(const std::string& name) {
    return name.empty() ? "image" : "image '" + name + "'";
}

/// Copies rows in reverse order: top-first file rows become bottom-first texture rows and back.
void copyFlipped(const std::uint8_t* source, std::uint8_t* target, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kRgbaChannels;
    for (int row = 0; row < height; ++row) {
        // With a height of 3, rows 0, 1, 2 land in rows 2, 1, 0. The two buffers must not overlap,
        // since memcpy does not allow it, and each must hold height · rowBytes bytes.
        std::memcpy(target + static_cast<std::size_t>(height - 1 - row) * rowBytes,
                    source + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
}

// Write callback for stb, which may deliver the PNG in several pieces, so each one is appended.
// The context is the vector whose address encodePng passes in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::shared_ptr<Texture2D> ImageCodec::decode(std::span<const std::uint8_t> bytes, const std::string& name,
                                              int maxSide) {
    // stb takes the length as an int, so a larger buffer has to be refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        Log::error("ImageCodec: " + describe(name) + " has " + std::to_string(bytes.size()) + " bytes");
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Reads only the header, so the declared size is known before memory for the pixels is
    // allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        Log::error("ImageCodec: " + describe(name) + " is not a readable PNG/JPG (" + stbi_failure_reason() + ")");
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        Log::error("ImageCodec: " + describe(name) + " declares " + std::to_string(width) + "x" +
                   std::to_string(height) + " pixels, which exceeds the limit of " + std::to_string(maxSide));
        return nullptr;
    }
    // Asking for four channels makes stb expand grey or RGB images to RGBA, which the row size in
    // copyFlipped relies on; channels still receives the file's own count.
    const std::unique_ptr<stbi_uc, StbImageDeleter> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, kRgbaChannels));
    if (!pixels) {
        Log::error("ImageCodec: " + describe(name) + " is corrupt (" + stbi_failure_reason() + ")");
        return nullptr;
    }
    auto texture = Texture2D::create(width, height);
    if (!texture) return nullptr;
    texture->setName(name);
    std::vector<std::uint8_t> bottomFirst(imageByteSize(TextureFormat::RGBA32, width, height));
    copyFlipped(pixels.get(), bottomFirst.data(), width, height);
    texture->loadRawTextureData(bottomFirst);
    return texture;
}

std::optional<std::vector<std::uint8_t>> ImageCodec::encodePng(const Texture2D& texture) {
    return encodePng(texture.getPixels32(), texture.width(), texture.height());
}

std::optional<std::vector<std::uint8_t>> ImageCodec::encodePng(std::span<const Rgba8> pixels, int width, int height) {
    // The count must match exactly because copyFlipped reads width · height pixels without
    // checking. The signs are tested first, as a negative size would turn huge in the casts.
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        Log::error("ImageCodec: cannot encode " + std::to_string(pixels.size()) + " pixels as " +
                   std::to_string(width) + "x" + std::to_string(height));
        return std::nullopt;
    }
    std::vector<std::uint8_t> topFirst(pixels.size() * kRgbaChannels);
    // Reading the pixels as bytes relies on Rgba8 being four packed bytes in r, g, b, a order.
    copyFlipped(reinterpret_cast<const std::uint8_t*>(pixels.data()), topFirst.data(), width, height);
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, kRgbaChannels, topFirst.data(),
                                width * kRgbaChannels)) {
        Log::error("ImageCodec: PNG encoding failed");
        return std::nullopt;
    }
    return png;
}

bool ImageCodec::writePng(const std::filesystem::path& file, const Texture2D& texture) {
    return writePng(file, texture.getPixels32(), texture.width(), texture.height());
}

bool ImageCodec::writePng(const std::filesystem::path& file, std::span<const Rgba8> pixels, int width, int height) {
    const auto png = encodePng(pixels, width, height);
    if (!png) return false;
    return FileIO::replaceAtomically(file, std::span<const std::uint8_t>(*png));
}

}  // namespace rcsim::platform
