#pragma once
// A moving part of a stock scene model turned by an input-hub axis: the part's local rotation is the
// axis value times a deflection that grows with the skill level (purely visual parts turn further).

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace rcsim {

namespace pf = rcsim::platform;

class Servo : public pf::Cloneable<Servo> {
public:
    int channel = 1;            ///< hub axis
    bool reverse = false;       ///< the axis turns the other way
    bool visual = false;        ///< a purely visual part (larger deflection)
    float angle = 30;           ///< degrees at full travel; replaced by the skill table at start
    pf::Vec3 rotAxis{0, 0, 1};  ///< share of the angle turned about x, y and z
    float f = 0;                ///< degrees, the current angle

    /// Degrees at full travel for skill 1 to 3; angle itself for any other skill.
    static float deflection(int skill, bool visual, int channel, float angle);

    void start() override;
    void update() override;
};

}  // namespace rcsim
