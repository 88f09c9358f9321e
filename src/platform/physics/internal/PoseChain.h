#pragma once
// Cheap change test for the pose of a node relative to an ancestor: the parent
// and local pose of every node on the way up, as last captured. Comparing them
// costs a few loads per node and no matrix work; it also notices a node that was
// moved to another parent.

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <vector>

namespace rcsim::platform {
class Node;
}

namespace rcsim::platform::detail {

class PoseChain {
public:
    enum class Change { None, Moved, Reparented };

    /// Records from `from` up to, not including, `until` (null: up to the root). Allocates only when
    /// the chain is longer than any before.
    void capture(const Node& from, const Node* until);
    /// Reparented when a recorded node has another parent than captured, else Moved when one has another
    /// local pose.
    Change change() const;
    bool changed() const { return change() != Change::None; }
    void clear() { links_.clear(); }

private:
    struct Link {
        const Node* node;
        const Node* parent;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    std::vector<Link> links_;
};

}  // namespace rcsim::platform::detail
