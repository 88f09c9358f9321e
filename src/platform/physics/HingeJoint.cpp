/*
 * Builds a Bullet hinge about the joint's axis, with optional limits, and reads its angle back.
 * Stored limits and the reported angle are in degrees with the sign of Quat::angleAxis; angle()
 * and buildConstraint() convert to and from Bullet's radians and opposite sign.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/physics/internal/JointState.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

/// Bullet measures the hinge angle the other way round from Quat::angleAxis about the same axis.
constexpr float kBulletAngleSign = -1.0f;

}  // namespace

void HingeJoint::setUseLimits(bool useLimits) {
    if (useLimits == useLimits_) return;
    useLimits_ = useLimits;
    settingsChanged();
}

void HingeJoint::setLimits(const JointLimits& limits) {
    if (!acceptFinite(std::isfinite(limits.min) && std::isfinite(limits.max), "non-finite limits")) return;
    // Ordering comes before clamping, so a reversed pair such as 270 and -45 becomes -45 to 180.
    const float min = std::clamp(std::min(limits.min, limits.max), -180.0f, 180.0f);
    const float max = std::clamp(std::max(limits.min, limits.max), -180.0f, 180.0f);
    limits_ = {min, max};
    settingsChanged();
}

float HingeJoint::angle() const {
    if (state_->constraint == nullptr) return 0.0f;
    auto& hinge = static_cast<btHingeConstraint&>(*state_->constraint);
    return kBulletAngleSign * hinge.getHingeAngle() * mathf::kRad2Deg;
}

Quat HingeJoint::frameRotation() const {
    return Quat::fromToRotation(Vec3::forward(), axis());  // Bullet's hinge turns about the frame's z axis
}

void HingeJoint::buildConstraint(detail::JointBuild& build) {
    auto hinge = std::make_unique<btHingeConstraint>(build.a, build.b, build.frameInA, build.frameInB, false);
    // With limits off, setLimit() is not called and the hinge turns freely.
    if (useLimits_) {
        // Flipping the sign also swaps the ends, which keeps low at or below high: limits of -30
        // to 90 degrees become -90 to 30.
        const float low = kBulletAngleSign > 0.0f ? limits_.min : -limits_.max;
        const float high = kBulletAngleSign > 0.0f ? limits_.max : -limits_.min;
        hinge->setLimit(low * mathf::kDeg2Rad, high * mathf::kDeg2Rad);
    }
    build.constraint = std::move(hinge);
}

}  // namespace rcsim::platform
