/*
 * Turns UI rectangles into indexed triangles, four vertices and six indices a quad. A new batch
 * opens when the texture changes, so batches follow one another through the index list without
 * gaps, in drawing order.
 */
#include "platform/render/UiDrawList.h"

namespace rcsim::platform {

void UiDrawList::reset(int screenWidth, int screenHeight) {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
}

void UiDrawList::addQuad(const Rect& rect, const Rect& uvRect, const Rgba8& color,
                         const std::shared_ptr<Texture2D>& texture) {
    // The negated form also skips a NaN size, which fails every comparison.
    if (!(rect.width > 0.0f && rect.height > 0.0f)) return;
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<std::uint32_t>(indices_.size()), 0});

    // Indices count from the start of the whole vertex list, not of the batch: the second quad
    // gets 4 5 6 4 6 7.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const Vec2 p0 = rect.min();
    const Vec2 p1 = rect.max();
    const Vec2 t0 = uvRect.min();
    const Vec2 t1 = uvRect.max();
    vertices_.push_back({{p0.x, p0.y}, {t0.x, t0.y}, color});
    vertices_.push_back({{p1.x, p0.y}, {t1.x, t0.y}, color});
    vertices_.push_back({{p1.x, p1.y}, {t1.x, t1.y}, color});
    vertices_.push_back({{p0.x, p1.y}, {t0.x, t1.y}, color});
    for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + corner);
    batches_.back().indexCount += 6;
}

}  // namespace rcsim::platform
