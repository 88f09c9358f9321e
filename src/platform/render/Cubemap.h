#pragma once
// A cube map on the CPU: six square RGBA32 faces of one size, pixel (0, 0) of
// each face bottom-left as in Texture2D.

#include "platform/math/Color.h"
#include "platform/render/Rgba8.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rcsim::platform {

enum class CubemapFace { PositiveX, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

class Cubemap {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kFaceCount = 6;
    /// Pixels per side; six faces of this size are 1.5 GiB.
    static constexpr int kMaxSize = 8192;

    /// Transparent black faces; null with a log line when size is <= 0 or > kMaxSize.
    static std::shared_ptr<Cubemap> create(int size);

    /// For create() only: the key type is private.
    Cubemap(Key, int size);

    int size() const { return size_; }  ///< pixels per face side
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    /// Pixel of a face; coordinates are clamped to the face.
    Color getPixel(CubemapFace face, int x, int y) const;
    /// False with a log line outside the face.
    bool setPixel(CubemapFace face, int x, int y, const Color& color);
    /// The face's pixels, row 0 (bottom) first.
    const std::vector<Rgba8>& getPixels32(CubemapFace face) const { return faces_[index(face)]; }
    /// False with a log line when the count is not size × size.
    bool setPixels32(CubemapFace face, std::span<const Rgba8> pixels);

    /// Marks the faces for upload.
    void apply() { needsUpload_ = true; }
    bool needsUpload() const { return needsUpload_; }
    void markUploaded() { needsUpload_ = false; }

private:
    static std::size_t index(CubemapFace face);

    int size_ = 0;
    std::array<std::vector<Rgba8>, kFaceCount> faces_;
    std::string name_;
    bool needsUpload_ = true;
};

}  // namespace rcsim::platform
