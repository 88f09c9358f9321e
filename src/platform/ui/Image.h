#pragma once
// A textured or plain-coloured rectangle. Sliced images (nine-patch) keep the
// texture's borders at their size — border pixels of the texture are canvas
// units, so they scale with the canvas — and stretch the edges and the
// centre; when the rect is smaller than two borders, both shrink in
// proportion. Without a texture the rect is filled with the colour.

#include "platform/math/Vec4.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <utility>

namespace rcsim::platform {

class Texture2D;

enum class ImageType { Simple, Sliced };

class Image : public Cloneable<Image, Graphic> {
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
    ImageType type() const { return type_; }
    void setType(ImageType type) { type_ = type; }
    /// Slice borders in texture pixels: x left, y bottom, z right, w top.
    const Vec4& border() const { return border_; }
    /// Refuses (log line, value kept) a negative or non-finite border.
    void setBorder(const Vec4& border);

    void populate(UiPaintContext& context, const Rect& screenRect) override;

private:
    void populateSliced(UiPaintContext& context, const Rect& screenRect);

    std::shared_ptr<Texture2D> texture_;
    ImageType type_ = ImageType::Simple;
    Vec4 border_;
};

}  // namespace rcsim::platform
