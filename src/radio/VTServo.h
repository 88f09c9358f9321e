#pragma once
// The travel model of a servo: each step it moves its position toward the
// commanded one at 1 / servoSpeed units per second, slowing down inside the
// last step's travel, and never past the target. Positions run -1..1.

#include <algorithm>
#include <cmath>

namespace rcsim {

class VTServo {
public:
    static constexpr int NORMAL_3POLE = 1;
    static constexpr int NORMAL_5POLE = 2;
    static constexpr int NORMAL_CORELESS = 3;
    static constexpr int DIGITAL_5POLE = 4;
    static constexpr int DIGITAL_CORELESS = 5;
    static constexpr int DIRECT_ULTRAFAST = 6;  ///< follows the command at once

    /// One step of travel toward stickPos over dt s; the new position, -1..1. A non-finite command or a
    /// step that is not positive leaves the position where it is; a speed that is not positive follows at once.
    float getPosition(float stickPos, float dt) {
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

    void setServoSpeed(float t) { servoSpeed = t; }
    /// A non-finite position is refused.
    void setPosition(float t);
    void setServoType(int type) { servoType = type; }
    float getServoType() const { return static_cast<float>(servoType); }
    void reset() { curSpeed = curPos = 0; }

    float servoSpeed = 0.17f;  ///< s per unit of travel
    int servoType = NORMAL_CORELESS;
    float curPos = 0;    ///< -1..1
    float curSpeed = 0;  ///< cleared by reset only
    // Declared for the servo's record; nothing reads them.
    float deadBand = 0;
    float servoStartValue = 0;
    float tCurrent = 0;
    float tDist = 0;
    float tAcc = 0;

private:
    static float clampUnit(float value) { return std::clamp(value, -1.0f, 1.0f); }
};

}  // namespace rcsim
