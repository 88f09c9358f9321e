/*
 * Turns canvas units into screen pixels and registers the canvas with the UiSystem from awake()
 * until onDestroy(). The scale comes from an enabled CanvasScaler on the same node and is worked
 * out afresh at each call, so a changed screen size takes effect without an update step.
 */
#include "platform/ui/Canvas.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace rcsim::platform {

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = node().getComponent<CanvasScaler>();
    if (scaler == nullptr || !scaler->enabled()) return 1.0f;
    const ScreenMetrics& screen = engine().screen();
    return scaler->scaleFactorFor(Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
}

Rect Canvas::rootRect() const {
    const ScreenMetrics& screen = engine().screen();
    const float scale = scaleFactor();
    // A 1600 x 1200 screen at scale 2 gives 800 x 600 canvas units.
    return {0.0f, 0.0f, static_cast<float>(screen.width) / scale, static_cast<float>(screen.height) / scale};
}

Rect Canvas::toScreen(const Rect& canvasRect, float scale) const {
    Vec2 min = canvasRect.min() * scale;
    Vec2 max = canvasRect.max() * scale;
    if (pixelPerfect_) {
        // Corners are rounded, not the size, so rects that share an edge still meet: 20.4 to 40.6
        // becomes 20 to 41.
        min = {std::round(min.x), std::round(min.y)};
        max = {std::round(max.x), std::round(max.y)};
    }
    return Rect::fromMinMax(min, max);
}

bool Canvas::isRootCanvas() const {
    const Node* parent = node().parent();
    return parent == nullptr || parent->getComponentInParent<Canvas>() == nullptr;
}

Canvas* Canvas::rootCanvasOf(const Node& node) {
    // Overwritten on the way up, so the topmost canvas wins.
    Canvas* found = nullptr;
    for (const Node* at = &node; at != nullptr; at = at->parent())
        if (Canvas* canvas = at->getComponent<Canvas>()) found = canvas;
    return found;
}

void Canvas::awake() {
    if (UiSystem* ui = engine().module<UiSystem>())
        ui->addCanvas(*this);
    else
        Log::error("Canvas on '" + node().name() + "' is not drawn: the engine has no UiSystem module");
}

void Canvas::onDestroy() {
    if (UiSystem* ui = engine().module<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace rcsim::platform
