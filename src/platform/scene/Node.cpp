/*
 * Implements a scene node's identity, tree links, cached world pose and message delivery. Local
 * pose setters store the value, raise version counters up through the ancestors and mark cached
 * matrices stale down through the descendants; the next world query rebuilds what it needs,
 * parents first. World setters convert into the parent's space and then use the local setters. The
 * engine holds the name and tag indexes and gives access to the sibling lists, so changes to those
 * go through it.
 */
#include "platform/scene/Node.h"

#include "platform/io/Log.h"
#include "platform/io/TextNumbers.h"
#include "platform/math/MathUtil.h"
#include "platform/scene/Engine.h"

#include <cmath>

namespace rcsim::platform {

Node::Node(Key, Engine& engine, std::string name) : name_(std::move(name)) {
    engine_ = &engine;
}

Node::~Node() = default;

// The engine is handed only the node, so the old index entry has to go while name_ still holds the
// old text, and the new one follows after the assignment. A node without a registry slot just
// stores the name. setTag follows the same order.
void Node::setName(std::string name) {
    if (name == name_) return;
    const bool indexed = slot_ != kNoSlot;
    if (indexed) engine_->unindexName(*this);
    name_ = std::move(name);
    if (indexed) engine_->indexName(*this);
}

void Node::setTag(std::string tag) {
    if (tag == tag_) return;
    const bool indexed = slot_ != kNoSlot;
    if (indexed) engine_->unindexTag(*this);
    tag_ = std::move(tag);
    if (indexed) engine_->indexTag(*this);
}

void Node::setLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::warning("Node '" + name_ + "': layer " + TextNumbers::format(layer) + " outside 0-31, clamped");
        // For example, -1 becomes 0 and 40 becomes 31.
        layer = mathf::clamp(layer, 0, kLayerCount - 1);
    }
    layer_ = layer;
}

// Changes only this node's own flag; the effective state also depends on the ancestors, so the
// engine recomputes it for the hierarchy.
void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->updateActiveInHierarchy(*this);
}

bool Node::setParent(Node* parent, bool keepWorldPose) {
    // A node already under this parent keeps its place among the siblings; it is not moved to the
    // end.
    if (parent == parent_) return true;
    if (parent != nullptr && parent->engine_ != engine_) {
        Log::error("Node '" + name_ + "': setParent to a node of another engine refused");
        return false;
    }
    // isChildOf also counts the node itself, so this one test stops both self-parenting and
    // cycles, which would make the walks along parent_ endless.
    if (parent != nullptr && parent->isChildOf(*this)) {
        Log::error("Node '" + name_ + "': setParent to itself or a descendant ('" + parent->name_ + "') refused");
        return false;
    }
    // The world pose must be read before parent_ changes, because it is computed through the old
    // parent chain.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();

    // siblingsOf follows the current parent_, so it gives the old list here and the new one after
    // the assignment below. In between, the local self is the node's only owner.
    auto& from = engine_->siblingsOf(*this);
    const auto owned = std::find_if(from.begin(), from.end(), [this](const auto& node) { return node.get() == this; });
    RCSIM_ASSERT(owned != from.end());
    std::unique_ptr<Node> self = std::move(*owned);
    from.erase(owned);
    if (parent_ != nullptr) parent_->bumpTransformVersion();  // the old tree lost this sub-tree
    parent_ = parent;
    engine_->siblingsOf(*this).push_back(std::move(self));

    if (keepWorldPose) {
        if (parent == nullptr) {
            localPosition_ = worldPosition;
            localRotation_ = worldRotation;
            localScale_ = worldScale;
        } else {
            localPosition_ = parent->inverseTransformPoint(worldPosition);
            // World rotation is parent times local, so the inverse parent rotation goes on the
            // left. Scale is divided per axis below: world 6 under a parent scale of 2 gives local
            // 3.
            localRotation_ = (parent->rotation().inverse() * worldRotation).normalized();
            const Vec3 parentScale = parent->lossyScale();
            // A zero parent scale cannot be undone: keep the old local value on that axis.
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(parentScale[axis]) > mathf::kEpsilon)
                    localScale_[axis] = worldScale[axis] / parentScale[axis];
        }
    }
    // This second bump climbs the new ancestors. The pose reads above left this node's cache
    // clean, and a clean node under a dirty parent would break the rule invalidateWorld relies on,
    // so the cache is marked stale even when the local pose is unchanged.
    bumpTransformVersion();
    invalidateWorld();
    engine_->updateActiveInHierarchy(*this);
    return true;
}

