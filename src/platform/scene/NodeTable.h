#pragma once
// Node name -> node for one tree (a model's body, its collider tree, a mesh's
// rotation nodes), so parts find their nodes without walking the tree or the
// engine-wide find, and two models may use the same names. The first node to
// get a name keeps it. Entries are handles: a node destroyed since reads null.

#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rcsim::platform {

class NodeTable {
public:
    NodeTable() = default;
    /// Every node of root's tree, root included, in one depth-first pass (children in order), inactive ones too.
    static NodeTable of(Node& root);

    /// Enters node under its own name; false (entry unchanged) when the name is taken.
    bool add(Node& node) { return add(node.name(), node); }
    /// Enters node under name; false (entry unchanged) when the name is taken.
    bool add(std::string name, Node& node);
    /// Enters every node of root's tree as of() does; names already taken keep their node.
    void addTree(Node& root);

    /// The node entered under name; null when there is none or it has been destroyed.
    Node* find(std::string_view name) const { return handle(name).get(); }
    /// The handle entered under name (a null handle when there is none).
    Handle<Node> handle(std::string_view name) const;
    bool contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::unordered_map<std::string, Handle<Node>, NameHash, std::equal_to<>> entries_;
};

}  // namespace rcsim::platform
