#pragma once
// The UI module: owns the fonts, the glyph atlas, the input source of the
// event system and the frame's UiDrawList. Add it before creating canvases
// and event systems (they register in awake()):
//
//   auto& ui = engine.addModule<UiSystem>(std::make_unique<InputUiSource>(input));
//
// Each frame, in gui() (after the components' onGui), it lays out every
// active root canvas (RectTransform rects, see RectTransform.h) and rebuilds
// the draw list: canvases in sort order, each graphic in hierarchy order
// (see Canvas.h). The EventSystem lays out again before it hit-tests, so
// pointers meet the rects of the current frame.

#include "platform/math/Rect.h"
#include "platform/math/Vec2.h"
#include "platform/render/UiDrawList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/GlyphAtlas.h"
#include "platform/ui/UiInputSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace rcsim::platform {

class Canvas;
class EventSystem;
class Graphic;
class Node;
class Selectable;
struct UiScaleMap;

class UiSystem : public UiDrawListSource {
public:
    /// Without an input source the event system sees no pointers or keys until one is set.
    explicit UiSystem(Engine& engine, std::unique_ptr<UiInputSource> input = nullptr,
                      int atlasSize = GlyphAtlas::kDefaultSize);
    ~UiSystem() override;
    std::string_view name() const override { return "UiSystem"; }

    void gui() override;
    const UiDrawList& uiDrawList() const override { return drawList_; }

    FontLibrary& fonts() { return fonts_; }
    GlyphAtlas& atlas() { return atlas_; }
    const UiInputSource& input() const { return *input_; }
    /// Null restores the empty source.
    void setInputSource(std::unique_ptr<UiInputSource> input);

    /// Lays out the root canvases now: the rects and draw order raycast() and selectables() use.
    void updateLayout();
    /// The topmost running raycast-target graphic whose rect contains the point (pixels from the bottom-left),
    /// in the last layout's draw order; null when none.
    Graphic* raycast(const Vec2& screenPoint) const;

    struct LaidOutSelectable {
        Handle<Selectable> selectable;
        Rect screenRect;  ///< pixels
    };
    /// Running selectables of the last layout, in draw order.
    std::span<const LaidOutSelectable> selectables() const { return selectables_; }

    /// The event system that processes input: the first running one registered, or null.
    EventSystem* eventSystem() const;

    // Registration, by the components themselves.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    void addEventSystem(EventSystem& eventSystem);
    void removeEventSystem(EventSystem& eventSystem);

private:
    struct RegisteredCanvas {
        Handle<Canvas> canvas;
        std::uint64_t sequence = 0;  ///< registration order, to keep equal sort orders stable
    };
    struct SortedCanvas {
        int sortOrder = 0;
        std::uint64_t sequence = 0;
        Canvas* canvas = nullptr;
    };
    struct DrawItem {
        Handle<Graphic> graphic;
        Rect screenRect;  ///< pixels
        float scale = 1.0f;
    };

    void layoutNode(Node& node, const Rect& parentRect, const UiScaleMap& parentMap, const Canvas& canvas, float scale,
                    bool isCanvasNode);

    FontLibrary fonts_;
    GlyphAtlas atlas_;
    std::unique_ptr<UiInputSource> input_;
    UiDrawList drawList_;
    std::vector<RegisteredCanvas> canvases_;
    std::uint64_t nextSequence_ = 0;
    std::vector<Handle<EventSystem>> eventSystems_;
    // Rebuilt by each layout; their memory is reused.
    std::vector<SortedCanvas> sorted_;
    std::vector<DrawItem> drawOrder_;
    std::vector<LaidOutSelectable> selectables_;
};

}  // namespace rcsim::platform
