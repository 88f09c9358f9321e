/*
 * Keeps a number between two limits and mirrors it in the anchors of a fill and a handle rect.
 * Setters, pointer events and navigation moves all end in set(), which constrains the number,
 * stores it, redraws and then raises the event if asked to and the number changed. Changes of
 * direction or path only redraw. The two rects are looked up by path on each use, so no pointer to
 * them is held between calls.
 */
#include "platform/ui/Slider.h"

#include "platform/io/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rcsim::platform {

namespace {

// A NaN has to be stopped here: it would pass through std::clamp, and it compares unequal to any
// stored value, so set() would see a change each time.
bool acceptFinite(float value, const char* what) {
    if (std::isfinite(value)) return true;
    Log::warning(std::string("Slider: non-finite ") + what + " refused");
    return false;
}

}  // namespace

void Slider::setMinValue(float value) {
    if (!acceptFinite(value, "minValue")) return;
    minValue_ = value;
    reapply();
}

void Slider::setMaxValue(float value) {
    if (!acceptFinite(value, "maxValue")) return;
    maxValue_ = value;
    reapply();
}

void Slider::setWholeNumbers(bool wholeNumbers) {
    wholeNumbers_ = wholeNumbers;
    reapply();
}

void Slider::setValue(float value) {
    if (acceptFinite(value, "value")) set(value, true);
}

void Slider::setValueWithoutNotify(float value) {
    if (acceptFinite(value, "value")) set(value, false);
}

float Slider::normalizedValue() const {
    // The range may be negative when the limits are swapped, and the division still works: with
    // min 10 and max 0, a value of 10 gives 0 and a value of 0 gives 1.
    const float range = maxValue_ - minValue_;
    if (range == 0.0f) return 0.0f;
    return std::clamp((value_ - minValue_) / range, 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float fraction) {
    // A fraction outside 0..1 is not refused but clamped by set(): 1.5 on a range of 0..10 becomes
    // 15, then 10.
    if (acceptFinite(fraction, "normalizedValue")) set(minValue_ + (maxValue_ - minValue_) * fraction, true);
}

void Slider::setDirection(SliderDirection direction) {
    direction_ = direction;
    updateVisuals();
}

void Slider::setFillRectPath(std::string path) {
    fillRectPath_ = std::move(path);
    updateVisuals();
}

void Slider::setHandleRectPath(std::string path) {
    handleRectPath_ = std::move(path);
    updateVisuals();
}

RectTransform* Slider::rectAt(const std::string& path) const {
    const Node* found = path.empty() ? nullptr : node().find(path);
    return found != nullptr ? found->getComponent<RectTransform>() : nullptr;
}

RectTransform* Slider::fillRect() const {
    return rectAt(fillRectPath_);
}

RectTransform* Slider::handleRect() const {
    return rectAt(handleRectPath_);
}

float Slider::constrain(float value) const {
    // The limits are set one at a time and may cross, while std::clamp requires low <= high.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    value = std::clamp(value, low, high);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::set(float value, bool notify) {
    const float constrained = constrain(value);
    const bool changed = constrained != value_;
    // The value and the visuals are updated before the event, so a listener that reads the slider
    // sees the new state. The redraw does not depend on a change of value, because new limits move
    // the handle too: 5 sits at 0.5 in 0..10 but at 0.25 in 0..20.
    value_ = constrained;
    updateVisuals();
    if (changed && notify) onValueChanged_.invoke(*this, value_);
}

void Slider::reapply() {
    set(value_, true);
}

int Slider::axis() const {
    const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
    return horizontal ? 0 : 1;
}

bool Slider::reversed() const {
    return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
}

void Slider::updateVisuals() {
    const int along = axis();
    const float fraction = normalizedValue();
    if (RectTransform* fill = fillRect()) {
        Vec2 low = fill->anchorMin();
        Vec2 high = fill->anchorMax();
        // Only the component along the axis is replaced; the anchors across it stay as they were
        // laid out. At fraction 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed, with the
        // handle at 0.7.
        low[along] = reversed() ? 1.0f - fraction : 0.0f;
        high[along] = reversed() ? 1.0f : fraction;
        fill->setAnchorMin(low);
        fill->setAnchorMax(high);
    }
    if (RectTransform* handle = handleRect()) {
        Vec2 low = handle->anchorMin();
        Vec2 high = handle->anchorMax();
        low[along] = high[along] = reversed() ? 1.0f - fraction : fraction;
        handle->setAnchorMin(low);
        handle->setAnchorMax(high);
    }
}

void Slider::setFromPointer(const Vec2& screenPoint) {
    const RectTransform* area = nullptr;
    if (const RectTransform* handle = handleRect(); handle != nullptr && handle->node().parent() != nullptr)
        area = handle->node().parent()->getComponent<RectTransform>();
    if (area == nullptr) area = node().getComponent<RectTransform>();
    if (area == nullptr) return;
    const Rect rect = area->screenRect();
    const int along = axis();
    const float length = rect.size()[along];
    // Written as a negation so that a NaN length is refused along with zero and negative ones
    // before the division.
    if (!(length > 0.0f)) return;
    float fraction = std::clamp((screenPoint[along] - rect.min()[along]) / length, 0.0f, 1.0f);
    if (reversed()) fraction = 1.0f - fraction;
    setNormalizedValue(fraction);
}

void Slider::start() {
    updateVisuals();
}

void Slider::onPointerDown(const UiPointerEvent& event) {
    // The base class gets the press even when the slider is not interactable; only the value
    // change depends on that.
    Selectable::onPointerDown(event);
    if (interactable()) setFromPointer(event.position);
}

void Slider::onDrag(const UiPointerEvent& event) {
    if (interactable()) setFromPointer(event.position);
}

void Slider::onMove(UiMoveDirection direction) {
    const bool horizontalMove = direction == UiMoveDirection::Left || direction == UiMoveDirection::Right;
    // Moves across the axis go to the base class. A move along it is consumed here even at a
    // limit, where set() finds no change and raises no event.
    if (!interactable() || horizontalMove != (axis() == 0)) {
        Selectable::onMove(direction);
        return;
    }
    const bool towardsEnd = direction == UiMoveDirection::Right || direction == UiMoveDirection::Up;
    const float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    set(value_ + ((towardsEnd != reversed()) ? step : -step), true);
}

}  // namespace rcsim::platform
