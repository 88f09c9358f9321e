#pragma once
// The simulated flybar of a main rotor: a paddle bar that follows the rotor
// head plus the stick input as a first-order lag, so it holds its plane for a
// moment while the head tilts. Its angles relative to the head feed back into
// the cyclic. Angles are in radians, about the head's x and z axes.
//
// Guards: a lag time constant at or below the step length (0 and negative
// included) makes the bar follow at once, never divide by it; a step with a
// non-finite input changes nothing; a largest angle of 0 reads angles as 0.

#include "platform/math/Vec3.h"

namespace rcsim {

namespace pf = rcsim::platform;

class PhysicsFlyBar {
public:
    PhysicsFlyBar();

    /// Zeroes both angles and the four vectors.
    void init();
    /// One step of dt (s): the head turned by rotSpdForDeltaTime (rad per axis) this step and the swash
    /// inputs (rad) move the bar towards the head plus the input with the lag time constant delay (s).
    void updateV3(float dt, const pf::Vec3& rotSpdForDeltaTime, float xSwashAngle1, float zSwashAngle1, float delay);
    /// The angle about x as a share of the largest angle, -1..1.
    float getXAngle() const;
    /// The angle about z as a share of the largest angle, -1..1.
    float getZAngle() const;
    void setDelay(float x) { delayCoef = x; }
    /// The largest angle in degrees; a value that is not finite is ignored.
    void setMaxTiltAngleDeg(float f);
    float getMaxTiltAngleDeg() const;
    /// (2 zAngle, 0.5, -2 xAngle), also kept in normVect.
    const pf::Vec3& getNormal();

    float xAngle = 0;             ///< rad, bar against head about x, within +-tiltAngleMax
    float zAngle = 0;             ///< rad, bar against head about z, within +-tiltAngleMax
    float tiltAngleMax = 0.5f;    ///< rad
    float xSwashAngle = 0;        ///< rad, last swash input about x, negated
    float zSwashAngle = 0;        ///< rad, last swash input about z, negated
    float dt = 0;                 ///< s, last step length
    pf::Vec3 rotSpd;              ///< rad per axis, the head's turn in the last step
    pf::Vec3 rotDistance;         ///< rad per axis, the head's accumulated turn
    pf::Vec3 fbRotSpd;            ///< kept at zero
    pf::Vec3 fbRotDistance;       ///< rad per axis, the bar's accumulated turn
    float oneDeg = 0.017453292f;  ///< rad per degree
    float delayCoef = 0.3f;       ///< s, lag time constant
    pf::Vec3 normVect;            ///< last result of getNormal
};

}  // namespace rcsim