Node* Node::child(std::size_t index) const {
    if (index >= children_.size()) {
        Log::warning("Node '" + name_ + "': child index " + TextNumbers::format(index) + " out of range (" +
                     TextNumbers::format(children_.size()) + " children)");
        return nullptr;
    }
    return children_[index].get();
}

std::size_t Node::siblingIndex() const {
    const auto& siblings = engine_->siblingsOf(*this);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

Node& Node::root() {
    Node* node = this;
    while (node->parent_ != nullptr) node = node->parent_;
    return *node;
}

bool Node::isChildOf(const Node& ancestor) const {
    for (const Node* node = this; node != nullptr; node = node->parent_)
        if (node == &ancestor) return true;
    return false;
}

// Takes one path part per pass and never backtracks: for "a/b" with two children named "a", only
// the first is searched for "b". A trailing slash leaves an empty last part and gives null.
Node* Node::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* current = this;
    Node* found = nullptr;
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part.empty()) return nullptr;
        found = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                found = child.get();
                break;
            }
        }
        if (found == nullptr || slash == std::string_view::npos) return found;
        current = found;
        path.remove_prefix(slash + 1);
    }
}

Node* Node::findRecursive(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Node* found = child->findRecursive(name)) return found;
    }
    return nullptr;
}

// --- pose ------------------------------------------------------------------------------------

bool Node::checkFinite(bool finite, std::string_view what) {
    if (finite) return true;
    // Position, rotation and scale share this flag, so after one warning about a position, a later
    // bad rotation is refused silently.
    if (!warnedNonFinite_) {
        warnedNonFinite_ = true;
        Log::warning("Node '" + name_ + "': non-finite " + std::string(what) + " ignored (logged once per node)");
    }
    return false;
}

void Node::setLocalPosition(const Vec3& position) {
    if (!checkFinite(mathf::isFinite(position), "position")) return;
    localPosition_ = position;
    bumpTransformVersion();
    invalidateWorld();
}

void Node::setLocalRotation(const Quat& rotation) {
    if (!checkFinite(mathf::isFinite(rotation), "rotation")) return;
    // Kept at unit length so that rotations multiplied down the chain do not bring in a scale of
    // their own.
    localRotation_ = rotation.normalized();
    bumpTransformVersion();
    invalidateWorld();
}

void Node::setLocalScale(const Vec3& scale) {
    if (!checkFinite(mathf::isFinite(scale), "scale")) return;
    localScale_ = scale;
    bumpTransformVersion();
    invalidateWorld();
}

Vec3 Node::position() const {
    return localToWorldMatrix().translation();
}

void Node::setPosition(const Vec3& position) {
    setLocalPosition(parent_ != nullptr ? parent_->inverseTransformPoint(position) : position);
}

Quat Node::rotation() const {
    updateWorld();
    return worldRotation_;
}

// Solves world = parent * local for the local part: with the parent turned 30 degrees about y and
// 90 wanted about the same axis, the local turn is 60.
void Node::setRotation(const Quat& rotation) {
    setLocalRotation(parent_ != nullptr ? parent_->rotation().inverse() * rotation : rotation);
}

Vec3 Node::lossyScale() const {
    updateWorld();
    // The world basis seen from the world rotation: its diagonal is the scale along the node's own axes.
    const Quat unrotate = worldRotation_.inverse();
    // Reading the diagonal instead of the axis lengths keeps the sign: a root with x scale -1
    // reports -1. The off-diagonal parts, which hold skew, are dropped.
    return {(unrotate * localToWorld_.transformDirection(Vec3::right())).x,
            (unrotate * localToWorld_.transformDirection(Vec3::up())).y,
            (unrotate * localToWorld_.transformDirection(Vec3::forward())).z};
}

const Mat4& Node::localToWorldMatrix() const {
    updateWorld();
    return localToWorld_;
}

