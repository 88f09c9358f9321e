#pragma once
// What content may say about one component type: its name, how to add it to
// a node and its fields with a setter each. Built through
// ComponentRegistry::add<T>() and read by the prefab builder.

#include "platform/res/AssetType.h"
#include "platform/res/FieldValue.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rcsim::platform {

class Component;
class Node;

struct ComponentField {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    AssetType assetType = AssetType::Text;                ///< kind Resource: what the path is loaded as
    std::vector<std::pair<std::string, int>> enumValues;  ///< kind Enum: each name with its value
    /// Kind ComponentRef: the component of the referenced type on a node (null when it has none), and that
    /// type's name for log lines.
    std::function<Component*(const Node&)> findReferenced;
    std::string referencedType;
    /// Applies a value holding the kind's alternative (see FieldValue) to a component of this type.
    std::function<void(Component&, const FieldValue&)> set;
};

class ComponentType {
public:
    using AddFunction = std::function<Component&(Node&)>;
    using FindFunction = std::function<Component*(const Node&)>;

    ComponentType(std::string name, AddFunction add, FindFunction find);

    const std::string& name() const { return name_; }
    /// At most one per node: content naming it again configures the one already there.
    bool unique() const { return unique_; }
    /// A new component of this type on node, or for a unique type the one the node already has.
    Component& addTo(Node& node) const;
    /// Null for an unknown field name.
    const ComponentField* findField(std::string_view name) const;
    /// In registration order; addresses stay valid while the type lives.
    const std::deque<ComponentField>& fields() const { return fields_; }

private:
    template <class T>
    friend class ComponentTypeBuilder;

    std::string name_;
    AddFunction add_;
    FindFunction find_;
    bool unique_ = false;
    std::deque<ComponentField> fields_;
};

}  // namespace rcsim::platform
