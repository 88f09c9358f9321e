#pragma once
// An off-screen colour target of any size a camera renders into; the backend
// reads the pixels back after rendering (screenshots, tests). Pixels are
// RGBA, row 0 = the bottom row, as in Texture2D.

#include "platform/render/Rgba8.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

class RenderTarget {
    struct Key {
        explicit Key() = default;
    };

public:
    /// Transparent black; null with a log line when a side is <= 0 or > Texture2D::kMaxSize.
    static std::shared_ptr<RenderTarget> create(int width, int height);

    /// For create() only: the key type is private.
    RenderTarget(Key, int width, int height);

    int width() const { return width_; }    ///< pixels
    int height() const { return height_; }  ///< pixels
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    /// The pixels as last read back, row 0 (bottom) first.
    const std::vector<Rgba8>& pixels() const { return pixels_; }
    /// Stores read-back pixels; false with a log line when the count is not width × height.
    bool setPixels(std::span<const Rgba8> pixels);
    /// The pixel storage itself (width × height, row 0 first), for a backend to read back into directly.
    std::span<Rgba8> pixelStorage() { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    std::vector<Rgba8> pixels_;
};

}  // namespace rcsim::platform
