/*
 * Creates off-screen targets whose pixel buffer keeps its width × height for life, and accepts
 * read-back pixels only in exactly that count.
 */
#include "platform/render/RenderTarget.h"

#include "platform/io/Log.h"
#include "platform/render/Texture2D.h"

#include <algorithm>

namespace rcsim::platform {

std::shared_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize) {
        Log::error("RenderTarget: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    return std::make_shared<RenderTarget>(Key{}, width, height);
}

// The sides are widened to size_t before the product so that it is not computed in int; each pixel
// starts with four zero channels.
RenderTarget::RenderTarget(Key, int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

// A refused span leaves the earlier pixels as they were.
bool RenderTarget::setPixels(std::span<const Rgba8> pixels) {
    if (pixels.size() != pixels_.size()) {
        Log::error("RenderTarget '" + name_ + "': got " + std::to_string(pixels.size()) + " pixels for " +
                   std::to_string(width_) + "x" + std::to_string(height_));
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
    return true;
}

}  // namespace rcsim::platform
