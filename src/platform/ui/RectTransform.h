#pragma once
// Placement of a UI element inside its parent's rectangle. Canvas units are
// screen pixels divided by the canvas's scale factor; y grows upwards from the
// bottom-left, as everywhere in the engine.
//
// The anchors pick a region of the parent's rect (0..1 of its size); the
// element's rect is that region grown by sizeDelta and moved so that its pivot
// sits at anchoredPosition from the pivot-weighted point of the anchor region:
//   anchor corners  a0 = parent.min + anchorMin·parent.size, a1 = parent.min + anchorMax·parent.size
//   size            = (a1 − a0) + sizeDelta
//   min corner      = a0 + (a1 − a0)·pivot + anchoredPosition − pivot·size
// Equivalently the rect spans a0 + offsetMin .. a1 + offsetMax. Equal anchors
// give a fixed size (sizeDelta); anchors (0,0)–(1,1) with zero sizeDelta fill
// the parent. A node without a RectTransform under a canvas takes its parent's
// rect; the root canvas node's rect is the whole screen.
//
// Scale: the local scale (x, y) of a node with a RectTransform (not the root
// canvas node) shrinks or grows its rect and everything below it about its
// pivot point, where it is shown and hit; the layout rects above (canvasRect,
// sizeDelta, offsets) are before any scale. Texts and slice borders follow
// the vertical scale. The node's position and rotation are not used by the UI.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

class Canvas;
class Node;

/// Where layout points are shown: p ↦ offset + scale·p (canvas units), the scales of the nodes above applied.
struct UiScaleMap {
    Vec2 scale = Vec2::one();
    Vec2 offset;

    Vec2 apply(const Vec2& point) const { return offset + Vec2::scale(scale, point); }
    /// The shown rect (min corner below max even when a scale is negative).
    Rect apply(const Rect& rect) const;
    /// This map after a scale about a layout point (a node's pivot point and local scale).
    UiScaleMap scaledAbout(const Vec2& point, const Vec2& by) const;
    /// False when a scale is zero: nothing below is shown.
    bool showsAnything() const { return scale.x != 0.0f && scale.y != 0.0f; }
};

class RectTransform : public Cloneable<RectTransform> {
public:
    // Setters refuse non-finite values (log line, value kept).
    const Vec2& anchorMin() const { return anchorMin_; }  ///< 0..1 of the parent rect
    void setAnchorMin(const Vec2& anchor);
    const Vec2& anchorMax() const { return anchorMax_; }  ///< 0..1 of the parent rect
    void setAnchorMax(const Vec2& anchor);
    const Vec2& pivot() const { return pivot_; }  ///< 0..1 of the own rect
    void setPivot(const Vec2& pivot);
    const Vec2& anchoredPosition() const { return anchoredPosition_; }  ///< canvas units
    void setAnchoredPosition(const Vec2& position);
    const Vec2& sizeDelta() const { return sizeDelta_; }  ///< canvas units
    void setSizeDelta(const Vec2& size);

    /// Lower-left corner relative to the lower-left anchor corner (canvas units).
    Vec2 offsetMin() const;
    /// Keeps offsetMax.
    void setOffsetMin(const Vec2& offset);
    /// Upper-right corner relative to the upper-right anchor corner (canvas units).
    Vec2 offsetMax() const;
    /// Keeps offsetMin.
    void setOffsetMax(const Vec2& offset);

    /// This element's rect for a parent rect (both canvas units).
    Rect rectInParent(const Rect& parentRect) const;
    /// The layout rect in canvas units from the root canvas's bottom-left, computed from the parents now,
    /// before any node scale; the parent rect is empty at (0, 0) when there is no canvas above.
    Rect canvasRect() const;
    /// Where the element is shown, in screen pixels from the bottom-left: canvasRect() with the scales of
    /// this node and the nodes above (rounded when the canvas is pixel-perfect).
    Rect screenRect() const;
    /// Places the element by a rectangle in screen pixels from the bottom-left, whatever its parents and
    /// (positive) scales: the anchors move to the parent's lower-left corner and the size and position follow the
    /// canvas scale (the pivot is kept). A non-finite rectangle, or one under a zero scale, is refused (log
    /// line, placement kept).
    void setScreenRect(const Rect& pixels);

    /// The rect a node's content is placed in (canvas units, before scales): the screen for a root canvas
    /// node, the RectTransform's rect in its parent's, or the parent's rect for a node without one.
    static Rect canvasRectOf(const Node& node);
    /// The map from the layout rects of node's content to where they are shown (its own scale included).
    static UiScaleMap scaleMapOf(const Node& node);
    /// The map a node adds below parentMap for its layout rect: its local scale about its pivot point (none
    /// for a node without a RectTransform or a root canvas node).
    static UiScaleMap scaleMapIn(const Node& node, const Rect& rect, const UiScaleMap& parentMap);

private:
    bool acceptFinite(const Vec2& value, const char* what) const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace rcsim::platform
