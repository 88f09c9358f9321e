/*
 * Turns per-axis motion settings into a Bullet six-degree-of-freedom constraint. Setters for
 * motions, limits and the secondary axis call settingsChanged() so that the constraint is remade,
 * while drives and the target position are only stored. frameRotation() defines the joint's axes,
 * and buildConstraint() writes the limits in that frame: axes 0 to 2 are linear, 3 to 5 angular.
 * currentPosition() reads the offset back from the live constraint.
 */
#include "platform/physics/ConfigurableJoint.h"

#include "platform/math/Mat4.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/JointState.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace rcsim::platform {

namespace {

// Bullet's limit row holds the speed towards a limit to stop ERP × distance per step, so below 1
// it brakes the body long before the limit. When a step would carry the body past, the row instead
// takes the smaller of that and −bounce × speed: bounce 0 stops the body dead up to a step short, while
// −1 leaves the remaining distance per step. Together: free inside, landing on the limit.
constexpr float kHardStopErp = 1.0f;
constexpr float kHardStopBounce = -1.0f;

void setHardStop(btGeneric6DofSpring2Constraint& joint, int axis) {
    joint.setParam(BT_CONSTRAINT_STOP_ERP, kHardStopErp, axis);
    joint.setBounce(axis, kHardStopBounce);
}

// low and high are metres for axes 0 to 2 and radians for axes 3 to 5; Locked and Free ignore
// them.
void setRange(btGeneric6DofSpring2Constraint& joint, int axis, JointMotion motion, float low, float high) {
    switch (motion) {
        case JointMotion::Locked:
            joint.setLimit(axis, 0.0f, 0.0f);
            break;
        case JointMotion::Limited:
            joint.setLimit(axis, low, high);
            if (low < high) setHardStop(joint, axis);  // equal limits are a lock
            break;
        case JointMotion::Free:
            joint.setLimit(axis, 1.0f, -1.0f);  // lower above upper: no limit
            break;
    }
}

}  // namespace

void ConfigurableJoint::setSecondaryAxis(const Vec3& axis) {
    if (!acceptFinite(mathf::isFinite(axis) && axis.sqrMagnitude() > mathf::kEpsilon * mathf::kEpsilon,
                      "zero or non-finite secondary axis"))
        return;
    // Need not be perpendicular to axis(): frameRotation() removes the part along it.
    secondaryAxis_ = axis.normalized();
    settingsChanged();
}

void ConfigurableJoint::setMotion(JointMotion& slot, JointMotion motion) {
    if (slot == motion) return;
    slot = motion;
    settingsChanged();
}

void ConfigurableJoint::setLinearLimit(float limit) {
    if (!acceptFinite(std::isfinite(limit) && limit >= 0.0f, "negative or non-finite linear limit")) return;
    linearLimit_ = limit;
    settingsChanged();
}

void ConfigurableJoint::setAngularLimits(float lowX, float highX, float y, float z) {
    if (!acceptFinite(std::isfinite(lowX) && std::isfinite(highX) && std::isfinite(y) && std::isfinite(z),
                      "non-finite angular limits"))
        return;
    // Ordered first, then clamped: inputs of 200 and -30 are stored as -30 to 180.
    lowAngularX_ = std::clamp(std::min(lowX, highX), -180.0f, 180.0f);
    highAngularX_ = std::clamp(std::max(lowX, highX), -180.0f, 180.0f);
    // A negative y or z becomes 0 rather than being mirrored, and a Limited turn with limit 0 is a
    // lock.
    angularY_ = std::clamp(y, 0.0f, 90.0f);
    angularZ_ = std::clamp(z, 0.0f, 90.0f);
    settingsChanged();
}

void ConfigurableJoint::setDrive(int axis, const JointDrive& drive) {
    // maximumForce is tested for NaN only, not for infinity, because infinity is its default and
    // means no cap.
    if (!acceptFinite(std::isfinite(drive.positionSpring) && drive.positionSpring >= 0.0f &&
                          std::isfinite(drive.positionDamper) && drive.positionDamper >= 0.0f &&
                          !std::isnan(drive.maximumForce) && drive.maximumForce >= 0.0f,
                      "negative or non-finite drive"))
        return;
    drives_[axis] = drive;  // read every step: no remake needed
}

void ConfigurableJoint::setTargetPosition(const Vec3& target) {
    if (!acceptFinite(mathf::isFinite(target), "non-finite target position")) return;
    targetPosition_ = target;
}

Vec3 ConfigurableJoint::currentPosition() const {
    if (state_->constraint == nullptr) return {};
    const auto& joint = static_cast<const btGeneric6DofSpring2Constraint&>(*state_->constraint);
    // Side A is the connected side and side B this body, so B's anchor is expressed in A's joint
    // frame. With A's frame unrotated at (1, 0, 0) and B's anchor at (3, 0, 0), the result is (2,
    // 0, 0).
    const btTransform frameA = joint.getRigidBodyA().getWorldTransform() * joint.getFrameOffsetA();
    const btVector3 anchorB = joint.getRigidBodyB().getWorldTransform() * joint.getFrameOffsetB().getOrigin();
    return detail::toVec3(frameA.invXform(anchorB));
}

Quat ConfigurableJoint::frameRotation() const {
    const Vec3 x = axis();
    Vec3 y = Vec3::projectOnPlane(secondaryAxis_, x).normalized();
    // A secondary axis parallel to x projects to zero, and a substitute is then needed to keep the
    // frame valid. Up is used unless x is nearly vertical: for x = (0, 1, 0) right is taken
    // instead, giving y = (1, 0, 0) and z = (0, 0, -1).
    if (y.sqrMagnitude() == 0.0f)
        y = Vec3::projectOnPlane(std::fabs(x.y) < 0.9f ? Vec3::up() : Vec3::right(), x).normalized();
    const Vec3 z = Vec3::cross(x, y);
    return Mat4(Vec4(x, 0.0f), Vec4(y, 0.0f), Vec4(z, 0.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f)).rotation();
}

void ConfigurableJoint::buildConstraint(detail::JointBuild& build) {
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(build.a, build.b, build.frameInA, build.frameInB);
    for (int axis = 0; axis < 3; ++axis) setRange(*joint, axis, linear_[axis], -linearLimit_, linearLimit_);
    setRange(*joint, 3, angular_[0], lowAngularX_ * mathf::kDeg2Rad, highAngularX_ * mathf::kDeg2Rad);
    setRange(*joint, 4, angular_[1], -angularY_ * mathf::kDeg2Rad, angularY_ * mathf::kDeg2Rad);
    setRange(*joint, 5, angular_[2], -angularZ_ * mathf::kDeg2Rad, angularZ_ * mathf::kDeg2Rad);
    build.constraint = std::move(joint);
}

}  // namespace rcsim::platform
