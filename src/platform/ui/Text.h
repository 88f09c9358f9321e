#pragma once
// A text label: UTF-8 text in a font found by name (FontLibrary; "Arial.ttf"
// is DejaVu Sans) at a size in canvas units, laid out in the element's rect
// (TextLayout) and drawn from the glyph atlas at the screen's pixel size, so
// it stays sharp at any canvas scale. With best fit the size is the largest
// in resizeTextMinSize..resizeTextMaxSize that fits the rect. The layout is
// recomputed only when the text, a setting, the rect size or the scale
// changes.
//
// An InputField shows its caret through this label (setCaret).

#include "platform/math/Rect.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rcsim::platform {

class Font;

class Text : public Cloneable<Text, Graphic> {
public:
    static constexpr int kMaxFontSize = 300;  ///< canvas units

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& font() const { return fontName_; }
    void setFont(std::string name);
    int fontSize() const { return fontSize_; }  ///< canvas units
    /// Clamped to 1..kMaxFontSize.
    void setFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalWrapMode mode);
    float lineSpacing() const { return lineSpacing_; }
    /// Refuses (log line) a value that is not positive and finite.
    void setLineSpacing(float spacing);
    bool resizeTextForBestFit() const { return bestFit_; }
    void setResizeTextForBestFit(bool bestFit);
    int resizeTextMinSize() const { return minSize_; }  ///< canvas units
    void setResizeTextMinSize(int size);                ///< clamped to 1..kMaxFontSize
    int resizeTextMaxSize() const { return maxSize_; }  ///< canvas units
    void setResizeTextMaxSize(int size);                ///< clamped to 1..kMaxFontSize

    /// Font size of the last layout (canvas units): fontSize, or the best-fit choice.
    int usedFontSize() const { return usedFontSize_; }
    /// The last layout (pixels, relative to the rect's bottom-left); empty before the text was first drawn.
    const TextLayoutResult& layoutResult() const { return layout_; }

    /// Shows a caret before the code point at byteOffset (nullopt hides it); width in canvas units.
    void setCaret(std::optional<std::size_t> byteOffset, const Color& color, float width = 1.0f);

    void populate(UiPaintContext& context, const Rect& screenRect) override;

private:
    struct GlyphQuad {
        Rect rect;  ///< pixels from the rect's bottom-left
        Rect uv;
    };

    bool resolveFont(UiPaintContext& context);
    void relayout(const Vec2& extent, float scale);
    void buildQuads(GlyphAtlas& atlas);
    void populateCaret(UiPaintContext& context, const Vec2& origin);
    void markDirty() { layoutDirty_ = true; }

    std::string text_;
    std::string fontName_ = "Arial.ttf";
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1.0f;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;

    std::optional<std::size_t> caret_;
    Color caretColor_ = Color::black();
    float caretWidth_ = 1.0f;

    // Cached results.
    std::shared_ptr<Font> font_;
    bool fontResolved_ = false;
    bool layoutDirty_ = true;
    bool quadsDirty_ = true;
    Vec2 layoutExtent_;  ///< pixels
    float layoutScale_ = 0.0f;
    std::uint32_t atlasGeneration_ = 0;
    int usedFontSize_ = 0;
    TextLayoutResult layout_;
    std::vector<GlyphQuad> quads_;
};

}  // namespace rcsim::platform
