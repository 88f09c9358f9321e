/*
 * Takes a snapshot of parents and local poses up a node's ancestry and later compares it with the
 * live nodes, in the same upward order. The links are plain pointers, so the node the capture
 * started from must still exist when change is called.
 */
#include "platform/physics/internal/PoseChain.h"

#include "platform/scene/Node.h"

namespace rcsim::platform::detail {

namespace {

bool same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool same(const Quat& a, const Quat& b) {
    // Exact on purpose of a cheap test: a negated quaternion counts as a change although it is the
    // same rotation.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

void PoseChain::capture(const Node& from, const Node* until) {
    links_.clear();
    for (const Node* node = &from; node != nullptr && node != until; node = node->parent())
        links_.push_back({node, node->parent(), node->localPosition(), node->localRotation(), node->localScale()});
}

PoseChain::Change PoseChain::change() const {
    // Up from the node: a link past a changed parent may be a node that no longer exists.
    Change found = Change::None;
    for (const Link& link : links_) {
        const Node& node = *link.node;
        // Outranks a Moved already found lower down, and stops before the next link is touched.
        if (node.parent() != link.parent) return Change::Reparented;
        if (!same(node.localPosition(), link.position) || !same(node.localRotation(), link.rotation) ||
            !same(node.localScale(), link.scale))
            found = Change::Moved;
    }
    return found;
}

}  // namespace rcsim::platform::detail
