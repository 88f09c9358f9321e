/*
 * Bounds the controller's output and clears its two memories; gains and integrator limits survive
 * a reset.
 */
#include "radio/PIDController.h"

#include "platform/math/MathUtil.h"

namespace rcsim {

namespace mathf = platform::mathf;

float PIDController::updatePID1(float error, float position) {
    return mathf::clamp(updatePID(error, position), -1.0f, 1.0f);
}

void PIDController::reset() {
    dState = 0;
    iState = 0;
}

}  // namespace rcsim
