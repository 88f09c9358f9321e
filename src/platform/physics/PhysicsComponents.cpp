/*
 * Binds the names used in content to the setters of the physics components. Each component type is
 * added to the registry once, and the builder it returns takes the fields one by one. Fields
 * shared by the colliders, and the six motion fields of the joint, go through small helpers so
 * that their names and conversions stay the same everywhere. Values that do not match a setter
 * directly are converted in a lambda first.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/res/ComponentRegistry.h"
#include "platform/res/PhysicsMaterialData.h"

#include <memory>
#include <string_view>

namespace rcsim::platform {

namespace {

// Without data the collider keeps the material it has. The values pass through
// PhysicsMaterial::fromData, which clamps them, so content cannot set a negative friction this
// way.
void setMaterial(Collider& collider, const std::shared_ptr<PhysicsMaterialData>& data) {
    if (data) collider.setMaterial(PhysicsMaterial::fromData(*data));
}

template <class T>
void addColliderFields(ComponentTypeBuilder<T>& builder) {
    builder.field("isTrigger", [](T& collider, bool trigger) { collider.setTrigger(trigger); })
        .field("material", [](T& collider, std::shared_ptr<PhysicsMaterialData> data) { setMaterial(collider, data); });
}

template <class Setter>
void addMotionField(ComponentTypeBuilder<ConfigurableJoint>& builder, std::string_view name, Setter setter) {
    // One table of names serves the linear and the angular motions alike; a new mode has to be
    // added here only.
    builder.enumField(
        name, setter,
        {{"Locked", JointMotion::Locked}, {"Limited", JointMotion::Limited}, {"Free", JointMotion::Free}});
}

void registerConfigurableJoint(ComponentRegistry& registry) {
    // The builder is kept in a variable because addMotionField needs it by reference after the
    // chained calls.
    auto joint = registry.add<ConfigurableJoint>("ConfigurableJoint");
    joint.field("connectedBody", [](ConfigurableJoint& j, Handle<RigidBody> body) { j.setConnectedBody(body.get()); })
        .field("anchor", &ConfigurableJoint::setAnchor)
        .field("axis", &ConfigurableJoint::setAxis)
        .field("secondaryAxis", &ConfigurableJoint::setSecondaryAxis)
        .field("linearLimit", &ConfigurableJoint::setLinearLimit)
        .field("targetPosition", &ConfigurableJoint::setTargetPosition)
        .field("yDrive", [](ConfigurableJoint& j, Vec3 drive) {
            j.setYDrive({drive.x, drive.y, drive.z});
        });
    addMotionField(joint, "xMotion", &ConfigurableJoint::setXMotion);
    addMotionField(joint, "yMotion", &ConfigurableJoint::setYMotion);
    addMotionField(joint, "zMotion", &ConfigurableJoint::setZMotion);
    addMotionField(joint, "angularXMotion", &ConfigurableJoint::setAngularXMotion);
    addMotionField(joint, "angularYMotion", &ConfigurableJoint::setAngularYMotion);
    addMotionField(joint, "angularZMotion", &ConfigurableJoint::setAngularZMotion);
}

}  // namespace

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<RigidBody>("RigidBody")
        .unique()
        .field("mass", &RigidBody::setMass)
        .field("drag", &RigidBody::setDrag)
        .field("angularDrag", &RigidBody::setAngularDrag)
        .field("useGravity", &RigidBody::setUseGravity)
        .field("isKinematic", &RigidBody::setKinematic)
        .field("continuousCollision", &RigidBody::setContinuousCollision)
        .field("centerOfMass", &RigidBody::setCenterOfMass)
        .field("inertiaTensor", &RigidBody::setInertiaTensor)
        .field("inertiaTensorRotation",
               [](RigidBody& body, Vec3 eulerDegrees) { body.setInertiaTensorRotation(Quat::euler(eulerDegrees)); })
        .field("maxAngularVelocity", &RigidBody::setMaxAngularVelocity);

    auto box = registry.add<BoxCollider>("BoxCollider");
    box.field("center", &BoxCollider::setCenter).field("size", &BoxCollider::setSize);
    addColliderFields(box);

    auto sphere = registry.add<SphereCollider>("SphereCollider");
    sphere.field("center", &SphereCollider::setCenter).field("radius", &SphereCollider::setRadius);
    addColliderFields(sphere);

    auto mesh = registry.add<MeshCollider>("MeshCollider");
    mesh.field("convex", &MeshCollider::setConvex)
        .field("mesh", [](MeshCollider& collider, std::shared_ptr<Mesh> source) {
            // A null mesh resource is skipped instead of being passed on, because setMesh with
            // null would remove the shape.
            if (source) collider.setMesh(CollisionMesh::fromMesh(*source));
        });
    addColliderFields(mesh);

    registerConfigurableJoint(registry);
}

}  // namespace rcsim::platform
