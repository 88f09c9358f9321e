/*
 * Supplies the touch controls with stateless helpers, so a control keeps its own finger id,
 * picture and position. At start a control takes its picture and pixel zone; in each frame it can
 * fetch the touches, test its finger and shape the axis values. Bad numbers are stopped along the
 * way: a non-finite touch counts as lifted and not-a-number becomes 0.
 */
#include "radio/FingerLatch.h"

#include "platform/input/Input.h"
#include "platform/input/Touch.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/scene/ScreenMetrics.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

FingerLatch::Picture FingerLatch::takePicture(pf::Node& node, const pf::ScreenMetrics& screen) {
    Picture picture;
    picture.gui = pf::Handle<pf::RectTransform>(node.getComponent<pf::RectTransform>());
    if (const pf::RectTransform* gui = picture.gui.get()) picture.inset = gui->screenRect();
    // The rectangle above and this position must be read before the node is moved below. A node at
    // x 0.25 on a screen 1000 pixels wide gets centre x 250.
    const pf::Vec3& at = node.localPosition();
    picture.center = pf::Vec2(at.x * static_cast<float>(screen.width), at.y * static_cast<float>(screen.height));
    if (!isFinite(picture.center)) picture.center = pf::Vec2::zero();
    node.setLocalPosition(pf::Vec3(0.0f, 0.0f, at.z));
    return picture;
}

pf::Rect FingerLatch::zoneInPixels(const pf::Rect& relative, const pf::ScreenMetrics& screen) {
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    const float zoneWidth = relative.width * width;
    const float zoneHeight = relative.height * height;
    // Shifts from the centre to the corner: x 0.25 and width 0.5 on 1000 pixels give a zone from 0
    // to 500.
    return {relative.x * width - zoneWidth / 2.0f, relative.y * height - zoneHeight / 2.0f, zoneWidth, zoneHeight};
}

std::span<const pf::Touch> FingerLatch::touches(const pf::Engine& engine) {
    const pf::Input* input = engine.module<pf::Input>();
    return input != nullptr ? input->touches() : std::span<const pf::Touch>();
}

bool FingerLatch::isDown(std::span<const pf::Touch> touches, int fingerId) {
    return std::any_of(touches.begin(), touches.end(), [fingerId](const pf::Touch& touch) {
        return touch.fingerId == fingerId && isFinite(touch.position);
    });
}

float FingerLatch::shaped(float value, float zone, bool normalize) {
    // Written as a negation so that a not-a-number zone also leaves the value unshaped.
    if (!(zone > 0.0f) || !std::isfinite(zone)) return value;
    const float size = std::abs(value);
    if (size < zone) return 0.0f;
    if (!normalize) return value;
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    // A dead zone of 1 or more leaves only full deflection, which stays full.
    const float span = 1.0f - zone;
    // With zone 0.2 a value of 0.6 becomes 0.4 / 0.8 = 0.5, and the output rises from 0 at the
    // zone's edge without a jump.
    return span > 0.0f ? sign * (size - zone) / span : sign;
}

pf::Vec2 FingerLatch::restingPosition(bool centerX, bool centerY, float startX, float startY) {
    return clampUnit(pf::Vec2(centerX ? 0.0f : startX, centerY ? 0.0f : startY));
}

float FingerLatch::clampUnit(float value) {
    // std::clamp would return not-a-number unchanged; infinities end at -1 or 1.
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

pf::Vec2 FingerLatch::clampUnit(const pf::Vec2& value) {
    return {clampUnit(value.x), clampUnit(value.y)};
}

bool FingerLatch::isFinite(const pf::Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace rcsim
