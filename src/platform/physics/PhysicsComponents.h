#pragma once
// Registers the physics component types and the fields content may set
// (every type also has "enabled"):
//   RigidBody       mass, drag, angularDrag, useGravity, isKinematic, continuousCollision, centerOfMass,
//                   inertiaTensor, maxAngularVelocity
//   BoxCollider     center, size, isTrigger, material (a .physmat resource)
//   SphereCollider  center, radius, isTrigger, material
//   MeshCollider    mesh (an .obj resource, all sub-meshes), convex, isTrigger, material

namespace rcsim::platform {

class ComponentRegistry;

void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace rcsim::platform
