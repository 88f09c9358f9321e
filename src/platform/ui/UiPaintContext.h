#pragma once
// What a graphic needs to add its quads to the frame's UI draw list.

namespace rcsim::platform {

class FontLibrary;
class GlyphAtlas;
class UiDrawList;

struct UiPaintContext {
    UiDrawList& drawList;
    GlyphAtlas& atlas;  ///< glyphs, and the white texel untextured quads use so they batch with text
    FontLibrary& fonts;
    float scaleFactor = 1.0f;  ///< screen pixels per canvas unit of the graphic's canvas
};

}  // namespace rcsim::platform
