/*
 * Keeps a map from node names to handles; addTree passes each node it visits to add, where the
 * first node to claim a name wins.
 */
#include "platform/scene/NodeTable.h"

#include <utility>
#include <vector>

namespace rcsim::platform {

NodeTable NodeTable::of(Node& root) {
    NodeTable table;
    table.addTree(root);
    return table;
}

bool NodeTable::add(std::string name, Node& node) {
    return entries_.try_emplace(std::move(name), node.handle()).second;
}

void NodeTable::addTree(Node& root) {
    // An explicit stack: content trees may be deeper than the call stack likes.
    std::vector<Node*> pending{&root};
    while (!pending.empty()) {
        Node& node = *pending.back();
        pending.pop_back();
        add(node);
        // Children are pushed last to first so that child 0 is popped next: A, B go on as B, A and
        // are visited as A, B. The order matters because it decides which node keeps a shared
        // name.
        for (std::size_t i = node.childCount(); i > 0; --i) pending.push_back(node.child(i - 1));
    }
}

Handle<Node> NodeTable::handle(std::string_view name) const {
    const auto entry = entries_.find(name);
    return entry == entries_.end() ? Handle<Node>() : entry->second;
}

}  // namespace rcsim::platform
