/*
 * Keeps the settings shared by the joints and passes their lifecycle to the physics world found in
 * awake(). Setters check their input, store it and call settingsChanged(), which asks the world to
 * remake the constraint. Derived joints supply the constraint itself and the rotation of its
 * frame.
 */
#include "platform/physics/Joint.h"

#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/internal/JointState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/HandleRemap.h"

#include <string>

namespace rcsim::platform {

Joint::Joint() : state_(std::make_unique<detail::JointState>()) {}

// The copy has its own state and no world_ until its awake(); connectedBody_ still holds the
// original's handle until remapHandles() is applied.
Joint::Joint(const Joint& other)
    : Component(other),
      connectedBody_(other.connectedBody_),
      connectedSet_(other.connectedSet_),
      anchor_(other.anchor_),
      axis_(other.axis_),
      enableCollision_(other.enableCollision_),
      state_(std::make_unique<detail::JointState>()) {}

Joint::~Joint() = default;

void Joint::remapHandles(HandleRemap& remap) { remap(connectedBody_); }

void Joint::awake() {
    world_ = engine().module<PhysicsWorld>();
    if (world_ == nullptr) Log::error("Joint on '" + node().name() + "': the engine has no PhysicsWorld");
}

void Joint::onEnable() {
    if (world_ != nullptr) world_->addJoint(*this);
}

void Joint::onDisable() {
    if (world_ != nullptr) world_->removeJoint(*this);
}

void Joint::settingsChanged() {
    // Before awake() there is no world to notify, and the new value is simply stored.
    if (world_ != nullptr) world_->jointChanged(*this);
}

bool Joint::acceptFinite(bool finite, const char* what) {
    if (finite) return true;
    if (!warned_) Log::warning(std::string("Joint on '") + node().name() + "': " + what + " refused (logged once)");
    warned_ = true;
    return false;
}

RigidBody* Joint::connectedBody() const {
    return connectedBody_.get();
}

void Joint::setConnectedBody(RigidBody* body) {
    connectedBody_ = Handle<RigidBody>(body);
    // Records that a body was chosen, so a handle that later reads null can be told apart from a
    // joint tied to the world.
    connectedSet_ = body != nullptr;
    settingsChanged();
}

void Joint::setAnchor(const Vec3& anchor) {
    if (!acceptFinite(mathf::isFinite(anchor), "non-finite anchor")) return;
    anchor_ = anchor;
    settingsChanged();
}

void Joint::setAxis(const Vec3& axis) {
    // Comparing squares avoids a square root, and the lower bound keeps normalized() from working
    // on a vector with no usable direction.
    if (!acceptFinite(mathf::isFinite(axis) && axis.sqrMagnitude() > mathf::kEpsilon * mathf::kEpsilon,
                      "zero or non-finite axis"))
        return;
    axis_ = axis.normalized();
    settingsChanged();
}

void Joint::setEnableCollision(bool enable) {
    if (enable == enableCollision_) return;
    enableCollision_ = enable;
    settingsChanged();
}

}  // namespace rcsim::platform
