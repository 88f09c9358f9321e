/*
 * Adds measured and commanded rotation to one pair of sums that both modes share. Heading hold
 * steers by the gap between them, while rate mode only keeps them current.
 */
#include "radio/Gyro.h"

#include "platform/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace rcsim {

using platform::mathf::finiteOr;

float Gyro::getHHPosition(float stickPos, float curRot, float dt) {
    curPos += finiteOr(curRot, 0);
    targetPos += maxRotRate * finiteOr(stickPos, 0) * finiteOr(dt, 0);
    dir = curPos < targetPos ? 1.0f : -1.0f;
    // At gain 2, half a turn of gap gives 0.5 * 2 * 0.1 = 0.1.
    t1 = finiteOr(dir * std::min(std::fabs(targetPos - curPos) / (2 * PI) * gain * 0.1f, 1.0f), 0);
    return t1;
}

float Gyro::getRatePosition(float stickPos, float curRot, float dt) {
    curRot = finiteOr(curRot, 0);
    stickPos = finiteOr(stickPos, 0);
    // Seeding on the first call makes its change 0 instead of a jump from -999.
    if (oldRot == -999.0f) oldRot = curRot;
    const float change = oldRot - curRot;
    oldRot = curRot;
    curPos += curRot;
    targetPos += maxRotRate * stickPos * finiteOr(dt, 0);
    // A step of no length has no rate of change to damp with.
    const float damping = dt > 0 ? change / dt / -50.0f : 0.0f;
    t1 = finiteOr(std::clamp((stickPos + damping) * gain * 0.04f, -1.0f, 1.0f), 0);
    return t1;
}

}  // namespace rcsim
