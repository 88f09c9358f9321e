#pragma once
// The components of a node that get collision and trigger callbacks, kept as
// handles so delivering them allocates nothing. The list is refreshed when the
// node's component count changed or one of the handles died (a component is
// only ever added or removed, so that catches every change).

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

#include <cstddef>
#include <vector>

namespace rcsim::platform {
class Node;
}

namespace rcsim::platform::detail {

class ReceiverList {
public:
    /// Calls call(component) for each component of node not being destroyed: disabled ones too, as
    /// collision and trigger callbacks reach every component of the node.
    template <class F>
    void forEach(Node& node, F&& call) {
        refreshIfStale(node);
        // By index: a callback may refresh this list (nested delivery).
        for (std::size_t i = 0; i < handles_.size(); ++i) {
            Component* component = handles_[i].get();
            if (component != nullptr && !component->isDestroying()) call(*component);
        }
    }

private:
    void refreshIfStale(Node& node);

    std::vector<Handle<Component>> handles_;
    std::size_t count_ = static_cast<std::size_t>(-1);
};

}  // namespace rcsim::platform::detail
