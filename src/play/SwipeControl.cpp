#include "play/SwipeControl.h"

#include "core/Context.h"
#include "core/GameContext.h"
#include "platform/input/Input.h"
#include "platform/input/Touch.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/RectTransform.h"
#include "radio/Controller.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

/// -1..1; not-a-number becomes 0.
float clampUnit(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

bool isFinite(const pf::Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/// offset / size, 0 on a screen without size.
float fraction(float offset, int size) {
    return size > 0 ? offset / static_cast<float>(size) : 0.0f;
}

}  // namespace

pf::Vec2 SwipeControl::restingPosition() const {
    return {clampUnit(centerX ? 0.0f : startX), clampUnit(centerY ? 0.0f : startY)};
}

void SwipeControl::InitJoystick() {
    position = restingPosition();
}

void SwipeControl::ResetJoystick() {
    swipeFlag = 0;
    if (centerX) position.x = 0.0f;
    if (centerY) position.y = 0.0f;
    drawAtRest();
    lastFingerId = -1;
}

void SwipeControl::LatchedFinger(int fingerId) {
    if (fingerId == lastFingerId) ResetJoystick();
}

void SwipeControl::Disable() {
    node().setActive(false);
}

int SwipeControl::getSwipe() {
    if (swipeFlag == 1.0f) return NONE;
    if (position.x == 0.0f && position.y == 0.0f) return NONE;
    const bool vertical = std::abs(position.y) >= std::abs(position.x);
    const float value = vertical ? position.y : position.x;
    if (!(std::abs(value) > minSwipeLen)) return NONE;
    swipeFlag = 1;
    if (vertical) return value > 0.0f ? UP : DOWN;
    return value > 0.0f ? RIGHT : LEFT;
}

void SwipeControl::start() {
    gui = pf::Handle<pf::RectTransform>(node().getComponent<pf::RectTransform>());
    if (const pf::RectTransform* picture = gui.get()) guiInset = picture->screenRect();

    const pf::ScreenMetrics& screen = engine().screen();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    const pf::Vec3& at = node().localPosition();
    guiCenter = pf::Vec2(at.x * width, at.y * height);
    if (!isFinite(guiCenter)) guiCenter = pf::Vec2::zero();
    node().setLocalPosition(pf::Vec3(0.0f, 0.0f, at.z));

    stickMoveX = screen.width / 2;
    stickMoveY = screen.height;
    const float zoneWidth = touchzoneRelPos.width * width;
    const float zoneHeight = touchzoneRelPos.height * height;
    touchzoneInset = pf::Rect(touchzoneRelPos.x * width - zoneWidth / 2.0f,
                              touchzoneRelPos.y * height - zoneHeight / 2.0f, zoneWidth, zoneHeight);
    InitJoystick();
    drawAtRest();
}

void SwipeControl::update() {
    Context* context = Context::getContext();
    ctx = context != nullptr ? context->handle<Context>() : pf::Handle<Context>();
    if (context == nullptr || !context->gx) return;
    const Controller* hub = context->ctl.get();
    if (hub == nullptr || hub->isLocked()) return;
    context->gx->setSwipeControl(handle<SwipeControl>());

    const std::span<const pf::Touch> touches = currentTouches();
    if (!followedFingerIn(touches)) ResetJoystick();
    for (const pf::Touch& touch : touches) follow(touch);
    position = pf::Vec2(shaped(clampUnit(position.x), deadZone.x), shaped(clampUnit(position.y), deadZone.y));
}

void SwipeControl::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, gui);
}

std::span<const pf::Touch> SwipeControl::currentTouches() const {
    const pf::Input* input = engine().module<pf::Input>();
    return input != nullptr ? input->touches() : std::span<const pf::Touch>();
}

bool SwipeControl::followedFingerIn(std::span<const pf::Touch> touches) const {
    return std::any_of(touches.begin(), touches.end(), [this](const pf::Touch& touch) {
        return touch.fingerId == lastFingerId && isFinite(touch.position);
    });
}

void SwipeControl::follow(const pf::Touch& touch) {
    const pf::Vec2& p = touch.position;
    if (!isFinite(p)) return;
    touchPos2 = p;
    // The last finger in the platform's order wins; a second finger hands the detector over and re-anchors
    // it every frame.
    if (touch.fingerId != lastFingerId) {
        lastFingerId = touch.fingerId;
        touchPos1 = p;
    }
    const pf::ScreenMetrics& screen = engine().screen();
    position = pf::Vec2(fraction(p.x - touchPos1.x, screen.width), fraction(p.y - touchPos1.y, screen.height));
    touchPosOld = p;
}

float SwipeControl::shaped(float value, float zone) const {
    if (!(zone > 0.0f) || !std::isfinite(zone)) return value;
    const float size = std::abs(value);
    if (size < zone) return 0.0f;
    if (!normalize) return value;
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    const float span = 1.0f - zone;
    return span > 0.0f ? sign * (size - zone) / span : sign;
}

void SwipeControl::drawAtRest() {
    if (pf::RectTransform* picture = gui.get())
        picture->setScreenRect({guiInset.x + guiCenter.x, guiInset.y + guiCenter.y, guiInset.width, guiInset.height});
}

}  // namespace rcsim