// updateWorld has to come first, since it is what marks the inverse stale. The inversion is then
// paid for only when asked for, and the returned reference is to the cache, which later queries
// may overwrite.
const Mat4& Node::worldToLocalMatrix() const {
    updateWorld();
    if (inverseDirty_) {
        worldToLocal_ = localToWorld_.inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

Vec3 Node::transformPoint(const Vec3& point) const {
    return localToWorldMatrix().transformPoint(point);
}
Vec3 Node::transformDirection(const Vec3& direction) const {
    return rotation() * direction;
}
Vec3 Node::transformVector(const Vec3& vector) const {
    // Unlike the Node method of the same name, Mat4::transformDirection includes scale: at scale 2
    // a unit vector comes out with length 2.
    return localToWorldMatrix().transformDirection(vector);
}
Vec3 Node::inverseTransformPoint(const Vec3& point) const {
    return worldToLocalMatrix().transformPoint(point);
}
Vec3 Node::inverseTransformDirection(const Vec3& direction) const {
    return rotation().inverse() * direction;
}
Vec3 Node::inverseTransformVector(const Vec3& vector) const {
    return worldToLocalMatrix().transformDirection(vector);
}

Vec3 Node::forward() const {
    return rotation() * Vec3::forward();
}
Vec3 Node::up() const {
    return rotation() * Vec3::up();
}
Vec3 Node::right() const {
    return rotation() * Vec3::right();
}

void Node::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Quat current = rotation();
    setRotation(Quat::lookRotation(target - position(), worldUp, current));
}

// Multiplying on the right turns about the node's own axes, on the left about the world axes; the
// world case passes through setRotation to get back to parent space.
void Node::rotate(const Vec3& eulerDegrees, Space relativeTo) {
    const Quat turn = Quat::euler(eulerDegrees);
    if (relativeTo == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

// A Self delta is rotated but not scaled, so (0, 0, 1) moves a node of scale 5 by 1 m.
void Node::translate(const Vec3& delta, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? transformDirection(delta) : delta));
}

void Node::invalidateWorld() {
    // A dirty node's descendants are dirty as well (computing one needs its parent clean).
    if (worldDirty_) return;
    // Once marked, further pose changes before the next query return early, so the sub-tree is
    // walked once.
    worldDirty_ = true;
    for (const auto& child : children_) child->invalidateWorld();
}

// Descendants' counters are not raised, so a child moved only by its parent keeps its own version.
// The counter is unsigned and wraps; compare it for equality, not order.
void Node::bumpTransformVersion() {
    for (Node* node = this; node != nullptr; node = node->parent_) ++node->transformVersion_;
    ++engine().transformEpoch_;
}

// Climbs to the nearest clean ancestor and computes downwards from there. A child at (1, 0, 0)
// under an unrotated parent at (5, 0, 0) with scale 2 lands at (7, 0, 0). Being const, it writes
// mutable caches, so even pose reads modify the node.
void Node::updateWorld() const {
    if (!worldDirty_) return;
    const Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    if (parent_ != nullptr) {
        parent_->updateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
    inverseDirty_ = true;
}

// --- components and messages -----------------------------------------------------------------

void Node::attachComponent(std::unique_ptr<Component> component) {
    engine_->attachComponent(*this, std::move(component));
}

bool Node::sendMessage(std::string_view name, const std::any& argument) {
    const std::optional<MessageId> id = engine_->findMessageId(name);
    // A name with no id ends here, without visiting the components.
    return id.has_value() && deliverMessage(*id, argument);
}

bool Node::sendMessageUpwards(std::string_view name, const std::any& argument) {
    const std::optional<MessageId> id = engine_->findMessageId(name);
    return id.has_value() && sendMessageUpwards(*id, argument);
}

bool Node::sendMessageUpwards(MessageId id, const std::any& argument) {
    bool received = false;
    for (Node* node = this; node != nullptr; node = node->parent_)
        received = node->deliverMessage(id, argument) || received;
    return received;
}

bool Node::deliverMessage(MessageId id, const std::any& argument) {
    bool received = false;
    // By index: a handler may add or remove components of this node.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& component = *components_[i];
        if (component.removing_) continue;
        for (auto& entry : component.messageHandlers_) {
            if (entry.first != id) continue;
            // Set before the call, so the result says a handler was found, not that it succeeded.
            received = true;
            MessageHandler& handler = entry.second;
            engine_->invokeHook(component, Hook::Message, [&] { handler(argument); });
            // At most one handler per component runs. Leaving the loop here also avoids stepping
            // through messageHandlers_ after the handler may have changed it.
            break;
        }
    }
    return received;
}

}  // namespace rcsim::platform
