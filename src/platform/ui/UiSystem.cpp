/*
 * Turns the registered canvases into a flat, back-to-front list of graphics with screen rects,
 * then uses that list both to draw and to hit-test. updateLayout() sorts the root canvases and
 * walks their nodes, filling drawOrder_ and selectables_; gui() then lets each listed graphic
 * paint, and raycast() searches the list backwards. The lists hold handles, since components may
 * go away between a layout and its use. Results of raycast() and selectables() are only as fresh
 * as the last layout.
 */
#include "platform/ui/UiSystem.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiPaintContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim::platform {

namespace {

/// No pointers, keys or text.
class EmptyInput : public UiInputSource {
public:
    std::span<const UiPointer> pointers() const override { return {}; }
    float axis(std::string_view /*name*/) const override { return 0.0f; }
    bool buttonDown(std::string_view /*name*/) const override { return false; }
    bool keyDown(UiKey /*key*/) const override { return false; }
    std::string_view textInput() const override { return {}; }
};

}  // namespace

UiSystem::UiSystem(Engine& engine, std::unique_ptr<UiInputSource> input, int atlasSize)
    : UiDrawListSource(engine), atlas_(atlasSize) {
    // Going through the setter turns a null source into an EmptyInput, so input() can dereference
    // input_ without a check.
    setInputSource(std::move(input));
}

UiSystem::~UiSystem() = default;

void UiSystem::setInputSource(std::unique_ptr<UiInputSource> input) {
    input_ = input != nullptr ? std::move(input) : std::make_unique<EmptyInput>();
}

void UiSystem::addCanvas(Canvas& canvas) {
    // The sequence number only grows and is not reused, so a canvas that is removed and added
    // again goes behind its equals in the sort, and is drawn over them.
    canvases_.push_back({Handle<Canvas>(canvas), nextSequence_++});
}

void UiSystem::removeCanvas(Canvas& canvas) {
    const Handle<Canvas> removed(canvas);
    // Entries whose canvas no longer exists are swept out in the same pass.
    std::erase_if(canvases_, [&](const RegisteredCanvas& entry) { return entry.canvas == removed || !entry.canvas; });
}

void UiSystem::addEventSystem(EventSystem& eventSystem) {
    eventSystems_.emplace_back(eventSystem);
}

void UiSystem::removeEventSystem(EventSystem& eventSystem) {
    const Handle<EventSystem> removed(eventSystem);
    std::erase_if(eventSystems_, [&](const Handle<EventSystem>& entry) { return entry == removed || !entry; });
}

// Registration order decides; when the first event system is disabled, the next running one takes
// over.
EventSystem* UiSystem::eventSystem() const {
    for (const Handle<EventSystem>& entry : eventSystems_)
        if (EventSystem* events = entry.get(); events != nullptr && events->isActiveAndEnabled()) return events;
    return nullptr;
}

void UiSystem::updateLayout() {
    drawOrder_.clear();
    selectables_.clear();
    sorted_.clear();
    for (const RegisteredCanvas& entry : canvases_) {
        Canvas* canvas = entry.canvas.get();
        // Nested canvases are skipped here because layoutNode() reaches them as ordinary nodes
        // under their root.
        if (canvas != nullptr && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            sorted_.push_back({canvas->sortOrder(), entry.sequence, canvas});
    }
    // std::sort does not keep equal elements in order, so the sequence breaks ties: sort orders 1,
    // 0, 0 registered in that order are drawn second, third, first.
    std::sort(sorted_.begin(), sorted_.end(), [](const SortedCanvas& a, const SortedCanvas& b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.sequence < b.sequence;
    });
    for (const SortedCanvas& entry : sorted_)
        layoutNode(entry.canvas->node(), entry.canvas->rootRect(), UiScaleMap{}, *entry.canvas,
                   entry.canvas->scaleFactor(), true);
}

// Visits a node before its children, so children land later in drawOrder_ and cover their parent.
// A node without a RectTransform passes its parent's rect and map on unchanged.
void UiSystem::layoutNode(Node& node, const Rect& parentRect, const UiScaleMap& parentMap, const Canvas& canvas,
                          float scale, bool isCanvasNode) {
    if (!node.activeInHierarchy()) return;
    Rect rect = parentRect;
    UiScaleMap map = parentMap;
    // The canvas node keeps the root rect it was given; its own RectTransform is not applied.
    if (const RectTransform* placement = node.getComponent<RectTransform>(); placement != nullptr && !isCanvasNode) {
        rect = placement->rectInParent(parentRect);
        map = RectTransform::scaleMapIn(node, rect, parentMap);
    }
    // Ends the whole subtree, so its graphics are neither drawn nor hit.
    if (!map.showsAnything()) return;
    const Rect screenRect = canvas.toScreen(map.apply(rect), scale);
    // The absolute value keeps the scale positive under mirroring: scale 2 with a map scale of
    // -0.5 gives 1.
    const float drawScale = scale * std::abs(map.scale.y);
    // A disabled graphic only drops its own entry; the children are still laid out.
    if (Graphic* graphic = node.getComponent<Graphic>(); graphic != nullptr && graphic->isActiveAndEnabled())
        drawOrder_.push_back({Handle<Graphic>(graphic), screenRect, drawScale});
    if (Selectable* selectable = node.getComponent<Selectable>();
        selectable != nullptr && selectable->isActiveAndEnabled())
        selectables_.push_back({Handle<Selectable>(selectable), screenRect});
    for (std::size_t i = 0; i < node.childCount(); ++i) layoutNode(*node.child(i), rect, map, canvas, scale, false);
}

Graphic* UiSystem::raycast(const Vec2& screenPoint) const {
    for (auto item = drawOrder_.rbegin(); item != drawOrder_.rend(); ++item) {
        // State is checked again because the graphic may have been destroyed or disabled since the
        // layout. Graphics that are not raycast targets let the point through to what lies below.
        Graphic* graphic = item->graphic.get();
        if (graphic != nullptr && graphic->raycastTarget() && graphic->isActiveAndEnabled() &&
            item->screenRect.contains(screenPoint))
            return graphic;
    }
    return nullptr;
}

void UiSystem::gui() {
    // Painting has to stay between beginFrame() and flush(), as the graphics use the atlas through
    // the context.
    atlas_.beginFrame();
    updateLayout();
    const ScreenMetrics& screen = engine().screen();
    drawList_.reset(screen.width, screen.height);
    UiPaintContext context{drawList_, atlas_, fonts_, 1.0f};
    for (const DrawItem& item : drawOrder_) {
        Graphic* graphic = item.graphic.get();
        if (graphic == nullptr) continue;
        // One context serves all graphics, so the scale must be set anew before each populate().
        context.scaleFactor = item.scale;
        graphic->populate(context, item.screenRect);
    }
    atlas_.flush();
}

}  // namespace rcsim::platform
