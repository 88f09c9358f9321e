#pragma once
// Base of the joints. A joint sits on a node with a RigidBody and ties that
// body to connectedBody (null: to the world). The anchor and the axes are in
// the node's local space; the connected side is fixed where it is when the joint
// is made (or remade after a setting changed), so the joint starts satisfied.
// A joint whose connected body was set and has gone holds nothing.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <memory>

namespace rcsim::platform {

class PhysicsWorld;
class RigidBody;

namespace detail {
struct JointState;
struct JointBuild;
struct Access;
}  // namespace detail

class Joint : public Component {
public:
    ~Joint() override;

    RigidBody* connectedBody() const;
    /// Null ties the body to the world.
    void setConnectedBody(RigidBody* body);
    const Vec3& anchor() const { return anchor_; }  ///< m, node-local
    /// Refuses (log line) a non-finite value.
    void setAnchor(const Vec3& anchor);
    const Vec3& axis() const { return axis_; }  ///< node-local; the hinge axis, the joint's x axis
    /// Refuses (log line) a ~zero or non-finite axis.
    void setAxis(const Vec3& axis);
    /// The two bodies collide with each other (default false).
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable);

protected:
    Joint();
    Joint(const Joint& other);
    /// Remakes the constraint at the next physics step or query.
    void settingsChanged();
    bool acceptFinite(bool finite, const char* what);

    /// Makes the kind's constraint between the bodies of build (see internal/JointState.h).
    virtual void buildConstraint(detail::JointBuild& build) = 0;
    /// The joint frame's rotation in the node's frame (a hinge turns about the frame's z axis).
    virtual Quat frameRotation() const = 0;

private:
    friend class PhysicsWorld;
    friend struct detail::Access;

    void awake() final;
    void onEnable() final;
    void onDisable() final;
    void remapHandles(HandleRemap& remap) final;

    Handle<RigidBody> connectedBody_;
    bool connectedSet_ = false;
    Vec3 anchor_;
    Vec3 axis_ = Vec3::right();
    bool enableCollision_ = false;
    bool warned_ = false;
    PhysicsWorld* world_ = nullptr;

protected:
    std::unique_ptr<detail::JointState> state_;
};

}  // namespace rcsim::platform
