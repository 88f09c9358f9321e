/*
 * Draws a rectangle as one quad, or as a three by three grid of quads when it is sliced and has a
 * texture. The grid comes from cutting the screen rect and the texture at matching places, so
 * corners keep their size while edges and centre stretch.
 */
#include "platform/ui/Image.h"

#include "platform/io/Log.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/UiPaintContext.h"

#include <array>
#include <cmath>

namespace rcsim::platform {

// All four borders are accepted or refused together. Comparisons alone would let infinity through,
// hence the isfinite tests.
void Image::setBorder(const Vec4& border) {
    const bool valid = std::isfinite(border.x) && std::isfinite(border.y) && std::isfinite(border.z) &&
                       std::isfinite(border.w) && border.x >= 0.0f && border.y >= 0.0f && border.z >= 0.0f &&
                       border.w >= 0.0f;
    if (!valid) {
        Log::warning("Image: slice borders must be finite and not negative; kept the previous ones");
        return;
    }
    border_ = border;
}

void Image::populate(UiPaintContext& context, const Rect& screenRect) {
    // Sliced without a texture falls through to the plain quad, so populateSliced can rely on
    // texture_ being set.
    if (type_ == ImageType::Sliced && texture_ != nullptr) {
        populateSliced(context, screenRect);
        return;
    }
    const Rgba8 color = Rgba8::fromColor(drawColor());
    if (texture_ != nullptr)
        context.drawList.addQuad(screenRect, Rect(0.0f, 0.0f, 1.0f, 1.0f), color, texture_);
    else
        context.drawList.addQuad(screenRect, context.atlas.whiteUv(), color, context.atlas.texture());
}

namespace {

/// Cut positions along one axis: the rect's edges with the two borders between, shrunk together when the
/// rect is shorter than both borders.
std::array<float, 4> cuts(float start, float length, float low, float high) {
    const float total = low + high;
    // A length of 30 with borders 20 and 40 shrinks both by half to 10 and 20, so the two middle
    // cuts meet and the centre has no width. Without this the cuts would cross. The test for total
    // above 0 avoids dividing by zero.
    if (total > length && total > 0.0f) {
        const float shrink = length / total;
        low *= shrink;
        high *= shrink;
    }
    return {start, start + low, start + length - high, start + length};
}

}  // namespace

void Image::populateSliced(UiPaintContext& context, const Rect& screenRect) {
    const auto width = static_cast<float>(texture_->width());
    const auto height = static_cast<float>(texture_->height());
    const float scale = context.scaleFactor;
    // Borders are in texture pixels, so only the screen cuts use the scale factor. A border of 16
    // on a texture 64 wide cuts at u 0.25, and at scale 2 covers 32 screen pixels.
    const std::array<float, 4> xs = cuts(screenRect.x, screenRect.width, border_.x * scale, border_.z * scale);
    const std::array<float, 4> ys = cuts(screenRect.y, screenRect.height, border_.y * scale, border_.w * scale);
    // Borders wider than the texture shrink together, as on screen.
    const std::array<float, 4> us = cuts(0.0f, 1.0f, border_.x / width, border_.z / width);
    const std::array<float, 4> vs = cuts(0.0f, 1.0f, border_.y / height, border_.w / height);
    const Rgba8 color = Rgba8::fromColor(drawColor());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Patch and uv use the same row and column, which keeps each part of the texture in
            // its place.
            const Rect patch = Rect::fromMinMax({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]});
            const Rect uv = Rect::fromMinMax({us[column], vs[row]}, {us[column + 1], vs[row + 1]});
            context.drawList.addQuad(patch, uv, color, texture_);
        }
    }
}

}  // namespace rcsim::platform
