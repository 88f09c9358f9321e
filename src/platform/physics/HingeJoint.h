#pragma once

#include "platform/physics/Joint.h"

namespace rcsim::platform {

/// Turning about limits, in degrees of the hinge angle.
struct JointLimits {
    float min = 0.0f;  ///< degrees, >= -180
    float max = 0.0f;  ///< degrees, <= 180, >= min
};

/// One rotation about axis() through anchor(). The angle is the rotation of this body relative to the
/// connected body (or the world) since the joint was made, positive as Quat::angleAxis(+angle, axis).
class HingeJoint final : public Cloneable<HingeJoint, Joint> {
public:
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool useLimits);
    const JointLimits& limits() const { return limits_; }
    /// Clamps to -180..180 and orders min <= max; refuses (log line) a non-finite value.
    void setLimits(const JointLimits& limits);
    /// degrees; 0 while the joint is not in the world.
    float angle() const;

private:
    void buildConstraint(detail::JointBuild& build) override;
    Quat frameRotation() const override;

    bool useLimits_ = false;
    JointLimits limits_;
};

}  // namespace rcsim::platform
