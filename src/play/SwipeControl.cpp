/*
 * Detects one swipe per touch as an offset from where the finger was first seen. update follows
 * the touches and leaves the offset, as a share of the screen, in position; getSwipe turns it into
 * a direction. swipeFlag links the two: getSwipe sets it when it reports a swipe, and
 * ResetJoystick clears it once the finger is gone.
 */
#include "play/SwipeControl.h"

#include "core/Context.h"
#include "core/GameContext.h"
#include "platform/input/Touch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/RectTransform.h"
#include "radio/Controller.h"
#include "radio/FingerLatch.h"

#include <cmath>
#include <span>

namespace rcsim {

namespace {

/// offset / size, 0 on a screen without size.
float fraction(float offset, int size) {
    return size > 0 ? offset / static_cast<float>(size) : 0.0f;
}

}  // namespace

void SwipeControl::InitJoystick() {
    position = FingerLatch::restingPosition(centerX, centerY, startX, startY);
}

// Makes the detector ready for the next swipe. An axis without its centre flag keeps its value,
// and -1 stands for no finger.
void SwipeControl::ResetJoystick() {
    swipeFlag = 0;
    if (centerX) position.x = 0.0f;
    if (centerY) position.y = 0.0f;
    drawAtRest();
    lastFingerId = -1;
}

void SwipeControl::LatchedFinger(int fingerId) {
    // Gives up the finger only if it is the one followed here; other ids change nothing.
    if (fingerId == lastFingerId) ResetJoystick();
}

void SwipeControl::Disable() {
    node().setActive(false);
}

int SwipeControl::getSwipe() {
    if (swipeFlag == 1.0f) return NONE;
    if (position.x == 0.0f && position.y == 0.0f) return NONE;
    // The longer axis decides and a tie counts as vertical: x = 0.3 with y = 0.2 is RIGHT if
    // minSwipeLen is below 0.3.
    const bool vertical = std::abs(position.y) >= std::abs(position.x);
    const float value = vertical ? position.y : position.x;
    // A value equal to minSwipeLen is still too short, and one that is not a number is rejected as
    // well.
    if (!(std::abs(value) > minSwipeLen)) return NONE;
    swipeFlag = 1;
    if (vertical) return value > 0.0f ? UP : DOWN;
    return value > 0.0f ? RIGHT : LEFT;
}

void SwipeControl::start() {
    const pf::ScreenMetrics& screen = engine().screen();
    const FingerLatch::Picture picture = FingerLatch::takePicture(node(), screen);
    gui = picture.gui;
    guiInset = picture.inset;
    guiCenter = picture.center;
    stickMoveX = screen.width / 2;
    stickMoveY = screen.height;
    touchzoneInset = FingerLatch::zoneInPixels(touchzoneRelPos, screen);
    // Follows takePicture, because drawAtRest below needs gui, guiInset and guiCenter.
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

    const std::span<const pf::Touch> touches = FingerLatch::touches(engine());
    // Runs before the touches are followed, so a new finger starts with swipeFlag cleared.
    if (!FingerLatch::isDown(touches, lastFingerId)) ResetJoystick();
    for (const pf::Touch& touch : touches) follow(touch);
    const pf::Vec2 clamped = FingerLatch::clampUnit(position);
    // follow works position out again from the raw touch, so this shaping does not build up while
    // a finger is down.
    position = pf::Vec2(FingerLatch::shaped(clamped.x, deadZone.x, normalize),
                        FingerLatch::shaped(clamped.y, deadZone.y, normalize));
}

void SwipeControl::remapHandles(pf::HandleRemap& remap) {
    remap(ctx, gui);
}

void SwipeControl::follow(const pf::Touch& touch) {
    const pf::Vec2& p = touch.position;
    if (!FingerLatch::isFinite(p)) return;
    touchPos2 = p;
    // The last finger in the platform's order wins; a second finger hands the detector over and re-anchors
    // it every frame.
    if (touch.fingerId != lastFingerId) {
        lastFingerId = touch.fingerId;
        // The anchor is the finger's present place, so the offset is 0 in the frame a finger is
        // taken up.
        touchPos1 = p;
    }
    const pf::ScreenMetrics& screen = engine().screen();
    position = pf::Vec2(fraction(p.x - touchPos1.x, screen.width), fraction(p.y - touchPos1.y, screen.height));
    touchPosOld = p;
}

void SwipeControl::drawAtRest() {
    if (pf::RectTransform* picture = gui.get())
        picture->setScreenRect({guiInset.x + guiCenter.x, guiInset.y + guiCenter.y, guiInset.width, guiInset.height});
}

}  // namespace rcsim
