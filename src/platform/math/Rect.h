#pragma once
// Axis-aligned 2D rectangle from its minimum corner (x, y) and size. Units are
// those of the caller (pixels for the screen, reference units for the UI).

#include "platform/math/Vec2.h"

namespace rcsim::platform {

struct Rect {
    float x = 0.0f;       ///< minimum corner
    float y = 0.0f;       ///< minimum corner
    float width = 0.0f;   ///< may be negative (then nothing is contained)
    float height = 0.0f;  ///< may be negative (then nothing is contained)

    Rect() = default;
    Rect(float left, float bottom, float w, float h) : x(left), y(bottom), width(w), height(h) {}
    static Rect fromMinMax(const Vec2& min, const Vec2& max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }

    /// Half-open test: the min edges are inside, the max edges outside, so tiled rects never share a point.
    bool contains(const Vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    bool operator==(const Rect&) const = default;
};

}  // namespace rcsim::platform
