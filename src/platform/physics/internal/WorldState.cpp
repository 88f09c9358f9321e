/*
 * Sets up the Bullet world and decides, point by point, which contacts the solver gets to see.
 * SimulationWorld calls beforeSolve() in each constraint solve; it walks the manifolds and hands
 * every point to readPoint(). That finds the two colliders, asks collides(), reports to the
 * contact tracker, and then either removes the point or gives it friction and restitution. The
 * layer masks and the sorted list of ignored pairs steer the filtering.
 */
#include "platform/physics/internal/WorldState.h"

#include "platform/physics/internal/Access.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace rcsim::platform::detail {

namespace {

/// Below this tangential speed (m/s) a contact counts as sticking and uses static friction.
constexpr float kStickingSpeed = 0.05f;

// Puts the smaller id in the high half, so the order of the arguments does not matter: (7, 3) and
// (3, 7) both give 3·2³² + 7.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

btVector3 linearVelocity(const Collider& collider) {
    const RigidBody* owner = Access::state(collider).owner;
    return owner != nullptr ? Access::state(*owner).body->getLinearVelocity() : btVector3(0, 0, 0);
}

// Adds the part that spin contributes at this point, which linearVelocity() leaves out. Bullet
// wants the point relative to the centre of mass, hence the subtraction.
btVector3 pointVelocity(const Collider& collider, const btVector3& point) {
    const RigidBody* owner = Access::state(collider).owner;
    if (owner == nullptr) return {0, 0, 0};
    const btRigidBody& body = *Access::state(*owner).body;
    return body.getVelocityInLocalPoint(point - body.getCenterOfMassPosition());
}

}  // namespace

// The world receives this object while it is still being constructed; that works because
// SimulationWorld's constructor only stores the reference.
WorldState::WorldState() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration, *this) {
    layerMasks.fill(0xffffffffu);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Bullet then refreshes bounds only for active objects, so whoever moves an inactive one must
    // update its bounds.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Contacts closing more slowly than 2 m/s do not bounce, which lets bodies come to rest.
    world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
}

WorldState::~WorldState() = default;

Collider* WorldState::colliderOf(const btCollisionObject* object, int index) {
    // The user index tells what type the user pointer has, so the two must be set together or the
    // cast is wrong.
    if (object->getUserIndex() == kStaticObject) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject) return nullptr;
    const BodyState& body = Access::state(*static_cast<RigidBody*>(object->getUserPointer()));
    if (index < 0 || static_cast<std::size_t>(index) >= body.compoundChildren.size()) return nullptr;
    return body.compoundChildren[static_cast<std::size_t>(index)];
}

bool WorldState::collides(const Collider& a, const Collider& b) const {
    const int layerA = a.node().layer();
    const int layerB = b.node().layer();
    // Only row a is read, so the masks must be symmetric for both argument orders to agree. Layers
    // must be 0..31, for the array as well as the shift.
    if ((layerMasks[static_cast<std::size_t>(layerA)] & (std::uint32_t{1} << layerB)) == 0) return false;
    if (ignoredPairs.empty()) return true;
    // The binary search relies on ignoredPairs staying sorted after every change.
    return !std::binary_search(ignoredPairs.begin(), ignoredPairs.end(),
                               pairKey(Access::state(a).id, Access::state(b).id));
}

void WorldState::beforeSolve(btDispatcher& manifolds) {
    const int count = manifolds.getNumManifolds();
    for (int m = 0; m < count; ++m) {
        btPersistentManifold& manifold = *manifolds.getManifoldByIndexInternal(m);
        // Backwards: removing a point moves the last one into its place.
        for (int i = manifold.getNumContacts() - 1; i >= 0; --i) readPoint(manifold, i);
    }
}

void WorldState::readPoint(btPersistentManifold& manifold, int index) {
    btManifoldPoint& point = manifold.getContactPoint(index);
    Collider* a = colliderOf(manifold.getBody0(), point.m_index0);
    Collider* b = colliderOf(manifold.getBody1(), point.m_index1);
    // Decided for each point, since the children of one compound can sit on nodes with different
    // layers.
    if (a == nullptr || b == nullptr || !collides(*a, *b)) {
        manifold.removeContactPoint(index);
        return;
    }
    const bool trigger = a->isTrigger() || b->isTrigger();
    const btVector3 onA = point.getPositionWorldOnA();
    const btVector3 onB = point.getPositionWorldOnB();
    const btVector3 middle = (onA + onB) * 0.5f;
    // Velocity of b relative to a at the contact itself. For a wheel rolling without slip, spin
    // cancels the travel here and static friction applies.
    const btVector3 relative = pointVelocity(*b, middle) - pointVelocity(*a, middle);
    // Bullet also keeps points with a small gap. At a distance of +0.001 m a solid pair is still
    // reported, but a trigger pair is not, as it needs real overlap.
    if (!trigger || point.getDistance() < 0.0f) {
        // Bullet's normal points from B towards A: from the other side towards a.
        const ContactPoint seenFromA{toVec3(middle), toVec3(point.m_normalWorldOnB), point.getDistance(), a, b};
        contacts.add(*a, *b, trigger, seenFromA, toVec3(linearVelocity(*b) - linearVelocity(*a)));
    }
    if (trigger) {
        manifold.removeContactPoint(index);
        return;
    }
    const PhysicsMaterial& ma = a->material();
    const PhysicsMaterial& mb = b->material();
    // Takes out the normal part: (3, −2, 0) against the normal (0, 1, 0) leaves (3, 0, 0), so 3
    // m/s of sliding and dynamic friction.
    const btVector3 tangential = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
    const bool sticking = tangential.length2() < kStickingSpeed * kStickingSpeed;
    point.m_combinedFriction =
        sticking
            ? PhysicsMaterial::combine(ma.staticFriction, ma.frictionCombine, mb.staticFriction, mb.frictionCombine)
            : PhysicsMaterial::combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
    point.m_combinedRestitution =
        PhysicsMaterial::combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
}

}  // namespace rcsim::platform::detail
