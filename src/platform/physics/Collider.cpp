/*
 * Connects a collision shape to the physics world. On waking, a collider fits itself to the node's
 * mesh, finds the world and takes an id; the enable, disable and destroy hooks then hand it to
 * that world, and shapeChanged() reports edits. Queries call syncForQuery() first and only then
 * read the shape and owner from state_, so pending edits are taken into account. Without a
 * PhysicsWorld the hooks do nothing and the queries return empty results.
 */
#include "platform/physics/Collider.h"

#include "platform/io/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/Access.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/ColliderGeometry.h"
#include "platform/physics/internal/RayCallback.h"
#include "platform/physics/internal/WorldState.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Engine.h"

#include <cmath>

namespace rcsim::platform {

using detail::Access;

namespace {

/// m a convex shape's ray test starts behind the ray's origin, beyond twice the shape's margin.
constexpr float kRayBackUpDistance = 0.05f;

}  // namespace

Collider::Collider(ColliderKind kind) : kind_(kind), state_(std::make_unique<detail::ColliderState>()) {}

// The copy gets a fresh state and no world_, so it registers under its own id in its own awake();
// warned_ starts again too.
Collider::Collider(const Collider& other)
    : Component(other),
      kind_(other.kind_),
      trigger_(other.trigger_),
      material_(other.material_),
      state_(std::make_unique<detail::ColliderState>()) {}

Collider::~Collider() = default;

void Collider::awake() {
    // The fit runs before world_ is set, so the setters it calls only mark shapeDirty instead of
    // notifying the world of a collider that has no id yet.
    if (const MeshFilter* filter = node().getComponent<MeshFilter>(); filter != nullptr) {
        const Mesh* mesh = filter->sharedMesh().get();
        if (mesh != nullptr && mesh->vertexCount() > 0) fitToMesh(*mesh);
    }
    world_ = engine().module<PhysicsWorld>();
    if (world_ == nullptr) {
        Log::error("Collider on '" + node().name() + "': the engine has no PhysicsWorld; it does nothing");
        return;
    }
    state_->id = world_->state_->nextColliderId++;
}

void Collider::onEnable() {
    if (world_ != nullptr) world_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_ != nullptr) world_->removeCollider(*this);
}

void Collider::onDestroy() {
    if (world_ != nullptr) world_->forgetCollider(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& material) {
    // Going through PhysicsMaterialData lets fromData() check values set in code; the node's name
    // serves as the material's name.
    PhysicsMaterialData data;
    data.name = node().name();
    data.dynamicFriction = material.dynamicFriction;
    data.staticFriction = material.staticFriction;
    data.bounciness = material.bounciness;
    data.frictionCombine = material.frictionCombine;
    data.bounceCombine = material.bounceCombine;
    material_ = PhysicsMaterial::fromData(data);
}

RigidBody* Collider::attachedRigidBody() const {
    if (world_ == nullptr) return nullptr;
    world_->syncForQuery();
    return state_->pending ? Access::ownerByTree(*this) : state_->owner;
}

Bounds Collider::bounds() const {
    if (world_ == nullptr) return {};
    world_->syncForQuery();
    btTransform transform;
    if (!detail::ColliderGeometry::worldTransform(*this, transform)) return {};
    btVector3 min;
    btVector3 max;
    state_->shape->getAabb(transform, min, max);
    return Bounds::fromMinMax(detail::toVec3(min), detail::toVec3(max));
}

std::optional<RaycastHit> Collider::raycast(const Ray& ray, float maxDistance) const {
    if (world_ == nullptr) return std::nullopt;
    // Only NaN is refused for maxDistance, because infinity is a valid request for an unlimited
    // ray.
    if (!mathf::isFinite(ray.origin()) || !mathf::isFinite(ray.direction()) || std::isnan(maxDistance)) {
        Log::warning("Collider::raycast with non-finite input finds nothing");
        return std::nullopt;
    }
    if (ray.direction().sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
    world_->syncForQuery();
    btTransform transform;
    if (!detail::ColliderGeometry::worldTransform(*this, transform)) return std::nullopt;
    float length = maxDistance;
    if (!std::isfinite(length)) {
        // Unlimited: just past the far side of the shape's box.
        btVector3 min;
        btVector3 max;
        state_->shape->getAabb(transform, min, max);
        // The distance to the box's centre plus its whole diagonal reaches past every corner. For
        // a 2 m cube centred 10 m away this gives 10 + 3.46 + 1 = 14.46 m, while the farthest
        // corner is at most 11.73 m off. The length must be finite because the hit fraction is
        // scaled by it.
        length = (detail::toBt(ray.origin()) - (min + max) * 0.5f).length() + (max - min).length() + 1.0f;
    }
    const btVector3 from = detail::toBt(ray.origin());
    const btVector3 direction = detail::toBt(ray.direction());
    // Bullet's convex ray test misses a surface when the ray starts within the shape's margin of it, so a
    // convex shape is cast from further back; a convex shape is met once, and a meeting behind the origin
    // (origin inside, or the shape behind it) is no hit.
    const float backUp =
        kind_ == ColliderKind::TriangleMesh ? 0.0f : 2.0f * state_->shape->getMargin() + kRayBackUpDistance;
    const btVector3 start = from - direction * backUp;
    const btVector3 to = from + direction * length;
    auto& self = const_cast<Collider&>(*this);  // the hit's handle refers to this collider
    detail::RayCallback callback(from, PhysicsWorld::kAllLayers, &self);
    const btCollisionObject* object =
        state_->owner != nullptr ? static_cast<const btCollisionObject*>(Access::state(*state_->owner).body.get())
                                 : state_->staticObject.get();
    // Tests this one object directly instead of searching the world, so its shape and transform
    // have to be passed in.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), start),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(object), state_->shape.get(), transform, callback);
    if (callback.collider() == nullptr) return std::nullopt;
    // The fraction covers the whole cast, including the stretch behind the origin. With length 10
    // and backUp 0.13, a fraction of 0.5 gives 0.5 * 10.13 - 0.13 = 4.935 m, while 0.01 gives
    // about -0.03 m, a meeting behind the origin.
    const float distance = callback.m_closestHitFraction * (length + backUp) - backUp;
    if (distance < 0.0f) return std::nullopt;
    RaycastHit hit;
    hit.distance = distance;
    hit.point = ray.point(hit.distance);
    hit.normal = detail::toVec3(callback.normal());
    hit.collider = Handle<Collider>(self);
    hit.node = Handle<Node>(node());
    hit.body = Handle<RigidBody>(state_->owner);
    return hit;
}

// Before awake() there is no world to tell, so the edit is only remembered in shapeDirty.
void Collider::shapeChanged() {
    if (world_ != nullptr)
        world_->colliderChanged(*this);
    else
        state_->shapeDirty = true;
}

// One flag covers all messages, so after a refused centre a refused size is silent.
void Collider::warnOnce(const char* what) {
    if (!warned_) Log::warning(std::string("Collider on '") + node().name() + "': " + what + " (logged once)");
    warned_ = true;
}

void Collider::setKind(ColliderKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    shapeChanged();
}

}  // namespace rcsim::platform
