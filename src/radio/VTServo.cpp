#include "radio/VTServo.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

float clampUnit(float value) {
    return std::clamp(value, -1.0f, 1.0f);
}

}  // namespace

void VTServo::setPosition(float t) {
    if (std::isfinite(t)) curPos = t;
}

float VTServo::getPosition(float stickPos, float dt) {
    if (!std::isfinite(stickPos)) return curPos;
    const bool direct = servoType == DIRECT_ULTRAFAST || !(servoSpeed > 0);
    if (direct) {
        curPos = clampUnit(stickPos);
        return curPos;
    }
    if (!(dt > 0) || !std::isfinite(dt)) return curPos;
    const float travel = dt / servoSpeed;  // full-speed travel of this step
    if (!std::isfinite(travel)) {
        curPos = clampUnit(stickPos);
        return curPos;
    }
    const float distance = std::fabs(curPos - stickPos);
    const float direction = curPos > stickPos ? -1.0f : 1.0f;
    // Inside one step's travel the servo slows down in proportion to the distance left, but never passes
    // the target, so a fast servo lands on it instead of oscillating around it.
    const float move = distance < travel ? std::min(10.0f * distance * travel, distance) : travel;
    curPos = clampUnit(move >= distance ? stickPos : curPos + direction * move);
    return curPos;
}

}  // namespace rcsim
