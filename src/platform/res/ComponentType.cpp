/*
 * Adds a described component to a node and looks up its fields by name.
 */
#include "platform/res/ComponentType.h"

namespace rcsim::platform {

ComponentType::ComponentType(std::string name, AddFunction add, FindFunction find)
    : name_(std::move(name)), add_(std::move(add)), find_(std::move(find)) {}

Component& ComponentType::addTo(Node& node) const {
    // Only unique types search the node first; others get a new component on each call.
    if (unique_)
        if (Component* existing = find_(node)) return *existing;
    return add_(node);
}

const ComponentField* ComponentType::findField(std::string_view name) const {
    for (const ComponentField& field : fields_)
        if (field.name == name) return &field;
    return nullptr;
}

}  // namespace rcsim::platform
