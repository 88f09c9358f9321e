#pragma once
// The UI of one frame as triangles for the renderer: screen-space vertices
// (pixels from the bottom-left of the screen, texture coordinates, colour),
// a triangle index list and batches of consecutive indices that share one
// texture, in draw order (later batches over earlier ones).
//
// How to draw it: an orthographic projection of 0..screenWidth × 0..screenHeight
// pixels (y up), no depth test, no face culling (winding is not fixed), blending
// with straight alpha (src·a + dst·(1 − a)), colour = vertex colour × texture sample.
// A batch without a texture samples white. Texture coordinate (0, 0) is the
// bottom-left of a texture (Texture2D's row 0). The glyph atlas is an ordinary
// RGBA32 texture (white, coverage in alpha), so text needs no other shader.
//
// UiSystem builds the list in its gui() hook, after the components' onGui; it
// stays unchanged until the next frame's gui(). A renderer reads it after that
// in the same frame (gui() of a module added after UiSystem, or endOfFrame) via
// engine.module<UiDrawListSource>(), which needs no link to the ui library.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/render/Rgba8.h"
#include "platform/scene/EngineModule.h"

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace rcsim::platform {

class Texture2D;

struct UiVertex {
    Vec2 position;  ///< pixels from the bottom-left of the screen
    Vec2 uv;        ///< texture coordinates, 0..1, (0, 0) = bottom-left
    Rgba8 color;    ///< multiplies the texture sample; straight alpha
};
static_assert(std::is_standard_layout_v<UiVertex> && sizeof(UiVertex) == 20, "UiVertex is uploaded as is");

struct UiBatch {
    std::shared_ptr<Texture2D> texture;  ///< null: no texture (white)
    std::uint32_t firstIndex = 0;        ///< into indices()
    std::uint32_t indexCount = 0;        ///< a multiple of 3
};

class UiDrawList {
public:
    /// Empties the list for a new frame (keeps the memory) and sets the pixel size it is laid out for.
    void reset(int screenWidth, int screenHeight);

    /// Appends a quad over rect (pixels) with the given texture coordinates; starts a new batch when the
    /// texture differs from the last batch's. A quad of zero or negative size is skipped.
    void addQuad(const Rect& rect, const Rect& uvRect, const Rgba8& color, const std::shared_ptr<Texture2D>& texture);

    std::span<const UiVertex> vertices() const { return vertices_; }
    std::span<const std::uint32_t> indices() const { return indices_; }
    std::span<const UiBatch> batches() const { return batches_; }
    int screenWidth() const { return screenWidth_; }    ///< pixels
    int screenHeight() const { return screenHeight_; }  ///< pixels
    bool empty() const { return indices_.empty(); }

private:
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<UiBatch> batches_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

/// The module that owns the frame's UI draw list (UiSystem); a renderer finds it with
/// engine.module<UiDrawListSource>() and draws nothing when it is absent.
class UiDrawListSource : public EngineModule {
public:
    using EngineModule::EngineModule;
    virtual const UiDrawList& uiDrawList() const = 0;
};

}  // namespace rcsim::platform
