/*
 * Mirrors bodies, colliders and joints of the scene into a Bullet world and writes simulated poses
 * back to the nodes. Changes that need a rebuild are recorded as dirty flags and lists in the
 * shared WorldState, and syncTransforms works them off in a fixed order: poses, owners, shapes,
 * mass, joints. A step syncs, adds drives and forces to the velocities, lets Bullet move the
 * bodies, writes back and delivers contacts. A placed collider is a child of its body's compound
 * or a static object. Bullet bodies sit at the centre of mass; the principal transform converts
 * from the node frame.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/io/Log.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/internal/Access.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/MassCalculator.h"
#include "platform/physics/internal/RayCallback.h"
#include "platform/physics/internal/RayWalk.h"
#include "platform/physics/internal/ShapeBuilder.h"
#include "platform/physics/internal/WorldState.h"
#include "platform/scene/Engine.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace rcsim::platform {

using detail::Access;
using detail::BodyState;
using detail::ColliderState;
using detail::JointState;
using detail::toBt;
using detail::toQuat;
using detail::toVec3;

namespace {

btTransform nodePose(const Node& node) {
    return toBt(node.position(), node.rotation());
}

btVector3 absScale(const Vec3& scale) {
    return {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
}

// A root has depth 0. The bodies are sorted by this number so that a parent's pose is written
// before its children's.
int depthOf(const Node& node) {
    int depth = 0;
    for (const Node* up = node.parent(); up != nullptr; up = up->parent()) ++depth;
    return depth;
}

/// The collider's shape frame and |scale|: in its owner's (unscaled) node frame, or in the world.
void colliderFrame(const Collider& collider, const Node* ownerNode, btTransform& pose, btVector3& scale) {
    Mat4 matrix;
    if (ownerNode != nullptr) {
        // Product of the local poses up to the owner, exact as long as none of them changes.
        for (const Node* node = &collider.node(); node != nullptr && node != ownerNode; node = node->parent())
            matrix = Mat4::trs(node->localPosition(), node->localRotation(), node->localScale()) * matrix;
        // The owner's scale is not part of its Bullet pose, so it is folded into the offset here.
        // With an owner scaled by 2, a child at local (1, 0, 0) lands at (2, 0, 0).
        const btVector3 ownerScale = absScale(ownerNode->lossyScale());
        matrix = Mat4::trs(Vec3::zero(), Quat::identity(), toVec3(ownerScale)) * matrix;
    } else {
        matrix = collider.node().localToWorldMatrix();
    }
    pose = toBt(matrix.transformPoint(detail::ShapeBuilder::shapeOrigin(collider)), matrix.rotation());
    scale = absScale(matrix.lossyScale());
}

// The smaller id goes into the upper 32 bits, so both orders give one key: (3, 7) and (7, 3) are
// both 3 * 2^32 + 7 = 12884901895.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

/// Static objects rebuilt in one sync from which the broadphase trees are rebuilt balanced.
constexpr std::size_t kRebalanceCount = 64;
/// m a world ray cast starts behind its origin: beyond twice the largest collision margin of a shape.
constexpr float kRayBackUp = 0.25f;

bool validLayer(int layer) {
    return layer >= 0 && layer < Node::kLayerCount;
}

// Takes children from the end, so no remaining child changes its index. The childIndex of the
// colliders is left as it was, hence a body emptied this way has to be marked dirty or have its
// indices reset before anything uses them.
void clearCompound(BodyState& body) {
    while (body.compound->getNumChildShapes() > 0)
        body.compound->removeChildShapeByIndex(body.compound->getNumChildShapes() - 1);
    body.compoundChildren.clear();
}

/// m the centre of mass (the compound's origin) lies inside its deepest convex child; 0 outside them all.
float centreDepth(const btCompoundShape& compound) {
    constexpr float kProbeRadius = 1e-3f;  ///< m, the point is probed as a sphere this small
    float deepest = 0.0f;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound.getChildShape(i);
        // SignedDistance takes convex shapes only, which the cast below relies on.
        if (!child->isConvex()) continue;
        btGjkEpaSolver2::sResults result;
        const float distance =
            btGjkEpaSolver2::SignedDistance(btVector3(0, 0, 0), kProbeRadius, static_cast<const btConvexShape*>(child),
                                            compound.getChildTransform(i), result);
        // A failed query gives no finite distance and is ignored. For a centre 0.2 m inside, the
        // probe's distance is -0.201, and taking off its radius of 0.001 leaves 0.2.
        if (std::isfinite(distance)) deepest = std::max(deepest, -distance - kProbeRadius);
    }
    return deepest;
}

// Bullet has no common setFrames on its constraint base class, so the type tag picks the cast. A
// constraint of another type keeps the frames it was built with.
void setJointFrames(btTypedConstraint& constraint, const btTransform& frameA, const btTransform& frameB) {
    switch (constraint.getConstraintType()) {
        case HINGE_CONSTRAINT_TYPE:
            static_cast<btHingeConstraint&>(constraint).setFrames(frameA, frameB);
            break;
        case D6_SPRING_2_CONSTRAINT_TYPE:
            static_cast<btGeneric6DofSpring2Constraint&>(constraint).setFrames(frameA, frameB);
            break;
        default:
            break;
    }
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : EngineModule(engine), state_(std::make_unique<detail::WorldState>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components unregister in onDisable; whatever is left (a module destroyed before its scene) goes now.
    detail::WorldState& world = *state_;
    // Constraints go first because they refer to the bodies. Each is taken out of the world before
    // reset destroys it, as the world holds only a plain pointer to it.
    for (Joint* joint : world.joints) {
        JointState& js = Access::state(*joint);
        if (js.constraint != nullptr) world.world.removeConstraint(js.constraint.get());
        js.constraint.reset();
    }
    for (RigidBody* body : world.bodies) {
        BodyState& bs = Access::state(*body);
        if (bs.inWorld) world.world.removeRigidBody(bs.body.get());
        bs.inWorld = false;
    }
    for (Collider* collider : world.staticColliders) {
        ColliderState& cs = Access::state(*collider);
        // A null broadphase handle means the object is not in the world at present, as after its
        // shape became null. The same test is used wherever a static object is removed.
        if (cs.staticObject != nullptr && cs.staticObject->getBroadphaseHandle() != nullptr)
            world.world.removeCollisionObject(cs.staticObject.get());
    }
}

// --- settings --------------------------------------------------------------------------------

Vec3 PhysicsWorld::gravity() const {
    return toVec3(state_->world.getGravity());
}

bool PhysicsWorld::setGravity(const Vec3& gravity) {
    if (!mathf::isFinite(gravity)) {
        Log::warning("PhysicsWorld: non-finite gravity refused");
        return false;
    }
    state_->world.setGravity(toBt(gravity));
    // A sleeping body would not notice the change: applyDragAndForces leaves inactive bodies
    // without forces alone, so they would hang in the air after gravity turned.
    for (RigidBody* body : state_->bodies) Access::state(*body).body->activate();
    return true;
}

float PhysicsWorld::bounceThreshold() const {
    return state_->world.getSolverInfo().m_restitutionVelocityThreshold;
}

void PhysicsWorld::setBounceThreshold(float speed) {
    // Written as a negated condition so that NaN is refused together with negative and infinite
    // speeds.
    if (!(std::isfinite(speed) && speed >= 0.0f)) {
        Log::warning("PhysicsWorld: bounce threshold must be >= 0 and finite");
        return;
    }
    state_->world.getSolverInfo().m_restitutionVelocityThreshold = speed;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    const std::uint64_t key = pairKey(Access::state(a).id, Access::state(b).id);
    auto& pairs = state_->ignoredPairs;
    // The list is kept sorted and free of duplicates. Inserting at the lower bound preserves that,
    // and isIgnoringCollision depends on it for its binary search. Repeating a call with the same
    // flag changes nothing.
    const auto at = std::lower_bound(pairs.begin(), pairs.end(), key);
    const bool present = at != pairs.end() && *at == key;
    if (ignore && !present) pairs.insert(at, key);
    if (!ignore && present) pairs.erase(at);
}

bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
    const auto& pairs = state_->ignoredPairs;
    return std::binary_search(pairs.begin(), pairs.end(), pairKey(Access::state(a).id, Access::state(b).id));
}

void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!validLayer(layerA) || !validLayer(layerB)) {
        Log::warning("PhysicsWorld: ignoreLayerCollision needs layers 0-31");
        return;
    }
    auto& masks = state_->layerMasks;
    const auto a = static_cast<std::size_t>(layerA);
    const auto b = static_cast<std::size_t>(layerB);
    // Both directions are changed together, which lets isIgnoringLayerCollision read just one
    // mask. Ignoring layers 3 and 5 clears bit 5 in mask 3 and bit 3 in mask 5.
    if (ignore) {
        masks[a] &= ~(std::uint32_t{1} << layerB);
        masks[b] &= ~(std::uint32_t{1} << layerA);
    } else {
        masks[a] |= std::uint32_t{1} << layerB;
        masks[b] |= std::uint32_t{1} << layerA;
    }
}

bool PhysicsWorld::isIgnoringLayerCollision(int layerA, int layerB) const {
    if (!validLayer(layerA) || !validLayer(layerB)) return false;
    return (state_->layerMasks[static_cast<std::size_t>(layerA)] & (std::uint32_t{1} << layerB)) == 0;
}

// --- registration ----------------------------------------------------------------------------

void PhysicsWorld::markPending(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    // Set even when the collider is queued already, because the static tree list may have been
    // renewed in thought only by that earlier call; it also makes the next sync check every static
    // collider.
    state_->treesStale = true;
    if (cs.pending) return;
    cs.pending = true;
    state_->pendingColliders.push_back(&collider);
}

// The flag mirrors membership in dirtyBodies, so a body is queued once however many changes
// arrive. rebuildBody and removeBody clear it; clearing it elsewhere would allow a second entry.
void PhysicsWorld::markBodyDirty(RigidBody& body) {
    BodyState& bs = Access::state(body);
    if (bs.structureDirty) return;
    bs.structureDirty = true;
    state_->dirtyBodies.push_back(&body);
}

void PhysicsWorld::markStaticDirty(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    if (cs.staticDirty) return;
    cs.staticDirty = true;
    state_->dirtyStatics.push_back(&collider);
}

// Queues the registered colliders in the body's sub-tree so that resolveOwner can hand them over,
// whether they were static before or belonged to a body further up.
void PhysicsWorld::claimColliders(Node& node, const RigidBody& body) {
    if (&node != &body.node()) {
        const RigidBody* other = node.getComponent<RigidBody>();
        // The whole branch is skipped, not just this node, since colliders below it belong to the
        // nearer body. An unregistered body does not count and the walk goes on through it.
        if (other != nullptr && Access::state(*other).registered) return;  // its own body keeps these
    }
    for (Collider* collider : node.getComponents<Collider>())
        if (Access::state(*collider).registered) markPending(*collider);
    for (std::size_t i = 0; i < node.childCount(); ++i) claimColliders(*node.child(i), body);
}

void PhysicsWorld::addBody(RigidBody& body) {
    BodyState& bs = Access::state(body);
    bs.registered = true;
    // These two flags decide whether the body may inherit motion: it can take a donor only while
    // it is fresh and no velocity was set on it. The first writeBackPoses ends the fresh state.
    bs.fresh = true;
    bs.velocitySet = false;
    bs.massDirty = true;
    state_->massDirty = true;
    state_->bodies.push_back(&body);
    // Needed even for a body without colliders, as rebuildBody is what puts it into the Bullet
    // world.
    markBodyDirty(body);
    claimColliders(body.node(), body);
    // A joint may have been registered before its bodies and failed to build, or lost its
    // constraint with an earlier removal. Marking it gives it another try once the body is in the
    // world.
    for (Joint* joint : state_->joints)
        if (&joint->node() == &body.node() || joint->connectedBody() == &body) jointChanged(*joint);
}

void PhysicsWorld::removeBody(RigidBody& body) {
    BodyState& bs = Access::state(body);
    if (!bs.registered) return;
    // Comes before the body leaves the world, so that no constraint is left referring to it.
    detachJointsOf(body);
    // The children lose their owner at once and are queued again. At the next sync they may find a
    // body further up or become static. Clearing placed makes resolveOwner place them anew even if
    // the owner it finds is null.
    for (Collider* collider : bs.children) {
        ColliderState& cs = Access::state(*collider);
        cs.owner = nullptr;
        cs.childIndex = -1;
        cs.placed = false;
        if (cs.registered) markPending(*collider);
    }
    bs.children.clear();
    clearCompound(bs);
    if (bs.inWorld) state_->world.removeRigidBody(bs.body.get());
    bs.inWorld = false;
    bs.registered = false;
    bs.structureDirty = false;
    // Both lists hold plain pointers, so the body has to vanish from them before it may be
    // destroyed.
    std::erase(state_->bodies, &body);
    std::erase(state_->dirtyBodies, &body);
}

void PhysicsWorld::addCollider(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    cs.registered = true;
    cs.shapeDirty = true;
    markPending(collider);
}

void PhysicsWorld::removeCollider(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    if (!cs.registered) return;
    // Contacts are ended while the collider is still registered and placed, before unplace drops
    // its owner.
    state_->contacts.endCollider(engine(), collider);
    state_->treesStale = true;
    unplace(collider);
    cs.registered = false;
    // The flags tell whether the lists contain the collider, which saves a search through them in
    // the usual case.
    if (cs.pending) std::erase(state_->pendingColliders, &collider);
    if (cs.staticDirty) std::erase(state_->dirtyStatics, &collider);
    cs.pending = false;
    cs.staticDirty = false;
}

// Drops each pair with this id in either half of the key. removeCollider leaves the pairs alone,
// so a collider that is taken out and added again keeps its ignored partners.
void PhysicsWorld::forgetCollider(Collider& collider) {
    const std::uint32_t id = Access::state(collider).id;
    std::erase_if(state_->ignoredPairs, [id](std::uint64_t key) {
        return static_cast<std::uint32_t>(key >> 32) == id || static_cast<std::uint32_t>(key) == id;
    });
}

void PhysicsWorld::unplace(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    if (cs.owner != nullptr) {
        // The other children vanish from the compound as well and come back with the rebuild.
        // Until then structureDirty keeps syncBodyPose from using their outdated child indices.
        BodyState& bs = Access::state(*cs.owner);
        std::erase(bs.children, &collider);
        // Until the rebuild, Bullet must not see the shape (it may be about to die).
        clearCompound(bs);
        markBodyDirty(*cs.owner);
    } else if (cs.placed) {
        if (cs.staticObject != nullptr && cs.staticObject->getBroadphaseHandle() != nullptr)
            state_->world.removeCollisionObject(cs.staticObject.get());
        std::erase(state_->staticColliders, &collider);
    }
    cs.owner = nullptr;
    cs.childIndex = -1;
    cs.placed = false;
}

void PhysicsWorld::colliderChanged(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    // Recorded even while the collider is not placed, so that the shape is built afresh when it
    // is. A placed one also queues whichever object carries its shape.
    cs.shapeDirty = true;
    if (!cs.registered || !cs.placed) return;
    if (cs.owner != nullptr)
        markBodyDirty(*cs.owner);
    else
        markStaticDirty(collider);
}

void PhysicsWorld::bodySettingsChanged(RigidBody& body) {
    if (Access::state(body).registered) markBodyDirty(body);
}

// Cheaper than bodySettingsChanged: the compound and the world entry stay, and only mass, centre
// and inertia are worked out again.
void PhysicsWorld::bodyMassChanged(RigidBody& body) {
    Access::state(body).massDirty = true;
    state_->massDirty = true;
}

void PhysicsWorld::addJoint(Joint& joint) {
    JointState& js = Access::state(joint);
    js.registered = true;
    state_->joints.push_back(&joint);
    jointChanged(joint);
}

void PhysicsWorld::removeJoint(Joint& joint) {
    JointState& js = Access::state(joint);
    if (js.constraint != nullptr) state_->world.removeConstraint(js.constraint.get());
    // The order matters: the world must let go of the constraint before this destroys it.
    js.constraint.reset();
    js.body = nullptr;
    js.connected = nullptr;
    js.registered = false;
    std::erase(state_->joints, &joint);
}

void PhysicsWorld::jointChanged(Joint& joint) {
    JointState& js = Access::state(joint);
    if (!js.registered) return;
    // Nothing is built here. The constraint is made at the next sync, when the bodies have their
    // final poses and centres of mass.
    js.dirty = true;
    state_->jointsDirty = true;
}

void PhysicsWorld::detachJointsOf(RigidBody& body) {
    for (Joint* joint : state_->joints) {
        JointState& js = Access::state(*joint);
        // Joints without a constraint have no link to cut. For the others either end counts, the
        // joint's own body or the connected one.
        if (js.constraint == nullptr || (js.body != &body && js.connected != &body)) continue;
        state_->world.removeConstraint(js.constraint.get());
        js.constraint.reset();
        js.body = nullptr;
        js.connected = nullptr;
        // Leaves the joint marked, so it is tried again at the next sync and once more when
        // addBody registers the body again.
        jointChanged(*joint);
    }
}

// --- bringing Bullet up to date --------------------------------------------------------------

void PhysicsWorld::syncTransforms() {
    detail::WorldState& world = *state_;
    if (!needsSync()) return;
    // Read before the loops, which may set the flag themselves. If it is set now, the tree indices
    // of the colliders may be outdated and are not used at all; if it gets set during the loops,
    // the indices still match the old list.
    const bool allStatics = world.treesStale;
    bool resort = false;
    // The |= evaluates its right side for every body; with a short-circuiting || the first depth
    // change would leave the remaining bodies unsynced.
    for (RigidBody* body : world.bodies) resort |= syncBodyPose(*body);
    for (Collider* collider : world.staticColliders)
        if (allStatics || treeMoved(Access::state(*collider).tree)) syncStaticPose(*collider);
    resolveOwners();  // after the poses: they find colliders moved to another parent
    // Follows the owner lookup, which queues the objects that gained or lost a collider.
    rebuildDirty();
    // Mass comes after the rebuilds, since it is summed from the shapes and poses they leave
    // behind, and rebuildBody marks each body it handles. It comes before the joints, whose frames
    // depend on the centre of mass found here.
    if (world.massDirty) {
        world.massDirty = false;
        for (RigidBody* body : world.bodies)
            if (Access::state(*body).massDirty) applyMassProperties(*body);
    }
    if (world.jointsDirty) rebuildJoints();
    // Parents have to precede their children for writeBackPoses: moving a parent's node carries
    // the child nodes along, and the child's own pose must then be written last.
    if (resort || !world.depthSorted) {
        std::sort(world.bodies.begin(), world.bodies.end(), [](const RigidBody* l, const RigidBody* r) {
            return Access::state(*l).depth < Access::state(*r).depth;
        });
        world.depthSorted = true;
    }
    // A stale list is made anew from the colliders as they are now; otherwise the same roots stay
    // and only their versions are noted.
    if (world.treesStale)
        listStaticTrees();
    else
        refreshStaticTrees();
}

void PhysicsWorld::syncForQuery() {
    // Inside a fixed step the world stays as the last step left it: nothing moves or is rebuilt mid-pass.
    if (!engine().time().inFixedStep()) syncTransforms();
}

// A test without side effects that lets repeated queries skip the sync. The flags are checked
// first, then each body, then the static trees.
bool PhysicsWorld::needsSync() const {
    const detail::WorldState& world = *state_;
    if (world.treesStale || world.massDirty || world.jointsDirty || !world.depthSorted ||
        !world.pendingColliders.empty() || !world.dirtyBodies.empty() || !world.dirtyStatics.empty())
        return true;
    for (const RigidBody* body : world.bodies) {
        const BodyState& bs = Access::state(*body);
        if (bs.chain.changed() || body->node().transformVersion() != bs.subtreeVersion) return true;
    }
    // When the engine's epoch is the one noted at the last refresh, the tree roots need no look at
    // all. A different epoch may come from moving bodies alone, so the roots are compared before a
    // sync is asked for.
    if (engine().transformEpoch() == world.treesEpoch) return false;
    for (const detail::StaticTree& tree : world.staticTrees)
        if (tree.root->transformVersion() != tree.version) return true;
    return false;
}

// The index is valid only while the list it was taken from stands, so callers must not ask while
// the list is stale.
bool PhysicsWorld::treeMoved(std::uint32_t tree) const {
    const detail::StaticTree& entry = state_->staticTrees[tree];
    return entry.root->transformVersion() != entry.version;
}

void PhysicsWorld::listStaticTrees() {
    detail::WorldState& world = *state_;
    world.staticTrees.clear();
    world.treeIndex.clear();
    // Groups the static colliders by root node, so that one version number tells whether anything
    // in a tree moved. Three colliders, two under one root and the third under another, give two
    // entries and the indices 0, 0 and 1.
    for (Collider* collider : world.staticColliders) {
        const Node& root = collider->node().root();
        const auto [entry, added] =
            world.treeIndex.try_emplace(&root, static_cast<std::uint32_t>(world.staticTrees.size()));
        if (added) world.staticTrees.push_back({&root, root.transformVersion()});
        Access::state(*collider).tree = entry->second;
    }
    world.treesStale = false;
    world.treesEpoch = engine().transformEpoch();
}

void PhysicsWorld::refreshStaticTrees() {
    for (detail::StaticTree& tree : state_->staticTrees) tree.version = tree.root->transformVersion();
    state_->treesEpoch = engine().transformEpoch();
}

void PhysicsWorld::onNodeDestroyed(Node& node) {
    // A root listed for static colliders that were moved away since: the list must not outlive it.
    detail::WorldState& world = *state_;
    // A stale list is rebuilt before any of its roots is read again, so there is nothing to search
    // for.
    if (world.treesStale) return;
    for (const detail::StaticTree& tree : world.staticTrees)
        if (tree.root == &node) world.treesStale = true;
}

// Sets the body's flag and the world's together. The world's flag alone makes syncTransforms go
// through the bodies, and without the body's own flag that pass would skip it.
void PhysicsWorld::markMassDirty(BodyState& body) {
    body.massDirty = true;
    state_->massDirty = true;
}

void PhysicsWorld::resolveOwners() {
    auto& pending = state_->pendingColliders;
    // By index: resolving never adds to the list.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Collider& collider = *pending[i];
        ColliderState& cs = Access::state(collider);
        cs.pending = false;
        if (cs.registered) resolveOwner(collider);
    }
    pending.clear();
}

// Moves a collider to the body its node now hangs under, or to the static colliders if there is
// none.
void PhysicsWorld::resolveOwner(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    RigidBody* owner = Access::ownerByTree(collider);
    if (!(cs.placed && owner == cs.owner)) {
        // Saved before unplace, which sets the owner to null; the donor test below needs it.
        RigidBody* previous = cs.owner;
        unplace(collider);
        cs.owner = owner;
        cs.placed = true;
        if (owner != nullptr) {
            BodyState& bs = Access::state(*owner);
            bs.children.push_back(&collider);
            // A part breaking off flies on with the motion it had.
            if (previous != nullptr && bs.fresh && !bs.velocitySet && !bs.donor) bs.donor = Handle<RigidBody>(previous);
        } else {
            state_->staticColliders.push_back(&collider);
        }
    }
    // Queued even when the owner stayed the same. The collider may have been moved to another
    // parent under the same body, and the rebuild is what captures its new chain of nodes and its
    // pose.
    if (owner != nullptr)
        markBodyDirty(*owner);
    else
        markStaticDirty(collider);
}

// Carries changes made to nodes since the last sync into Bullet. The body's own pose is handled
// first, then its colliders relative to it. Returns true when the body's depth in the tree changed
// and the list must be sorted again.
bool PhysicsWorld::syncBodyPose(RigidBody& body) {
    BodyState& bs = Access::state(body);
    Node& node = body.node();
    bool forced = false;
    bool resort = false;
    if (bs.chain.change() != detail::PoseChain::Change::None) {
        bs.chain.capture(node, nullptr);
        const btVector3 scale = absScale(node.lossyScale());
        // Compared exactly. The scale is part of each child's frame, so a new one forces all
        // children to be placed again even if none of their own chains changed.
        if (scale != bs.nodeScale) {
            bs.nodeScale = scale;
            forced = true;
        }
        const int depth = depthOf(node);
        resort = depth != bs.depth;
        bs.depth = depth;
        const btTransform pose = nodePose(node) * bs.principal;
        if (body.isKinematic()) {
            bs.body->setWorldTransform(pose);  // Bullet derives the kinematic velocity from the move
        } else {
            // Sets the body at the new place without giving it any velocity for the jump, unlike
            // the kinematic case, and wakes it so that it can react to what it meets there.
            bs.body->setCenterOfMassTransform(pose);
            bs.body->activate(true);
        }
        if (bs.inWorld) state_->world.updateSingleAabb(bs.body.get());
    }
    if (bs.structureDirty) return resort;  // the rebuild places every child anyway
    // The node's version covers its whole sub-tree: unchanged, no child moved relative to the body.
    if (!forced && node.transformVersion() == bs.subtreeVersion) return resort;
    bs.subtreeVersion = node.transformVersion();
    bool moved = false;
    const btTransform toBody = bs.principal.inverse();
    for (Collider* collider : bs.children) {
        ColliderState& cs = Access::state(*collider);
        const detail::PoseChain::Change change = cs.chain.change();
        if (change == detail::PoseChain::Change::Reparented) {
            markPending(*collider);  // it may belong to another body now, or to none
            continue;
        }
        // Children that stayed put are skipped, unless a new body scale altered their offsets too.
        if (!forced && change == detail::PoseChain::Change::None) continue;
        cs.chain.capture(collider->node(), &node);
        btVector3 scale;
        colliderFrame(*collider, &node, cs.pose, scale);
        // The shape is built for one scale and cannot be stretched in place, so this takes a
        // rebuild where a mere move needs only a new child transform.
        if (scale != cs.builtScale) {
            cs.shapeDirty = true;
            markBodyDirty(body);
            return resort;
        }
        // The index is -1 for a collider left out of the compound. The false puts off the bounds,
        // which are recalculated once after the loop and not per child.
        if (cs.childIndex >= 0) bs.compound->updateChildTransform(cs.childIndex, toBody * cs.pose, false);
        moved = true;
    }
    if (moved) {
        bs.compound->recalculateLocalAabb();
        if (bs.inWorld) state_->world.updateSingleAabb(bs.body.get());
        if (!body.isKinematic()) bs.body->activate(true);
        // Moved colliders shift the mass unless centre, tensor and rotation were all set by hand.
        // One value left to be computed is enough to need the calculation.
        if (!body.explicitCenterOfMass_ || !body.explicitInertiaTensor_ || !body.explicitInertiaRotation_)
            markMassDirty(bs);
    }
    return resort;
}

// The counterpart of syncBodyPose for a collider without a body. It marks and moves but never
// changes the list of static colliders, which syncTransforms is walking through.
void PhysicsWorld::syncStaticPose(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    const detail::PoseChain::Change change = cs.chain.change();
    if (change == detail::PoseChain::Change::None) return;
    if (change == detail::PoseChain::Change::Reparented) {
        markPending(collider);  // under a body now, perhaps
        return;
    }
    cs.chain.capture(collider.node(), nullptr);
    btVector3 scale;
    colliderFrame(collider, nullptr, cs.pose, scale);
    if (scale != cs.builtScale) {
        cs.shapeDirty = true;
        markStaticDirty(collider);
        return;
    }
    // Without a shape the object is not in the world, and there is nothing to move. The pose is
    // stored in any case.
    if (cs.staticObject != nullptr && cs.staticObject->getBroadphaseHandle() != nullptr) {
        cs.staticObject->setWorldTransform(cs.pose);
        state_->world.updateSingleAabb(cs.staticObject.get());
    }
}

void PhysicsWorld::rebuildDirty() {
    auto& statics = state_->dirtyStatics;
    for (std::size_t i = 0; i < statics.size(); ++i) rebuildStatic(*statics[i]);
    // Many objects added one by one leave the broadphase trees unbalanced, which every ray then pays for.
    if (statics.size() >= kRebalanceCount) state_->broadphase.optimize();
    statics.clear();
    auto& bodies = state_->dirtyBodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) rebuildBody(*bodies[i]);
    bodies.clear();
}

void PhysicsWorld::rebuildStatic(Collider& collider) {
    ColliderState& cs = Access::state(collider);
    cs.staticDirty = false;
    // An entry may be outdated by now, for example when the collider went under a body after it
    // was queued.
    if (!cs.registered || !cs.placed || cs.owner != nullptr) return;
    auto& world = state_->world;
    // Taken out before the shape is rebuilt, because Bullet still points to the old one and caches
    // its bounds and pairs.
    if (cs.staticObject != nullptr && cs.staticObject->getBroadphaseHandle() != nullptr)
        world.removeCollisionObject(cs.staticObject.get());
    cs.chain.capture(collider.node(), nullptr);
    btVector3 scale;
    colliderFrame(collider, nullptr, cs.pose, scale);
    if (cs.shapeDirty || scale != cs.builtScale) detail::ShapeBuilder::build(collider, cs, scale);
    // No shape, as for a mesh collider without a mesh: the collider stays listed as static but out
    // of the world, and a later colliderChanged brings it back here.
    if (cs.shape == nullptr) return;
    if (cs.staticObject == nullptr) cs.staticObject = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *cs.staticObject;
    object.setCollisionShape(cs.shape.get());
    object.setWorldTransform(cs.pose);
    // The way back from a Bullet object to the collider.
    object.setUserPointer(&collider);
    object.setUserIndex(detail::kStaticObject);
    // A trigger is still found by collision detection but pushes nothing away.
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (collider.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    object.forceActivationState(ISLAND_SLEEPING);
}

// Puts a body together from its current colliders. The Bullet body object itself is kept, so its
// velocity survives the rebuild and joints can go on referring to it.
void PhysicsWorld::rebuildBody(RigidBody& body) {
    BodyState& bs = Access::state(body);
    bs.structureDirty = false;
    if (!bs.registered) return;
    auto& world = state_->world;
    // The body leaves the world while its shape and mass change, since Bullet files it by these
    // when it is added.
    if (bs.inWorld) world.removeRigidBody(bs.body.get());
    bs.inWorld = false;
    clearCompound(bs);
    bs.hasTrigger = false;

    Node& node = body.node();
    bs.chain.capture(node, nullptr);
    bs.subtreeVersion = node.transformVersion();
    bs.nodeScale = absScale(node.lossyScale());
    bs.depth = depthOf(node);
    state_->depthSorted = false;
    // Collider poses are kept in the node's frame, while the compound's origin is the centre of
    // mass. This takes the one into the other.
    const btTransform toBody = bs.principal.inverse();
    for (Collider* collider : bs.children) {
        ColliderState& cs = Access::state(*collider);
        // Stays -1 for a collider that is skipped below, which tells syncBodyPose to leave the
        // compound alone.
        cs.childIndex = -1;
        // Captured for skipped colliders too, so that a later move to another parent is still
        // noticed.
        cs.chain.capture(collider->node(), &node);
        if (collider->kind() == ColliderKind::TriangleMesh) {
            if (!bs.warnedConcave)
                Log::warning("PhysicsWorld: triangle-mesh collider on '" + collider->node().name() +
                             "' left out of rigid body '" + node.name() + "' (use a convex mesh)");
            bs.warnedConcave = true;
            continue;
        }
        btVector3 scale;
        colliderFrame(*collider, &node, cs.pose, scale);
        if (cs.shapeDirty || scale != cs.builtScale) detail::ShapeBuilder::build(*collider, cs, scale);
        if (cs.shape == nullptr) continue;
        // The number of children before the addition is the index of the new one. compoundChildren
        // grows along with it, so entry k there belongs to child k of the compound.
        cs.childIndex = bs.compound->getNumChildShapes();
        bs.compound->addChildShape(toBody * cs.pose, cs.shape.get());
        bs.compoundChildren.push_back(collider);
        bs.hasTrigger |= collider->isTrigger();
    }
    bs.compound->recalculateLocalAabb();

    btRigidBody& rb = *bs.body;
    rb.setCollisionShape(bs.compound.get());
    const int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(body.isKinematic() ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    applyMassNumbers(body);  // before adding: Bullet files a massless body as static
    rb.setCenterOfMassTransform(nodePose(node) * bs.principal);
    world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bs.inWorld = true;
    if (body.isKinematic()) {
        // A kinematic body must not fall asleep, or Bullet would stop following its moves.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    // Has to follow addRigidBody, which may hand the world's gravity to the body it adds.
    applyGravitySetting(body);
    applyContinuousSetting(body);
    // The mass numbers applied above come from the previous calculation. Marking the body gets
    // them recomputed for the new set of colliders later in the same sync.
    markMassDirty(bs);
}

void PhysicsWorld::applyMassNumbers(RigidBody& body) {
    btRigidBody& rb = *Access::state(body).body;
    if (body.isKinematic())
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
    else
        rb.setMassProps(body.mass_, toBt(body.inertiaTensor_));
    // Bullet caches the inverse inertia in world axes, and setMassProps does not renew it.
    rb.updateInertiaTensor();
}

void PhysicsWorld::applyGravitySetting(RigidBody& body) {
    // Gravity is integrated with the forces before drag (see applyDragAndForces), never by Bullet.
    btRigidBody& rb = *Access::state(body).body;
    rb.setFlags(BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::applyContinuousSetting(RigidBody& body) {
    BodyState& bs = Access::state(body);
    // A threshold of 0 switches the sweep off. Without child shapes there are no bounds to derive
    // one from.
    if (!body.continuousCollision() || bs.compound->getNumChildShapes() == 0) {
        bs.body->setCcdMotionThreshold(0.0f);
        return;
    }
    // The sweep moves a sphere about the centre of mass. Outside the colliders (a body that lost parts,
    // a centre of mass set by hand) it would stop the body where its colliders touch nothing, so that no
    // contact ever takes the falling speed away: no sweep then.
    const float depth = centreDepth(*bs.compound);
    if (!(depth > 0.0f)) {
        bs.body->setCcdMotionThreshold(0.0f);
        return;
    }
    btVector3 min;
    btVector3 max;
    bs.compound->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 half = (max - min) * 0.5f;
    // Half the thinnest side, at least 1 mm. Bounds of 2 x 1 x 0.4 m give a threshold of 0.2 m and
    // a sphere radius of 0.1 m, so with steps of 0.02 s the sweep starts above 10 m/s.
    const float smallest = std::max(std::min(half.x(), std::min(half.y(), half.z())), 1e-3f);
    bs.body->setCcdMotionThreshold(smallest);
    bs.body->setCcdSweptSphereRadius(smallest * 0.5f);
}

void PhysicsWorld::applyMassProperties(RigidBody& body) {
    BodyState& bs = Access::state(body);
    bs.massDirty = false;
    // Clearing the flag loses nothing, since rebuildBody marks the body again when it enters the
    // world.
    if (!bs.inWorld) return;

    detail::MassCalculator calculator;
    for (Collider* collider : bs.compoundChildren) {
        // Triggers have no part in the mass. The poses are in the node's frame, and so is the
        // resulting centre.
        if (collider->isTrigger()) continue;
        const ColliderState& cs = Access::state(*collider);
        const auto element = detail::ShapeBuilder::massElement(*collider, cs);
        calculator.add(cs.pose, element.volume, element.centroid, element.unitInertia);
    }
    const auto computed = calculator.result(
        body.mass_, body.explicitCenterOfMass_ ? std::optional<Vec3>(body.centerOfMass_) : std::nullopt);
    // Each value set by hand is kept, and the others are filled in one by one, so a fixed centre
    // can go with a computed tensor.
    if (!body.explicitCenterOfMass_) body.centerOfMass_ = computed.centerOfMass;
    if (!body.explicitInertiaTensor_) body.inertiaTensor_ = computed.inertia;
    if (!body.explicitInertiaRotation_) body.inertiaTensorRotation_ = computed.rotation;

    btRigidBody& rb = *bs.body;
    const btTransform principal = toBt(body.centerOfMass_, body.inertiaTensorRotation_.normalized());
    if (!(principal == bs.principal)) {
        // The node's pose must be recovered with the old principal transform, before it is
        // replaced. Combined with the new one it moves the body's centre while the node stays
        // where it is.
        const btTransform node = rb.getWorldTransform() * bs.principal.inverse();
        const btVector3 oldCentre = rb.getCenterOfMassPosition();
        bs.principal = principal;
        rb.setCenterOfMassTransform(node * principal);
        // Keep the motion of every point: the new centre moves as that point of the body did.
        if (!body.isKinematic())
            rb.setLinearVelocity(rb.getLinearVelocity() +
                                 rb.getAngularVelocity().cross(rb.getCenterOfMassPosition() - oldCentre));
        const btTransform toBody = principal.inverse();
        // All children are given relative to the centre, so each needs a new transform although
        // none moved relative to the node.
        for (Collider* collider : bs.compoundChildren) {
            const ColliderState& cs = Access::state(*collider);
            bs.compound->updateChildTransform(cs.childIndex, toBody * cs.pose, false);
        }
        bs.compound->recalculateLocalAabb();
        state_->world.updateSingleAabb(&rb);
        // Joint frames are relative to the centre as well; left alone they would pull the body by
        // the amount of the shift.
        updateJointFrames(body);
        applyContinuousSetting(body);  // the swept sphere sits at the new centre
    }
    applyMassNumbers(body);

    // Runs last because it needs the final centre of mass. The new body takes the velocity the
    // donor has at that point, its spin included, unless a velocity was set on it in the meantime.
    if (RigidBody* donor = bs.donor.get(); donor != nullptr && Access::state(*donor).inWorld && !bs.velocitySet) {
        const btRigidBody& from = *Access::state(*donor).body;
        rb.setLinearVelocity(
            from.getVelocityInLocalPoint(rb.getCenterOfMassPosition() - from.getCenterOfMassPosition()));
        rb.setAngularVelocity(from.getAngularVelocity());
    }
    // Dropped whether it was used or not: the motion is handed over once at most.
    bs.donor.reset();
}

void PhysicsWorld::rebuildJoints() {
    // Both flags are cleared before building. A joint that cannot be built is therefore not tried
    // at every sync, but waits until jointChanged marks it again.
    state_->jointsDirty = false;
    for (Joint* joint : state_->joints) {
        JointState& js = Access::state(*joint);
        if (!js.dirty) continue;
        js.dirty = false;
        makeConstraint(*joint);
    }
}

// Replaces the joint's constraint by a new one made from the current poses. On the early returns
// the joint is left without a constraint and with both body pointers null.
void PhysicsWorld::makeConstraint(Joint& joint) {
    JointState& js = Access::state(joint);
    auto& world = state_->world;
    if (js.constraint != nullptr) world.removeConstraint(js.constraint.get());
    js.constraint.reset();
    js.body = nullptr;
    js.connected = nullptr;

    Node& node = joint.node();
    RigidBody* own = node.getComponent<RigidBody>();
    if (own == nullptr || !Access::state(*own).inWorld) {
        if (!joint.warned_) Log::warning("Joint on '" + node.name() + "' needs a rigid body on its node");
        joint.warned_ = true;
        return;
    }
    RigidBody* connected = joint.connectedBody();
    // A connection that was set but has no body in the world leaves the joint unbuilt. Going on
    // with null would tie the body to the world instead.
    if (joint.connectedSet_ && (connected == nullptr || !Access::state(*connected).inWorld)) return;
    if (connected == own) {
        if (!joint.warned_) Log::warning("Joint on '" + node.name() + "' is connected to its own body");
        joint.warned_ = true;
        return;
    }
    // One frame in world space is expressed relative to both ends, so the poses the bodies have at
    // this moment count as the joint's undeflected position.
    const btTransform frame = toBt(node.transformPoint(joint.anchor()), node.rotation() * joint.frameRotation());
    // Both frames are kept relative to the nodes, not to the centres of mass. That way
    // updateJointFrames can derive the Bullet frames again after a centre has moved.
    js.frameInNodeB = nodePose(node).inverse() * frame;
    js.frameInNodeA = connected != nullptr ? nodePose(connected->node()).inverse() * frame : frame;
    const BodyState& ownState = Access::state(*own);
    // Without a connected body the fixed body stands in for the world, and its frame is used as
    // world space without conversion. The joint's own body is always the second one.
    btRigidBody& a = connected != nullptr ? *Access::state(*connected).body : state_->fixedBody;
    const btTransform toA =
        connected != nullptr ? Access::state(*connected).principal.inverse() : btTransform::getIdentity();
    detail::JointBuild build{a, *ownState.body, toA * js.frameInNodeA, ownState.principal.inverse() * js.frameInNodeB,
                             nullptr};
    Access::build(joint, build);
    if (build.constraint == nullptr) return;
    // Bullet's flag means the opposite, that linked bodies do not collide, hence the negation.
    world.addConstraint(build.constraint.get(), !joint.enableCollision());
    // The world holds a plain pointer, so the joint state takes over the ownership and has to
    // outlast the world's use of it.
    js.constraint = std::move(build.constraint);
    js.body = own;
    js.connected = connected;
}

void PhysicsWorld::updateJointFrames(RigidBody& body) {
    for (Joint* joint : state_->joints) {
        JointState& js = Access::state(*joint);
        if (js.constraint == nullptr || (js.body != &body && js.connected != &body)) continue;
        const btTransform toA =
            js.connected != nullptr ? Access::state(*js.connected).principal.inverse() : btTransform::getIdentity();
        setJointFrames(*js.constraint, toA * js.frameInNodeA,
                       Access::state(*js.body).principal.inverse() * js.frameInNodeB);
    }
}

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::physicsStep(float dt) {
    // NaN, infinite, zero and negative steps do nothing; forces gathered so far stay for the next
    // step.
    if (!(std::isfinite(dt) && dt > 0.0f)) return;
    detail::WorldState& world = *state_;
    // Called directly, because syncForQuery does nothing during a fixed step.
    syncTransforms();
    applyJointDrives(dt);  // on the velocities the step starts from
    for (RigidBody* body : world.bodies) {
        BodyState& bs = Access::state(*body);
        if (body->isKinematic() || !bs.inWorld)
            bs.forces.clear();
        else
            applyDragAndForces(*body, dt);
    }
    world.contacts.beginStep();
    // With 0 substeps Bullet advances by exactly dt in a single step and does not interpolate.
    world.world.stepSimulation(dt, 0, dt);
    writeBackPoses();
    // Delivered after the write-back, so that receivers find the nodes at their new poses.
    world.contacts.deliver(engine());
}

void PhysicsWorld::applyDragAndForces(RigidBody& body, float dt) {
    BodyState& bs = Access::state(body);
    btRigidBody& rb = *bs.body;
    detail::ForceAccumulator& f = bs.forces;
    // A sleeping body without forces is left alone; adding gravity to it would build up speed
    // while it rests.
    if (!rb.isActive() && !f.any) return;
    btVector3 v = rb.getLinearVelocity();
    btVector3 w = rb.getAngularVelocity();
    if (body.useGravity()) v += state_->world.getGravity() * dt;
    if (f.any) {
        // Forces at points took their moments about the node's origin; move them to the centre of mass.
        const btVector3 offset =
            rb.getCenterOfMassPosition() - (rb.getWorldTransform() * bs.principal.inverse()).getOrigin();
        // With an offset of (1, 0, 0), a force of (0, 10, 0) through the centre arrives with a
        // moment of 10 about z. The cross product is also 10, so no torque remains.
        const btVector3 torque = toBt(f.torque) - offset.cross(toBt(f.pointForce));
        const btVector3 angularImpulse = toBt(f.angularImpulse) - offset.cross(toBt(f.pointImpulse));
        const btVector3 angularAcceleration = toBt(f.angularAcceleration) - offset.cross(toBt(f.pointAcceleration));
        const btVector3 angularVelocityChange =
            toBt(f.angularVelocityChange) - offset.cross(toBt(f.pointVelocityChange));
        const float inverseMass = rb.getInvMass();
        const btMatrix3x3& inverseInertia = rb.getInvInertiaTensorWorld();
        // Forces and accelerations act over the step, impulses and velocity changes at once. At 2
        // kg and 0.02 s a force of 10 adds 0.1 m/s and an impulse of 10 adds 5 m/s.
        v += (toBt(f.force) * inverseMass + toBt(f.acceleration)) * dt + toBt(f.impulse) * inverseMass +
             toBt(f.velocityChange);
        w += inverseInertia * (torque * dt + angularImpulse) + angularAcceleration * dt + angularVelocityChange;
        // Gathered forces count for one step only.
        f.clear();
    }
    // Drag last, on the velocity the step's forces and gravity made.
    v *= std::max(0.0f, 1.0f - body.drag() * dt);
    w *= std::max(0.0f, 1.0f - body.angularDrag() * dt);
    const float maxSpin = body.maxAngularVelocity();
    // Shortens the spin but keeps its axis. An infinite maximum means no limit.
    if (std::isfinite(maxSpin) && w.length2() > maxSpin * maxSpin) w *= maxSpin / w.length();
    rb.setLinearVelocity(v);
    rb.setAngularVelocity(w);
}

void PhysicsWorld::applyJointDrives(float dt) {
    for (Joint* joint : state_->joints) {
        JointState& js = Access::state(*joint);
        // The constraint type is what makes the cast to ConfigurableJoint below valid.
        if (js.constraint == nullptr || js.constraint->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE) continue;
        const auto& configurable = static_cast<const ConfigurableJoint&>(*joint);
        auto& constraint = static_cast<btGeneric6DofSpring2Constraint&>(*js.constraint);
        btRigidBody& a = constraint.getRigidBodyA();
        btRigidBody& b = constraint.getRigidBodyB();
        const float inverseMasses = a.getInvMass() + b.getInvMass();
        // Two bodies of infinite mass cannot be moved, and the division below would fail.
        if (!(inverseMasses > 0.0f)) continue;
        // Two bodies of 2 kg give 1 kg; against an immovable one the moving body's own mass
        // counts.
        const float effectiveMass = 1.0f / inverseMasses;
        const btTransform frameA = a.getWorldTransform() * constraint.getFrameOffsetA();
        const btVector3 anchorB = b.getWorldTransform() * constraint.getFrameOffsetB().getOrigin();
        // The position of the second body's anchor in the first body's joint frame, which is the
        // frame the target position is given in.
        const btVector3 position = frameA.invXform(anchorB);
        // Both velocities are taken at the same world point, so a common rotation of the two
        // bodies causes no damping.
        const btVector3 relativeVelocity = b.getVelocityInLocalPoint(anchorB - b.getCenterOfMassPosition()) -
                                           a.getVelocityInLocalPoint(anchorB - a.getCenterOfMassPosition());
        for (int axis = 0; axis < 3; ++axis) {
            const JointDrive& drive = configurable.drives_[axis];
            if (drive.positionSpring <= 0.0f && drive.positionDamper <= 0.0f) continue;
            const btVector3 direction = frameA.getBasis().getColumn(axis);
            // Explicit spring and damper, limited to what one step integrates stably.
            const float spring = std::min(drive.positionSpring, effectiveMass / (dt * dt));
            const float damper = std::min(drive.positionDamper, effectiveMass / dt);
            float force = spring * (configurable.targetPosition()[axis] - position[axis]) -
                          damper * relativeVelocity.dot(direction);
            force = std::clamp(force, -drive.maximumForce, drive.maximumForce);
            const btVector3 impulse = direction * (force * dt);
            b.applyImpulse(impulse, anchorB - b.getCenterOfMassPosition());
            // The opposite impulse at the same point, so the drive itself changes neither the
            // total momentum nor the total spin.
            a.applyImpulse(-impulse, anchorB - a.getCenterOfMassPosition());
            // A drive that pulls has to wake its bodies, while one at rest on its target lets them
            // fall asleep.
            if (force != 0.0f) {
                b.activate();
                a.activate();
            }
        }
    }
}

void PhysicsWorld::writeBackPoses() {
    for (RigidBody* body : state_->bodies) {
        BodyState& bs = Access::state(*body);
        // Done for each body before the early exits, as a step has now passed for all of them.
        bs.fresh = false;
        btRigidBody& rb = *bs.body;
        if (!bs.inWorld || body->isKinematic() || !rb.isActive()) continue;
        Node& node = body->node();
        const btTransform& pose = rb.getWorldTransform();
        if (!detail::isFinite(pose.getOrigin()) || !detail::isFinite(rb.getLinearVelocity()) ||
            !detail::isFinite(rb.getAngularVelocity())) {
            if (!body->warnedNonFinite_)
                Log::error("RigidBody on '" + node.name() + "' went non-finite; put back at rest (logged once)");
            body->warnedNonFinite_ = true;
            // The node still has the pose from before this step, since the bad one has not been
            // written to it.
            rb.setCenterOfMassTransform(nodePose(node) * bs.principal);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        // Takes the offset between centre of mass and node out again, the reverse of what
        // syncBodyPose applies.
        const btTransform nodeTransform = pose * bs.principal.inverse();
        node.setPosition(toVec3(nodeTransform.getOrigin()));
        node.setRotation(toQuat(nodeTransform.getRotation()));
        // Captured after the write, so that the next sync does not take it for a move made from
        // outside.
        bs.chain.capture(node, nullptr);
    }
    // These moves are Bullet's own: the next sync need not look at them. Static colliders never hang
    // below a body, so their trees did not move either.
    for (RigidBody* body : state_->bodies) Access::state(*body).subtreeVersion = body->node().transformVersion();
    // A stale list may contain roots that no longer exist, so it is not read here.
    if (!state_->treesStale) refreshStaticTrees();
}

// --- queries ---------------------------------------------------------------------------------

float PhysicsWorld::rayLength(const Vec3& origin, float maxDistance) const {
    // NaN does not get this far, since raycast refuses it, so the rest handles infinity.
    if (std::isfinite(maxDistance)) return maxDistance;
    // Unlimited: just past the farthest corner of everything there is, which keeps the hit precise.
    btVector3 min;
    btVector3 max;
    state_->broadphase.getBroadphaseAabb(min, max);
    float farthest = 0.0f;
    // The three bits of the counter pick max or min per axis: corner 5, binary 101, is max x, min
    // y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 point((corner & 1) != 0 ? max.x() : min.x(), (corner & 2) != 0 ? max.y() : min.y(),
                              (corner & 4) != 0 ? max.z() : min.z());
        farthest = std::max(farthest, (point - toBt(origin)).length());
    }
    return farthest + 1.0f;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask layerMask) {
    // An infinite distance is allowed and means no limit, hence the test for NaN alone.
    if (!mathf::isFinite(origin) || !mathf::isFinite(direction) || std::isnan(maxDistance)) {
        Log::warning("PhysicsWorld: ray cast with non-finite input finds nothing");
        return std::nullopt;
    }
    const Vec3 unit = direction.normalized();
    // A direction of zero length has no unit vector, and a distance of 0 or less leaves nothing to
    // search.
    if (unit.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
    syncForQuery();
    const float length = rayLength(origin, maxDistance);
    const btVector3 from = toBt(origin);
    const btVector3 to = from + toBt(unit) * length;
    // Bullet's convex ray test misses a face the ray starts within the shape's margin of, so the cast
    // starts further back and what it meets behind the origin is no hit.
    const btVector3 start = from - toBt(unit) * kRayBackUp;
    detail::RayCallback callback(from, layerMask, nullptr);
    callback.setMinFraction(kRayBackUp / (length + kRayBackUp));
    detail::castRay(state_->world, start, to, callback);
    Collider* collider = callback.collider();
    if (collider == nullptr) return std::nullopt;
    RaycastHit hit;
    // Fractions run over the extended ray. With a length of 9.75 the cast covers 10 m, so a hit at
    // 0.5 lies 5 m from the start and 4.75 m from the origin. Rounding just below 0 is cut off.
    hit.distance = std::max(0.0f, callback.m_closestHitFraction * (length + kRayBackUp) - kRayBackUp);
    hit.point = origin + unit * hit.distance;
    hit.normal = toVec3(callback.normal());
    hit.collider = Handle<Collider>(collider);
    hit.node = Handle<Node>(collider->node());
    // The owner is null for a static collider.
    hit.body = Handle<RigidBody>(Access::state(*collider).owner);
    return hit;
}

}  // namespace rcsim::platform
