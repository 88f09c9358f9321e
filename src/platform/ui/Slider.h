#pragma once
// A value in minValue..maxValue (whole numbers optionally) set by pressing or
// dragging along the slider, or by navigation along its axis while selected
// (steps of 1 for whole numbers, else a tenth of the range). The value runs
// along direction; onValueChanged gets each new value. The fill rect spans
// from the start to the value and the handle rect sits at the value: their
// anchors are set along the axis. The pointer maps onto the handle's parent
// rect (the slide area), or the slider's own rect when there is no handle.
// Fill and handle are found by path from the slider's node.

#include "platform/math/Vec2.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

#include <string>

namespace rcsim::platform {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Cloneable<Slider, Selectable> {
public:
    // Setters refuse non-finite numbers (log line, value kept).
    float minValue() const { return minValue_; }
    /// Re-clamps the value (notifying when it changes).
    void setMinValue(float value);
    float maxValue() const { return maxValue_; }
    /// Re-clamps the value (notifying when it changes).
    void setMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Rounds the value when turned on (notifying when it changes).
    void setWholeNumbers(bool wholeNumbers);
    float value() const { return value_; }
    /// Clamps (and rounds for whole numbers); onValueChanged runs when the value changes.
    void setValue(float value);
    /// As setValue, without onValueChanged.
    void setValueWithoutNotify(float value);
    /// The value as 0..1 of the range (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float fraction);
    SliderDirection direction() const { return direction_; }
    void setDirection(SliderDirection direction);

    const std::string& fillRectPath() const { return fillRectPath_; }
    void setFillRectPath(std::string path);
    const std::string& handleRectPath() const { return handleRectPath_; }
    void setHandleRectPath(std::string path);
    /// Null when the path is empty or names no node with a RectTransform.
    RectTransform* fillRect() const;
    RectTransform* handleRect() const;

    UiEvent<float>& onValueChanged() { return onValueChanged_; }

    void start() override;
    void onPointerDown(const UiPointerEvent& event) override;
    bool wantsDrag() const override { return true; }
    void onDrag(const UiPointerEvent& event) override;
    void onMove(UiMoveDirection direction) override;

private:
    void set(float value, bool notify);
    float constrain(float value) const;
    void reapply();
    void updateVisuals();
    void setFromPointer(const Vec2& screenPoint);
    int axis() const;
    bool reversed() const;
    RectTransform* rectAt(const std::string& path) const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    std::string fillRectPath_ = "Fill Area/Fill";
    std::string handleRectPath_ = "Handle Slide Area/Handle";
    UiEvent<float> onValueChanged_;
};

}  // namespace rcsim::platform
