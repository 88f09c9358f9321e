#pragma once
// Root of a UI tree drawn over the screen (after the 3D scene). Every element
// below it is placed by RectTransforms inside the canvas rect, which covers
// the screen: screen size / scaleFactor() canvas units. Root canvases are
// drawn in ascending sortOrder (equal orders in creation order); each canvas's
// elements in hierarchy order, parents before children, children in order —
// later ones over earlier ones. A Canvas below another canvas is an ordinary
// part of that tree (its sortOrder is not used).
//
// Needs the UiSystem module (it registers there in awake()).

#include "platform/math/Rect.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

class Node;
class UiSystem;

class Canvas : public Cloneable<Canvas> {
public:
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }
    /// Element rects are rounded to whole screen pixels.
    bool pixelPerfect() const { return pixelPerfect_; }
    void setPixelPerfect(bool pixelPerfect) { pixelPerfect_ = pixelPerfect; }

    /// Screen pixels per canvas unit: the CanvasScaler's factor when this node has an enabled one, else 1.
    float scaleFactor() const;
    /// The whole canvas in canvas units: (0, 0, screen width / scale, screen height / scale).
    Rect rootRect() const;
    /// A canvas rect in screen pixels (rounded when pixel-perfect).
    Rect toScreen(const Rect& canvasRect) const { return toScreen(canvasRect, scaleFactor()); }
    /// The same with the scale factor already known.
    Rect toScreen(const Rect& canvasRect, float scale) const;
    /// No canvas on any ancestor node.
    bool isRootCanvas() const;
    /// The root canvas node is or is under, or null.
    static Canvas* rootCanvasOf(const Node& node);

    void awake() override;
    void onDestroy() override;

private:
    int sortOrder_ = 0;
    bool pixelPerfect_ = false;
};

}  // namespace rcsim::platform
