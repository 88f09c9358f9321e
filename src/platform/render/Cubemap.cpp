/*
 * Stores each cube face as its own row-major array and checks sizes and coordinates before
 * writing. Cubemaps come from create(), which validates the size, so the constructor can allocate
 * without checking. Writing pixels does not mark anything for upload: call apply() after the last
 * change.
 */
#include "platform/render/Cubemap.h"

#include "platform/Assert.h"
#include "platform/io/Log.h"

#include <algorithm>

namespace rcsim::platform {

std::shared_ptr<Cubemap> Cubemap::create(int size) {
    if (size <= 0 || size > kMaxSize) {
        Log::error("Cubemap: refused face size " + std::to_string(size) + " (1.." + std::to_string(kMaxSize) + ")");
        return nullptr;
    }
    // make_shared needs a public constructor, so the private Key is what keeps outside code from
    // calling it.
    return std::make_shared<Cubemap>(Key{}, size);
}

Cubemap::Cubemap(Key, int size) : size_(size) {
    for (auto& face : faces_) face.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), Rgba8{});
}

std::size_t Cubemap::index(CubemapFace face) {
    const auto i = static_cast<std::size_t>(face);
    RCSIM_ASSERT(i < kFaceCount);
    return i;
}

Color Cubemap::getPixel(CubemapFace face, int x, int y) const {
    // In a face of size 4, (5, −1) reads pixel (3, 0), at index 3.
    x = std::clamp(x, 0, size_ - 1);
    y = std::clamp(y, 0, size_ - 1);
    return faces_[index(face)][static_cast<std::size_t>(y) * size_ + x].toColor();
}

bool Cubemap::setPixel(CubemapFace face, int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) {
        Log::warning("Cubemap '" + name_ + "': setPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                     ") outside a face of " + std::to_string(size_));
        return false;
    }
    faces_[index(face)][static_cast<std::size_t>(y) * size_ + x] = Rgba8::fromColor(color);
    return true;
}

bool Cubemap::setPixels32(CubemapFace face, std::span<const Rgba8> pixels) {
    std::vector<Rgba8>& target = faces_[index(face)];
    // A wrong count leaves the face untouched. Every face must keep size × size entries, since
    // getPixel() and setPixel() index by that.
    if (pixels.size() != target.size()) {
        Log::error("Cubemap '" + name_ + "': setPixels32 got " + std::to_string(pixels.size()) +
                   " pixels for a face of " + std::to_string(size_) + "x" + std::to_string(size_));
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), target.begin());
    return true;
}

}  // namespace rcsim::platform
