#pragma once

#include "platform/physics/Joint.h"

#include <limits>

namespace rcsim::platform {

enum class JointMotion { Locked, Limited, Free };

/// Spring towards a target position along one axis, with damper and force limit.
struct JointDrive {
    float positionSpring = 0.0f;                                  ///< N/m
    float positionDamper = 0.0f;                                  ///< N·s/m
    float maximumForce = std::numeric_limits<float>::infinity();  ///< N
};

/// Six motions, each locked, limited or free, in the joint frame: x = axis(), y = secondaryAxis()
/// (made perpendicular), z = x × y. Limited linear motions stay within ±linearLimit; limited turns
/// within the angular limits (y and z symmetric); a limit is a hard stop that does nothing inside it.
/// The linear drives push this body's anchor towards targetPosition (m, in the joint frame of the
/// connected side); their spring and damper are limited to what one step can integrate stably.
class ConfigurableJoint final : public Cloneable<ConfigurableJoint, Joint> {
public:
    const Vec3& secondaryAxis() const { return secondaryAxis_; }  ///< node-local
    void setSecondaryAxis(const Vec3& axis);

    JointMotion xMotion() const { return linear_[0]; }
    JointMotion yMotion() const { return linear_[1]; }
    JointMotion zMotion() const { return linear_[2]; }
    void setXMotion(JointMotion motion) { setMotion(linear_[0], motion); }
    void setYMotion(JointMotion motion) { setMotion(linear_[1], motion); }
    void setZMotion(JointMotion motion) { setMotion(linear_[2], motion); }
    JointMotion angularXMotion() const { return angular_[0]; }
    JointMotion angularYMotion() const { return angular_[1]; }
    JointMotion angularZMotion() const { return angular_[2]; }
    void setAngularXMotion(JointMotion motion) { setMotion(angular_[0], motion); }
    void setAngularYMotion(JointMotion motion) { setMotion(angular_[1], motion); }
    void setAngularZMotion(JointMotion motion) { setMotion(angular_[2], motion); }

    float linearLimit() const { return linearLimit_; }  ///< m
    /// Refuses (log line) a negative or non-finite value.
    void setLinearLimit(float limit);
    float lowAngularXLimit() const { return lowAngularX_; }    ///< degrees
    float highAngularXLimit() const { return highAngularX_; }  ///< degrees
    float angularYLimit() const { return angularY_; }          ///< degrees, ±
    float angularZLimit() const { return angularZ_; }          ///< degrees, ±
    /// Clamps x to -180..180 (ordered) and y, z to 0..90; refuses (log line) non-finite values.
    void setAngularLimits(float lowX, float highX, float y, float z);

    const JointDrive& xDrive() const { return drives_[0]; }
    const JointDrive& yDrive() const { return drives_[1]; }
    const JointDrive& zDrive() const { return drives_[2]; }
    /// Refuse (log line) negative or non-finite spring and damper, or a negative maximum force.
    void setXDrive(const JointDrive& drive) { setDrive(0, drive); }
    void setYDrive(const JointDrive& drive) { setDrive(1, drive); }
    void setZDrive(const JointDrive& drive) { setDrive(2, drive); }
    const Vec3& targetPosition() const { return targetPosition_; }  ///< m, joint frame
    void setTargetPosition(const Vec3& target);

    /// m, this body's anchor in the connected side's joint frame; zero while not in the world.
    Vec3 currentPosition() const;

private:
    friend class PhysicsWorld;

    void buildConstraint(detail::JointBuild& build) override;
    Quat frameRotation() const override;
    void setMotion(JointMotion& slot, JointMotion motion);
    void setDrive(int axis, const JointDrive& drive);

    Vec3 secondaryAxis_ = Vec3::up();
    JointMotion linear_[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    JointMotion angular_[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    float linearLimit_ = 0.0f;
    float lowAngularX_ = 0.0f;
    float highAngularX_ = 0.0f;
    float angularY_ = 0.0f;
    float angularZ_ = 0.0f;
    JointDrive drives_[3];
    Vec3 targetPosition_;
};

}  // namespace rcsim::platform
