#include "aero/PhysicsFlyBar.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

namespace {

/// Holds v within lo..hi, the upper bound applied first (so a negative span cannot fault).
float clampUpperFirst(float v, float lo, float hi) {
    return std::max(std::min(v, hi), lo);
}

bool finite(const pf::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The share of the way the bar closes on its target in one step: dt / delay, or all of it when the
/// lag is no longer than the step (a larger share would overshoot).
float followShare(float dt, float delay) {
    return delay > dt ? dt / delay : 1.0f;
}

}  // namespace

PhysicsFlyBar::PhysicsFlyBar() {
    init();
}

void PhysicsFlyBar::init() {
    rotSpd = rotDistance = fbRotSpd = fbRotDistance = pf::Vec3::zero();
    xAngle = zAngle = 0;
}

void PhysicsFlyBar::updateV3(float dt1, const pf::Vec3& rotSpdForDeltaTime, float xSwashAngle1, float zSwashAngle1,
                             float delay) {
    if (!std::isfinite(dt1) || !finite(rotSpdForDeltaTime) || !std::isfinite(xSwashAngle1) ||
        !std::isfinite(zSwashAngle1))
        return;
    delayCoef = delay;
    rotSpd = rotSpdForDeltaTime;
    dt = dt1;
    xSwashAngle = -xSwashAngle1;
    zSwashAngle = -zSwashAngle1;
    rotDistance = rotDistance + rotSpdForDeltaTime;
    const float share = followShare(dt1, delay);
    fbRotDistance.x += (rotDistance.x + xSwashAngle1 - fbRotDistance.x) * share;
    fbRotDistance.z += (rotDistance.z + zSwashAngle1 - fbRotDistance.z) * share;
    fbRotDistance.x = clampUpperFirst(fbRotDistance.x, rotDistance.x - tiltAngleMax, rotDistance.x + tiltAngleMax);
    fbRotDistance.z = clampUpperFirst(fbRotDistance.z, rotDistance.z - tiltAngleMax, rotDistance.z + tiltAngleMax);
    xAngle = clampUpperFirst(rotDistance.x - fbRotDistance.x, -tiltAngleMax, tiltAngleMax);
    zAngle = clampUpperFirst(rotDistance.z - fbRotDistance.z, -tiltAngleMax, tiltAngleMax);
}

float PhysicsFlyBar::getXAngle() const {
    return tiltAngleMax != 0 ? xAngle / tiltAngleMax : 0.0f;
}

float PhysicsFlyBar::getZAngle() const {
    return tiltAngleMax != 0 ? zAngle / tiltAngleMax : 0.0f;
}

void PhysicsFlyBar::setMaxTiltAngleDeg(float f) {
    if (std::isfinite(f * oneDeg)) tiltAngleMax = f * oneDeg;
}

float PhysicsFlyBar::getMaxTiltAngleDeg() const {
    return oneDeg != 0 ? tiltAngleMax / oneDeg : 0.0f;
}

const pf::Vec3& PhysicsFlyBar::getNormal() {
    normVect = pf::Vec3(2 * zAngle, 0.5f, -2 * xAngle);
    return normVect;
}

}  // namespace rcsim
