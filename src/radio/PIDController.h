#pragma once
// A proportional-integral-derivative controller with a clamped integrator.
// The derivative acts on the measured position, not on the error, so a jump
// of the set point gives no kick. Owners set the gains directly.

#include "platform/math/MathUtil.h"

namespace rcsim {

class PIDController {
public:
    /// pGain × error + iGain × integrator - dGain × (position - last position). A non-finite error counts
    /// as 0 and a non-finite position as the last one, so the memories stay finite.
    float updatePID(float error, float position) {
        namespace mathf = platform::mathf;
        if (!mathf::isFinite(error)) error = 0;
        if (!mathf::isFinite(position)) position = dState;
        const float integrated = mathf::clamp(iState + error, iMin, iMax);
        if (mathf::isFinite(integrated)) iState = integrated;
        const float result = pGain * error + iGain * iState - dGain * (position - dState);
        dState = position;
        return mathf::isFinite(result) ? result : 0.0f;
    }
    /// updatePID with the result clamped to -1..1.
    float updatePID1(float error, float position);
    /// Clears the last position and the integrator.
    void reset();

    float dState = 0;  ///< last position
    float iState = 0;  ///< integrator
    float iMax = 1;
    float iMin = -1;
    float iGain = 0.01f;
    float pGain = 0.5f;
    float dGain = 0.2f;
};

}  // namespace rcsim
