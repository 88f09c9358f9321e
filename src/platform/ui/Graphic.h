#pragma once
// Base of the UI components that draw (Image, Text). One graphic per node.
// The colour drawn is color() × tint(): the tint belongs to the Selectable
// (button, slider, input field) whose target graphic this is and shows its
// state (normal, highlighted, pressed, disabled). Graphics with raycastTarget
// are what the pointer hits (EventSystem); the topmost one in draw order wins.

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/scene/Component.h"

namespace rcsim::platform {

struct UiPaintContext;

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }
    const Color& tint() const { return tint_; }
    void setTint(const Color& tint) { tint_ = tint; }
    Color drawColor() const { return color_ * tint_; }

    /// Adds this graphic's quads for its rect (screen pixels) to context.drawList.
    virtual void populate(UiPaintContext& context, const Rect& screenRect) = 0;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace rcsim::platform
