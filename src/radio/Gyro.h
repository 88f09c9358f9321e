#pragma once
// A standalone rate and heading-hold gyro for general use: turns a stick
// position and the rotation measured this step into a control signal.

namespace rcsim {

class Gyro {
public:
    float curPos = 0;     ///< integrated measured rotation, rad
    float targetPos = 0;  ///< integrated commanded rotation, rad
    float PI = 3.1415927f;
    float gain = 2;
    float maxRotRate = 12.566371f;  ///< commanded rotation at full stick, rad/s
    float dir = 0;                  ///< sign of the heading error
    float t1 = 0;                   ///< last output
    float t2 = 0;                   ///< not read
    float oldRot = -999;            ///< last measured rotation; -999 before the first reading

    void reset() { curPos = targetPos = 0; }
    void setGain(float value) { gain = value; }
    float getGain() const { return gain; }
    void setMaxRotRate(float value) { maxRotRate = value; }
    float getMaxRotRate() const { return maxRotRate; }

    /// Heading hold: the output grows with the gap between the commanded and the measured rotation.
    float getHHPosition(float stickPos, float curRot, float dt);
    /// Rate mode: the stick, damped by the change of the measured rotation since the last call.
    float getRatePosition(float stickPos, float curRot, float dt);
};

}  // namespace rcsim
