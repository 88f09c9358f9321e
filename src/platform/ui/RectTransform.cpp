/*
 * Turns anchors, pivot and offsets into rectangles, and back again in setScreenRect. Nothing is
 * cached: canvasRectOf and scaleMapOf recurse up the parents on each call and stop at the root
 * canvas. Layout rects are worked out first without any node scale, then a UiScaleMap moves them
 * to where they are shown, and the canvas converts that to screen pixels. Vector products here are
 * per component.
 */
#include "platform/ui/RectTransform.h"

#include "platform/io/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"

#include <cmath>
#include <string>

namespace rcsim::platform {

bool RectTransform::acceptFinite(const Vec2& value, const char* what) const {
    if (std::isfinite(value.x) && std::isfinite(value.y)) return true;
    Log::warning(std::string("RectTransform: non-finite ") + what + " refused on '" + node().name() + "'");
    return false;
}

void RectTransform::setAnchorMin(const Vec2& anchor) {
    if (acceptFinite(anchor, "anchorMin")) anchorMin_ = anchor;
}

void RectTransform::setAnchorMax(const Vec2& anchor) {
    if (acceptFinite(anchor, "anchorMax")) anchorMax_ = anchor;
}

void RectTransform::setPivot(const Vec2& pivot) {
    if (acceptFinite(pivot, "pivot")) pivot_ = pivot;
}

void RectTransform::setAnchoredPosition(const Vec2& position) {
    if (acceptFinite(position, "anchoredPosition")) anchoredPosition_ = position;
}

void RectTransform::setSizeDelta(const Vec2& size) {
    if (acceptFinite(size, "sizeDelta")) sizeDelta_ = size;
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Vec2::scale(sizeDelta_, pivot_);
}

// Moves the lower-left corner alone by splitting the change between size and position. With size
// 100, pivot 0.5 and position 0 the offsets are -50 and 50; setting -30 gives size 80 and position
// 10, so offsetMax is still 10 + 40 = 50.
void RectTransform::setOffsetMin(const Vec2& offset) {
    if (!acceptFinite(offset, "offsetMin")) return;
    const Vec2 change = offset - offsetMin();
    sizeDelta_ = sizeDelta_ - change;
    anchoredPosition_ = anchoredPosition_ + Vec2::scale(change, Vec2::one() - pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Vec2::scale(sizeDelta_, Vec2::one() - pivot_);
}

// Mirror of setOffsetMin: the size grows by the change and the position moves by its pivot share,
// which leaves the lower-left corner in place.
void RectTransform::setOffsetMax(const Vec2& offset) {
    if (!acceptFinite(offset, "offsetMax")) return;
    const Vec2 change = offset - offsetMax();
    sizeDelta_ = sizeDelta_ + change;
    anchoredPosition_ = anchoredPosition_ + Vec2::scale(change, pivot_);
}

// With the default fields and a parent of 800 by 600 at (0, 0), both anchors fall on (400, 300),
// the size is 100 by 100 and the lower-left corner lands on (350, 250).
Rect RectTransform::rectInParent(const Rect& parentRect) const {
    const Vec2 parentSize = parentRect.size();
    const Vec2 lowAnchor = parentRect.min() + Vec2::scale(anchorMin_, parentSize);
    const Vec2 highAnchor = parentRect.min() + Vec2::scale(anchorMax_, parentSize);
    const Vec2 size = highAnchor - lowAnchor + sizeDelta_;
    const Vec2 pivotPoint = lowAnchor + Vec2::scale(highAnchor - lowAnchor, pivot_) + anchoredPosition_;
    const Vec2 min = pivotPoint - Vec2::scale(pivot_, size);
    return {min.x, min.y, size.x, size.y};
}

Rect UiScaleMap::apply(const Rect& rect) const {
    const Vec2 a = apply(rect.min());
    const Vec2 b = apply(rect.max());
    // A negative scale swaps the corners, so they are sorted again per axis.
    return Rect::fromMinMax(Vec2::min(a, b), Vec2::max(a, b));
}

UiScaleMap UiScaleMap::scaledAbout(const Vec2& point, const Vec2& by) const {
    // Expands offset + scale·(point + by·(p − point)), which keeps the given point where it was
    // shown. From the identity, scaling by 2 about 100 gives scale 2 and offset -100: 100 stays at
    // 100 and 150 goes to 200.
    return {Vec2::scale(scale, by), offset + Vec2::scale(Vec2::scale(scale, point), Vec2::one() - by)};
}

namespace {

/// Scales by the node's own local scale: a node with a RectTransform that is not a root canvas.
bool appliesOwnScale(const Node& node) {
    if (node.getComponent<RectTransform>() == nullptr) return false;
    const Canvas* canvas = node.getComponent<Canvas>();
    return canvas == nullptr || !canvas->isRootCanvas();
}

}  // namespace

UiScaleMap RectTransform::scaleMapIn(const Node& node, const Rect& rect, const UiScaleMap& parentMap) {
    if (!appliesOwnScale(node)) return parentMap;
    const RectTransform& own = *node.getComponent<RectTransform>();
    const Vec2 pivotPoint = rect.min() + Vec2::scale(own.pivot(), rect.size());
    const Vec3& scale = node.localScale();
    return parentMap.scaledAbout(pivotPoint, {scale.x, scale.y});
}

// Composes the scales from the root canvas down. The parent map comes first because each node's
// scale acts about its own layout pivot, inside whatever the parents already do.
UiScaleMap RectTransform::scaleMapOf(const Node& node) {
    if (const Canvas* canvas = node.getComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas()) return {};
    const UiScaleMap parentMap = node.parent() != nullptr ? scaleMapOf(*node.parent()) : UiScaleMap{};
    return scaleMapIn(node, canvasRectOf(node), parentMap);
}

Rect RectTransform::canvasRectOf(const Node& node) {
    if (const Canvas* canvas = node.getComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas())
        return canvas->rootRect();
    const Rect parentRect = node.parent() != nullptr ? canvasRectOf(*node.parent()) : Rect();
    const RectTransform* own = node.getComponent<RectTransform>();
    return own != nullptr ? own->rectInParent(parentRect) : parentRect;
}

Rect RectTransform::canvasRect() const {
    return canvasRectOf(node());
}

Rect RectTransform::screenRect() const {
    const Canvas* canvas = Canvas::rootCanvasOf(node());
    const Rect rect = scaleMapOf(node()).apply(canvasRect());
    return canvas != nullptr ? canvas->toScreen(rect) : rect;
}

// Inverts screenRect from the outside in: canvas factor, parent map, then own scale. For a factor
// of 2, no parent offset or scale, pivot 0.5 and local scale 2, pixels (200, 100) sized 400 by 200
// become canvas (100, 50) sized 200 by 100, giving sizeDelta (100, 50) and a pivot point at (200,
// 100).
void RectTransform::setScreenRect(const Rect& pixels) {
    if (!acceptFinite(pixels.min(), "screen rect") || !acceptFinite(pixels.size(), "screen rect")) return;
    const Canvas* canvas = Canvas::rootCanvasOf(node());
    float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    // The negated test also catches NaN; the factor is a divisor below.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    // The shown rect is the layout rect scaled by `shown` about its pivot point, then mapped by the parents.
    const UiScaleMap parentMap = node().parent() != nullptr ? scaleMapOf(*node().parent()) : UiScaleMap{};
    // Only the combined scale of this map is used, so the point passed does not matter.
    const UiScaleMap shown = parentMap.scaledAbout(Vec2::zero(), {node().localScale().x, node().localScale().y});
    if (!shown.showsAnything() || !parentMap.showsAnything()) {
        Log::warning("RectTransform: '" + node().name() + "' is under a zero scale, no screen rect can place it");
        return;
    }
    const Vec2 min = pixels.min() / scale;
    const Vec2 size = pixels.size() / scale;
    const Vec2 shownPivot = min + Vec2::scale(pivot_, size);
    // The node's own scale leaves its pivot point fixed, so only the parent map has to be undone
    // here.
    const Vec2 pivotPoint = (shownPivot - parentMap.offset) / parentMap.scale;
    const Rect parentRect = node().parent() != nullptr ? canvasRectOf(*node().parent()) : Rect();
    // With both anchors on the parent's lower-left corner the anchor region is empty, so sizeDelta
    // is the whole size and anchoredPosition is measured from that corner.
    anchorMin_ = Vec2::zero();
    anchorMax_ = Vec2::zero();
    sizeDelta_ = size / shown.scale;
    anchoredPosition_ = pivotPoint - parentRect.min();
}

}  // namespace rcsim::platform
