/*
 * Draws a label through two cached stages: a layout made from the text, settings, rect size and
 * scale, and glyph quads made from that layout and the atlas. Setters only mark the layout dirty;
 * the work happens in populate(), which resolves the font, refreshes whichever stage is stale and
 * then emits the quads. The order matters, since layout needs the font and quads need the layout.
 * Quads are stored relative to the rect, so moving the label rebuilds nothing.
 */
#include "platform/ui/Text.h"

#include "platform/io/Log.h"
#include "platform/render/Rgba8.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/UiPaintContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim::platform {

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    markDirty();
}

void Text::setFont(std::string name) {
    if (name == fontName_) return;
    fontName_ = std::move(name);
    // The next populate() looks the new name up; until then the label holds no font.
    fontResolved_ = false;
    font_.reset();
    markDirty();
}

void Text::setFontSize(int size) {
    fontSize_ = std::clamp(size, 1, kMaxFontSize);
    markDirty();
}

void Text::setAlignment(TextAnchor alignment) {
    alignment_ = alignment;
    markDirty();
}

void Text::setHorizontalOverflow(HorizontalWrapMode mode) {
    horizontalOverflow_ = mode;
    markDirty();
}

void Text::setVerticalOverflow(VerticalWrapMode mode) {
    verticalOverflow_ = mode;
    markDirty();
}

void Text::setLineSpacing(float spacing) {
    if (!(std::isfinite(spacing) && spacing > 0.0f)) {
        Log::warning("Text: line spacing must be positive and finite; kept the previous one");
        return;
    }
    lineSpacing_ = spacing;
    markDirty();
}

void Text::setResizeTextForBestFit(bool bestFit) {
    bestFit_ = bestFit;
    markDirty();
}

void Text::setResizeTextMinSize(int size) {
    minSize_ = std::clamp(size, 1, kMaxFontSize);
    markDirty();
}

void Text::setResizeTextMaxSize(int size) {
    maxSize_ = std::clamp(size, 1, kMaxFontSize);
    markDirty();
}

void Text::setCaret(std::optional<std::size_t> byteOffset, const Color& color, float width) {
    caret_ = byteOffset;
    caretColor_ = color;
    // The layout is not marked dirty, because the caret is placed from the existing layout at each
    // draw. A width of 0 still shows, as populateCaret() draws at least one pixel.
    caretWidth_ = std::isfinite(width) ? std::max(0.0f, width) : 1.0f;
}

bool Text::resolveFont(UiPaintContext& context) {
    // A separate flag records that the lookup was made, so a name that yielded no font is not
    // looked up again at each draw, only after setFont() changes it.
    if (!fontResolved_) {
        font_ = context.fonts.font(fontName_);
        fontResolved_ = true;
        markDirty();
    }
    return font_ != nullptr;
}

void Text::relayout(const Vec2& extent, float scale) {
    TextSettings settings;
    settings.extent = extent;
    settings.alignment = alignment_;
    settings.horizontalOverflow = horizontalOverflow_;
    settings.verticalOverflow = verticalOverflow_;
    settings.lineSpacing = lineSpacing_;
    if (bestFit_) {
        // pixelSize is left unset here because bestFit() chooses it. The returned size is in
        // canvas units, like fontSize_.
        usedFontSize_ = TextLayout::bestFit(*font_, text_, settings, minSize_, maxSize_, scale, layout_);
    } else {
        // Canvas units become whole pixels: size 14 at scale 1.25 is 17.5, which rounds to 18.
        settings.pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale));
        TextLayout::layout(*font_, text_, settings, layout_);
        usedFontSize_ = fontSize_;
    }
    layoutExtent_ = extent;
    layoutScale_ = scale;
    layoutDirty_ = false;
    quadsDirty_ = true;
}

void Text::buildQuads(GlyphAtlas& atlas) {
    quads_.clear();
    bool missing = false;
    for (const PlacedGlyph& placed : layout_.glyphs) {
        const AtlasGlyph* glyph = atlas.glyph(*font_, placed.glyph, layout_.pixelSize);
        if (glyph == nullptr) {
            // The other glyphs are still drawn; the flag keeps the quads dirty so that the next
            // populate() tries again.
            missing = true;
            continue;
        }
        // Glyphs without an image, such as spaces, need no quad; their advance is already in the
        // layout.
        if (glyph->size.x <= 0.0f || glyph->size.y <= 0.0f) continue;
        const Vec2 corner = placed.origin + glyph->offset;
        quads_.push_back({Rect(corner.x, corner.y, glyph->size.x, glyph->size.y), glyph->uv});
    }
    atlasGeneration_ = atlas.generation();
    quadsDirty_ = missing;  // retried once the atlas has room again
}

void Text::populate(UiPaintContext& context, const Rect& screenRect) {
    if (!resolveFont(context)) return;
    const Vec2 extent = screenRect.size();
    if (layoutDirty_ || extent != layoutExtent_ || context.scaleFactor != layoutScale_)
        relayout(extent, context.scaleFactor);
    // A changed atlas generation means the stored uvs may no longer be valid, even though the
    // layout is.
    if (quadsDirty_ || atlasGeneration_ != context.atlas.generation()) buildQuads(context.atlas);

    // Line starts and baselines are whole pixels within the rect, so rounding the rect's corner
    // keeps them whole on screen.
    const Vec2 origin(std::round(screenRect.x), std::round(screenRect.y));
    const Rgba8 color = Rgba8::fromColor(drawColor());
    for (const GlyphQuad& quad : quads_) {
        const Rect placed(quad.rect.x + origin.x, quad.rect.y + origin.y, quad.rect.width, quad.rect.height);
        context.drawList.addQuad(placed, quad.uv, color, context.atlas.texture());
    }
    if (caret_) populateCaret(context, origin);
}

void Text::populateCaret(UiPaintContext& context, const Vec2& origin) {
    const Vec2 pen = TextLayout::caretPosition(layout_, *caret_);
    const float width = std::max(1.0f, std::round(caretWidth_ * context.scaleFactor));
    const float bottom = pen.y + layout_.metrics.descender;
    // The descender is negative below the baseline: with ascender 12 and descender -3 the caret
    // starts 3 pixels under the baseline and is 15 high.
    const float height = layout_.metrics.ascender - layout_.metrics.descender;
    const Rect caret(origin.x + pen.x, origin.y + bottom, width, height);
    context.drawList.addQuad(caret, context.atlas.whiteUv(), Rgba8::fromColor(caretColor_), context.atlas.texture());
}

}  // namespace rcsim::platform
