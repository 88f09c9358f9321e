#include "radio/Joystick.h"

#include "platform/input/Touch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/RectTransform.h"
#include "radio/Controller.h"
#include "radio/FingerLatch.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace rcsim {

namespace {

constexpr float kMinDiagonal = 4.0f;  ///< inches, also the diagonal of a screen without a density
constexpr float kLargeScreen = 6.0f;  ///< inches from which the travel is a smaller share of the height
constexpr int kRudderChannel = 4;     ///< the left stick's horizontal axis
constexpr int kThrottleChannel = 3;   ///< the left stick's vertical axis

/// Travel in stick units: half the maximum move is a full unit; no travel while the reach is empty.
float travel(float offset, int maxMove) {
    return maxMove > 0 ? offset / (static_cast<float>(maxMove) * 0.5f) : 0.0f;
}

/// The finger moved toward the anchor since last frame.
bool movedToward(float finger, float last, float anchor) {
    return (finger < last && finger >= anchor) || (finger > last && finger <= anchor);
}

}  // namespace

void Joystick::InitJoystick(pf::Handle<Controller> hub) {
    ctl = hub;
    position = FingerLatch::restingPosition(centerX, centerY, startX, startY);
}

void Joystick::ResetJoystick() {
    if (centerX) position.x = 0.0f;
    if (centerY) position.y = 0.0f;
    drawKnob();
    lastFingerId = -1;
    positionLeft = position;
}

void Joystick::LatchedFinger(int fingerId) {
    if (fingerId == lastFingerId) ResetJoystick();
}

void Joystick::Disable() {
    node().setActive(false);
}

float Joystick::getDiagSize() const {
    const pf::ScreenMetrics& screen = engine().screen();
    const float density = screen.dpi;
    if (!(density > 0.0f) || !std::isfinite(density)) return kMinDiagonal;
    const float width = static_cast<float>(screen.width) / density;
    const float height = static_cast<float>(screen.height) / density;
    return std::max(kMinDiagonal, std::sqrt(width * width + height * height));
}

void Joystick::setTouchSizes() {
    const float sensitivity = curTouch == 2.0f ? 0.66f : (curTouch == 3.0f ? 0.33f : 1.0f);
    const float share = diagSize < kLargeScreen ? 0.5f : 0.3f;
    if (fixedTouch == 1.0f) fixedStickPosition = false;
    if (fixedTouch == 2.0f) fixedStickPosition = true;

    const pf::ScreenMetrics& screen = engine().screen();
    const int maxMove = static_cast<int>(share * sensitivity * static_cast<float>(screen.height));
    touchzoneMaxMoveX = maxMove;
    touchzoneMaxMoveY = maxMove;
    stickMoveX = maxMove / 2;
    stickMoveY = maxMove / 2;
    touchzoneInset = FingerLatch::zoneInPixels(touchzoneRelPos, screen);
}

pf::Rect Joystick::knobRect() const {
    return {guiInset.x + guiCenter.x + position.x * static_cast<float>(stickMoveX),
            guiInset.y + guiCenter.y + position.y * static_cast<float>(stickMoveY), guiInset.width, guiInset.height};
}

void Joystick::start() {
    const FingerLatch::Picture picture = FingerLatch::takePicture(node(), engine().screen());
    gui = picture.gui;
    guiInset = picture.inset;
    guiCenter = picture.center;
    diagSize = getDiagSize();
    setTouchSizes();
    position = FingerLatch::restingPosition(centerX, centerY, startX, startY);
    drawKnob();
}

void Joystick::update() {
    Controller* hub = ctl.get();
    if (hub == nullptr || hub->isLocked()) return;
    setTouchSizes();
    const std::span<const pf::Touch> touches = FingerLatch::touches(engine());
    if (!FingerLatch::isDown(touches, lastFingerId)) ResetJoystick();
    for (const pf::Touch& touch : touches) followTouch(touch);
    position = FingerLatch::clampUnit(position);
    writeTo(*hub);
}

void Joystick::remapHandles(pf::HandleRemap& remap) {
    remap(ctl, gui);
}

void Joystick::followTouch(const pf::Touch& touch) {
    if (!FingerLatch::isFinite(touch.position)) return;
    // Another finger takes the stick over when it goes down in the zone (or nothing is latched); a finger
    // held in the zone does not take it back every frame.
    const bool mayTakeOver = lastFingerId == -1 || touch.phase == pf::TouchPhase::Began;
    if (touch.fingerId != lastFingerId && mayTakeOver && touchzoneInset.contains(touch.position))
        latch(touch.fingerId, touch.position);
    if (touch.fingerId == lastFingerId) moveWith(touch.position);
}

void Joystick::latch(int fingerId, const pf::Vec2& at) {
    lastFingerId = fingerId;
    touchPos1 = fixedStickPosition ? guiCenter : at;
    // A new finger has not moved yet: measured against the last finger's place, a landing between that and
    // the fixed centre would count as a reversal and drop its deflection on the next frame.
    touchPosOld = at;
}

void Joystick::moveWith(const pf::Vec2& finger) {
    const pf::Vec2 reach(static_cast<float>(touchzoneMaxMoveX), static_cast<float>(touchzoneMaxMoveY));
    touchPos2 = pf::Vec2::min(pf::Vec2::max(finger, touchPos1 - reach), touchPos1 + reach);
    position.x = positionLeft.x + travel(touchPos2.x - touchPos1.x, touchzoneMaxMoveX);
    position.y = positionLeft.y + travel(touchPos2.y - touchPos1.y, touchzoneMaxMoveY);
    reanchor();
    touchPosOld = touchPos2;
    position = FingerLatch::clampUnit(position);
    drawKnob();
}

void Joystick::reanchor() {
    flagX = movedToward(touchPos2.x, touchPosOld.x, touchPos1.x);
    flagY = movedToward(touchPos2.y, touchPosOld.y, touchPos1.y);
    if (timeX > 0.0f && flagX) touchPos1.x = touchPos2.x;
    if (timeY > 0.0f && flagY) touchPos1.y = touchPos2.y;
}

void Joystick::drawKnob() {
    if (pf::RectTransform* picture = gui.get()) picture->setScreenRect(knobRect());
}

float Joystick::outputValue(float value, float zone, bool locked) const {
    return locked ? 0.0f : FingerLatch::shaped(value, zone, normalize);
}

void Joystick::writeTo(Controller& hub) const {
    const float x = outputValue(position.x, deadZone.x, lockX);
    const float y = outputValue(position.y, deadZone.y, lockY);
    if (hub.demoMode > 0 || !tiltModeOn) {
        hub.setAxis(xChannel, x);
        hub.setAxis(yChannel, y);
        return;
    }
    // Tilt steering: aileron and elevator come from the tilt, the left stick keeps rudder and throttle.
    if (xChannel == kRudderChannel) hub.setAxis(kRudderChannel, x);
    if (yChannel == kThrottleChannel) hub.setAxis(kThrottleChannel, y);
}

}  // namespace rcsim
