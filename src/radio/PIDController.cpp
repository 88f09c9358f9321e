#include "radio/PIDController.h"

#include "platform/math/MathUtil.h"

namespace rcsim {

namespace mathf = platform::mathf;

float PIDController::updatePID(float error, float position) {
    if (!mathf::isFinite(error)) error = 0;
    if (!mathf::isFinite(position)) position = dState;
    const float integrated = mathf::clamp(iState + error, iMin, iMax);
    if (mathf::isFinite(integrated)) iState = integrated;
    const float result = pGain * error + iGain * iState - dGain * (position - dState);
    dState = position;
    return mathf::isFinite(result) ? result : 0.0f;
}

float PIDController::updatePID1(float error, float position) {
    return mathf::clamp(updatePID(error, position), -1.0f, 1.0f);
}

void PIDController::reset() {
    dState = 0;
    iState = 0;
}

}  // namespace rcsim
