#pragma once
// Registers the physics component types and the fields content may set
// (every type also has "enabled"):
//   RigidBody       mass, drag, angularDrag, useGravity, isKinematic, continuousCollision, centerOfMass,
//                   inertiaTensor, inertiaTensorRotation (Euler degrees [x, y, z]), maxAngularVelocity
//   BoxCollider     center, size, isTrigger, material (a .physmat resource)
//   SphereCollider  center, radius, isTrigger, material
//   MeshCollider    mesh (an .obj resource, all sub-meshes), convex, isTrigger, material
//   ConfigurableJoint  connectedBody (a body reference; unset: the world), anchor, axis, secondaryAxis,
//                   xMotion, yMotion, zMotion, angularXMotion, angularYMotion, angularZMotion ("Locked",
//                   "Limited" or "Free"), linearLimit, targetPosition, yDrive ([spring, damper, maximum force])
// A box or sphere without center/size/radius on a node with a mesh fits the mesh's bounds; a mesh collider
// without a mesh takes the node's.

namespace rcsim::platform {

class ComponentRegistry;

void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace rcsim::platform
