#pragma once
// The travel model of a servo: each step it moves its position toward the
// commanded one at 1 / servoSpeed units per second, slowing down inside the
// last step's travel, and never past the target. Positions run -1..1.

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
    float getPosition(float stickPos, float dt);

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
};

}  // namespace rcsim
