#pragma once
// The lowest point (world y, m) of every collider of a node tree, for tests that check what a model
// stands on; 1e9 when the tree has no collider.

#include "platform/physics/Collider.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rcsim::test {

inline float lowestColliderPoint(rcsim::platform::Node& root) {
    float lowest = 1e9f;
    std::vector<rcsim::platform::Node*> open{&root};
    while (!open.empty()) {
        rcsim::platform::Node* at = open.back();
        open.pop_back();
        for (const rcsim::platform::Collider* collider : at->getComponents<rcsim::platform::Collider>())
            lowest = std::min(lowest, collider->bounds().min().y);
        for (std::size_t i = 0; i < at->childCount(); ++i) open.push_back(at->child(i));
    }
    return lowest;
}

}  // namespace rcsim::test
