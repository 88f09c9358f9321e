/*
 * Rebuilds a node's component handles only when they no longer match it; count_ starts at a value
 * no real count reaches, so the first call fills the list.
 */
#include "platform/physics/internal/ReceiverList.h"

#include "platform/scene/Node.h"

namespace rcsim::platform::detail {

void ReceiverList::refreshIfStale(Node& node) {
    bool stale = node.componentCount() != count_;
    for (std::size_t i = 0; !stale && i < handles_.size(); ++i) stale = !handles_[i];
    if (!stale) return;
    handles_.clear();
    for (Component* component : node.getComponents<Component>()) handles_.emplace_back(*component);
    count_ = node.componentCount();
}

}  // namespace rcsim::platform::detail
